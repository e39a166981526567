/*
 * Ends processes picked by image name, by exact image path or as the shell of the current session.
 * For paths, ProcessList keeps one listing across calls: RunningFrom picks ids from it,
 * EndProcessesRunningFrom ends them, and Ended or Refresh brings the listing up to date
 * afterwards.
 */
#include "removal/process_control.h"

#include "platform/paths.h"
#include "removal/shell_processes.h"

namespace kestrine {
namespace {

// Long enough for a process to let go of its files; a process that takes
// longer is treated as one that will not end.
constexpr std::uint32_t kEndWaitMs = 5000;

}  // namespace

std::uint32_t FindProcessId(const std::wstring& name) { return platform::FindProcessByImageName(name); }

bool KillProcess(const std::wstring& name) {
    const std::uint32_t id = FindProcessId(name);
    // A matched file may carry the cleaner's own image name; ending the
    // cleaner would abandon the scan and its report.
    if (id == 0 || id == platform::CurrentProcessId()) return false;
    return platform::EndProcessAndWait(id, 0, kEndWaitMs).ok;
}

bool EndOwnShell(const std::wstring& winDir) {
    const std::optional<std::uint32_t> session = platform::CurrentSessionId();
    // Without a known session its shell cannot be told from those of other sessions, so nothing is
    // ended.
    if (!session) return false;
    std::vector<ProcessFacts> facts;
    for (platform::RunningProcess& process : platform::ListRunningProcesses())
        facts.push_back(ProcessFacts{process.id, std::move(process.imagePath), process.session});
    bool ended = false;
    // The expected path and session go along with the id, because Windows may reuse the id of a
    // process that has ended. One shell ended is enough for true, even if another did not end.
    for (const std::uint32_t id : OwnSessionShells(facts, winDir, *session, platform::CurrentProcessId()))
        if (platform::EndProcessAndWait(id, 0, kEndWaitMs, ShellImagePath(winDir), session).ok) ended = true;
    return ended;
}

std::vector<std::uint32_t> ProcessList::RunningFrom(const std::wstring& path) {
    // The listing is taken at the first question and reused, so a process started later goes
    // unseen until the listing is taken anew.
    if (!taken_) {
        processes_ = platform::ListRunningProcesses();
        taken_ = true;
    }
    const std::uint32_t self = platform::CurrentProcessId();
    std::vector<std::uint32_t> ids;
    // The program itself is left out, even when it runs from this path. A process whose image path
    // is empty matches no file.
    for (const platform::RunningProcess& process : processes_)
        if (process.id != self && !process.imagePath.empty() && platform::SameTextIgnoringCase(process.imagePath, path))
            ids.push_back(process.id);
    return ids;
}

void ProcessList::Ended(std::uint32_t id) {
    for (auto it = processes_.begin(); it != processes_.end(); ++it) {
        if (it->id != id) continue;
        // Taking the entry out keeps the next round from trying to end it again without a new
        // listing. The return must follow at once, since erase() invalidates the iterator.
        processes_.erase(it);
        return;
    }
}

Ending EndProcessesRunningFrom(const std::wstring& path, ProcessList& processes) {
    const std::vector<std::uint32_t> ids = processes.RunningFrom(path);
    if (ids.empty()) return Ending::NothingRan;
    // Runs once per call, and only when there is something to end, before the first process goes.
    processes.BeforeEnding();
    bool allEnded = true;
    // The ids are a copy, so Ended() may change the listing during the loop. A process that does
    // not end does not keep the others from being tried.
    for (const std::uint32_t id : ids) {
        if (platform::EndProcessAndWait(id, 0, kEndWaitMs, path).ok) {
            processes.Ended(id);
        } else {
            allEnded = false;
        }
    }
    if (allEnded) return Ending::AllEnded;
    // The process that remained may still exit later, or be replaced by one with another id, so
    // the next round must not rely on the old listing.
    processes.Refresh();
    return Ending::SomeRemain;
}

}  // namespace kestrine
