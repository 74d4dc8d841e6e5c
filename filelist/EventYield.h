#pragma once

// The long file-list procedures (the folder walk, the sample scrambler) yield to the event loop
// between steps so the window repaints and answers. Tens of thousands of steps would each pay
// for a pass of the event loop that has nothing to do, so the passes are coalesced: a call lets
// pending events run only when the last pass is at least 10 ms old.
namespace FileListEvents {

void CoalescedDoEvents();

} // namespace FileListEvents
