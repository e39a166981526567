#pragma once
// The running program itself.

namespace kestrine::platform {

// Ends the program at once: no window's closing steps run.
[[noreturn]] void EndProgramNow(int exitCode);

}  // namespace kestrine::platform
