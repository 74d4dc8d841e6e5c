#pragma once

// Long procedures run on the window's thread and yield to the event loop between steps, so the
// window repaints and answers in the middle of the work.
namespace EventYield {

// Lets the window repaint and handle input now.
void processEvents();

} // namespace EventYield

// The long file-list procedures (the folder walk, the sample scrambler) take tens of thousands of
// steps, and each would pay for a pass of the event loop that has nothing to do, so their passes
// are coalesced: a call lets pending events run only when the last pass is at least 10 ms old.
namespace EventYield {

void processEventsCoalesced();

} // namespace EventYield
