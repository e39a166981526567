#include "removal/matched_file_removal.h"

#include "platform/files.h"
#include "removal/process_control.h"
#include "removal/server_registration.h"
#include "removal/startup_values.h"

namespace kestrine {
namespace {

constexpr int kAttributeResets = 6;
constexpr int kKillAndDeleteRounds = 26;

bool ContainsExeIgnoringCase(const std::wstring& name) {
    std::wstring lower = name;
    for (wchar_t& c : lower)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return lower.find(L".exe") != std::wstring::npos;
}

void EndAndDelete(const std::wstring& path, ProcessList& processes) {
    for (int i = 0; i < kKillAndDeleteRounds; ++i) {
        const Ending ending = EndProcessesRunningFrom(path, processes);
        platform::DeleteFilePath(path);
        // With the file gone and none of its processes left, every further
        // round would do nothing.
        if (ending != Ending::SomeRemain && platform::PathIsGone(path)) break;
    }
}

}  // namespace

MatchedFileRemoval RemoveMatchedFile(const ScanState& state, const std::wstring& folder, const std::wstring& name,
                                     RemovalLookups& lookups, Backups& backups) {
    const std::wstring path = folder + name;
    for (int i = 0; i < kAttributeResets; ++i) platform::SetNormalAttributes(path);
    ServerUnregistration unregistration = UnregisterServer(path, lookups.registrations, backups);
    MatchedFileRemoval outcome{std::move(unregistration.classes), std::move(unregistration.unsaved)};
    EndAndDelete(path, lookups.processes);
    if (platform::FileExists(path)) {
        if (state.ExplorerShutdownAllowed) KillProcess(L"explorer.exe");
        // A survivor may have been started again since the list was taken.
        lookups.processes.Refresh();
        EndAndDelete(path, lookups.processes);
    }
    if (ContainsExeIgnoringCase(name))
        for (std::wstring& place : RemoveStartupValues(name, backups)) outcome.unsaved.push_back(std::move(place));
    return outcome;
}

}  // namespace kestrine
