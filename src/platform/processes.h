#pragma once
// Running processes: listing them with their image paths, finding one by
// its image name and ending it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace kestrine::platform {

// The id of the first process in a Toolhelp snapshot whose image name is
// exactly the name, ignoring case; 0 when there is none or no snapshot can
// be taken.
std::uint32_t FindProcessByImageName(const std::wstring& imageName);

// Opens the process with the terminate right only and ends it.
Win32Result TerminateProcessById(std::uint32_t processId, std::uint32_t exitCode);

struct RunningProcess {
    std::uint32_t id = 0;
    std::wstring imageName;  // as the snapshot names it
    std::wstring imagePath;  // QueryFullProcessImageName; empty when it cannot be read
    std::optional<std::uint32_t> session;  // ProcessIdToSessionId; nothing when it cannot be read
};
// Every running process of one Toolhelp snapshot with the full path of its
// image; empty when no snapshot can be taken.
std::vector<RunningProcess> ListRunningProcesses();

// Ends the process and waits at most timeoutMs for it to go. With an
// expected path, the process is ended only when its image, read on the very
// handle that ends it, is that path (ignoring case): an id that has been
// reused since it was listed belongs to someone else. Fails with
// WAIT_TIMEOUT when the process is still there after the wait, and with
// ERROR_INVALID_HANDLE when its image is another one. With an expected
// session, likewise only when the process, asked while the handle keeps its
// id from being reused, runs in that session.
Win32Result EndProcessAndWait(std::uint32_t processId, std::uint32_t exitCode, std::uint32_t timeoutMs,
                              const std::wstring& expectedImagePath = L"",
                              std::optional<std::uint32_t> expectedSession = std::nullopt);

std::uint32_t CurrentProcessId();
// The session the program runs in; nothing when it cannot be read.
std::optional<std::uint32_t> CurrentSessionId();

struct ProgramRun {
    Win32Result result;  // a failure to start, or the wait ran out (WAIT_TIMEOUT)
    std::uint32_t exitCode = 0;
};
// Starts the program at exactly this path (no search) with its command line,
// without a console window, and waits for it to end.
ProgramRun RunProgramAndWait(const std::wstring& programPath, const std::wstring& commandLine,
                             std::uint32_t timeoutMs);

}  // namespace kestrine::platform
