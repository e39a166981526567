#pragma once
// Letting pending window events run from inside long work on the one
// interface thread.

namespace kestrine::platform {

// Dispatches the pending window messages, but does real work at most every
// few milliseconds, so tight loops may call it after every step.
void PumpPendingEvents();
// Dispatches the pending window messages now.
void PumpPendingEventsNow();
// The program's main window loop; returns the exit code when it ends.
int RunMessageLoop();

}  // namespace kestrine::platform
