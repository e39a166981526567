#pragma once
// Letting pending window events run from inside long work on the one
// interface thread.
#include <cstdint>

namespace kestrine::platform {

// Dispatches the pending window messages, but does real work at most every
// few milliseconds, so tight loops may call it after every step.
void PumpPendingEvents();
// Dispatches the pending window messages now.
void PumpPendingEventsNow();
// Waits this long while the windows repaint; clicks and keys stay queued
// until events run again, so nothing the user does reaches the work that waits.
void WaitRepaintingOnly(std::uint32_t milliseconds);
// The program's main window loop; returns the exit code when it ends.
int RunMessageLoop();

}  // namespace kestrine::platform
