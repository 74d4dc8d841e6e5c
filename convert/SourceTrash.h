#pragma once

#include "convert/RunTally.h"
#include "convert/SourceResult.h"

// Which sources a run moves to the desktop's trash, and moving them. A source goes only when its
// MP4 is proven its whole result at that very moment, not when the run believed so earlier: the
// converter's exit status proves nothing, an MP4 can be cut or replaced after it was published,
// and a source can be written to while it is converted. Whatever speaks against it, the source
// stays where it is and the result says why.
namespace SourceTrash {

// For a final result of a run that moves its sources: when it is converted or skipped, its MP4 is
// under its final name and passes the completeness and length check again, and the source is
// still the file that was converted (same device, inode, size and modification time), the source
// is renamed into the trash of its own file system (DesktopTrash); result tells what became of
// it. Other results are left as they are.
void dispose(SourceResult& result);

// The same for a dry run, which moves nothing: a source that would be converted or is skipped
// is marked as one that would go.
void plan(SourceResult& result);

// The final message's words on the trash, after its counts: "AVI files moved to the trash: 3
// (1.2 GB); the space comes free when the trash is emptied.", and how many stayed where they are;
// empty when the run moved none and kept none back.
QString countsText(const RunTally& tally);

} // namespace SourceTrash
