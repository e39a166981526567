/*
 * Ends the process through ExitProcess, without unwinding the caller's stack.
 */
#include "platform/program.h"

#include <windows.h>

namespace kestrine::platform {

void EndProgramNow(int exitCode) { ::ExitProcess(static_cast<UINT>(exitCode)); }

}  // namespace kestrine::platform
