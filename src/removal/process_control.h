#pragma once
// Finding and ending running processes: by image name (the shell, the pass's
// own targets) or by the full path of the file they run from (a matched file).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/processes.h"

namespace kestrine {

// The id of the first running process whose image name is exactly the name,
// ignoring case; 0 when there is none.
std::uint32_t FindProcessId(const std::wstring& name);

// Ends the process FindProcessId finds for the name, with exit code 0, and
// waits up to 5 s for it to go; only that one process per call, and never
// the calling program itself. True only when a process really ended.
bool KillProcess(const std::wstring& name);

// Ends every explorer.exe of the Windows folder that runs in the program's
// own session (removal/shell_processes), each after a check of its image and
// session on the handle that ends it, and waits up to 5 s for each. True when
// at least one ended.
bool EndOwnShell(const std::wstring& winDir);

// The running processes with their image paths, taken once and reused
// until someone asks for a fresh list.
class ProcessList {
public:
    // beforeEnding runs before processes are ended, which may take seconds.
    explicit ProcessList(std::function<void()> beforeEnding = nullptr) : beforeEnding_(std::move(beforeEnding)) {}
    // The processes of the file at exactly this path (ignoring case); never
    // the calling program. The list is taken at the first call.
    std::vector<std::uint32_t> RunningFrom(const std::wstring& path);
    // Forgets a process this list knows has ended.
    void Ended(std::uint32_t id);
    // The next look takes a new list.
    void Refresh() { taken_ = false; }
    void BeforeEnding() const {
        if (beforeEnding_) beforeEnding_();
    }

private:
    std::function<void()> beforeEnding_;
    std::vector<platform::RunningProcess> processes_;
    bool taken_ = false;
};

enum class Ending { NothingRan, AllEnded, SomeRemain };

// Ends every listed process that runs from the path, each after a check of
// its image on the handle that ends it, waiting up to 5 s for each.
// SomeRemain when one of them did not end; the list is then refreshed.
Ending EndProcessesRunningFrom(const std::wstring& path, ProcessList& processes);

}  // namespace kestrine
