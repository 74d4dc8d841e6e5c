#pragma once

// The sample files that ship in Samples/ beside the executable.
namespace Samples {

// Lists Samples/ and stores the paths, scrambled, in the "Snapshot" setting.
void RecordSampleFiles();

} // namespace Samples
