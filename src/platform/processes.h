#pragma once
// Running processes: finding one by its image name and ending it.
#include <cstdint>
#include <string>

#include "platform/errors.h"

namespace kestrine::platform {

// The id of the first process in a Toolhelp snapshot whose image name is
// exactly the name, ignoring case; 0 when there is none or no snapshot can
// be taken.
std::uint32_t FindProcessByImageName(const std::wstring& imageName);

// Opens the process with the terminate right only and ends it.
Win32Result TerminateProcessById(std::uint32_t processId, std::uint32_t exitCode);

std::uint32_t CurrentProcessId();

struct ProgramRun {
    Win32Result result;  // a failure to start, or the wait ran out (WAIT_TIMEOUT)
    std::uint32_t exitCode = 0;
};
// Starts the program at exactly this path (no search) with its command line,
// without a console window, and waits for it to end.
ProgramRun RunProgramAndWait(const std::wstring& programPath, const std::wstring& commandLine,
                             std::uint32_t timeoutMs);

}  // namespace kestrine::platform
