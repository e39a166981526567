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

// Ends the file's processes and deletes it, in rounds; true when the last
// round's check, made after its deletion, found the file gone.
bool EndAndDelete(const std::wstring& path, ProcessList& processes) {
    bool gone = false;
    for (int i = 0; i < kKillAndDeleteRounds; ++i) {
        const Ending ending = EndProcessesRunningFrom(path, processes);
        platform::DeleteFilePath(path);
        gone = platform::PathIsGone(path);
        // With the file gone and none of its processes left, every further
        // round would do nothing.
        if (gone && ending != Ending::SomeRemain) break;
    }
    return gone;
}

}  // namespace

MatchedFileRemoval RemoveMatchedFile(const ScanState& state, const std::wstring& folder, const std::wstring& name,
                                     RemovalLookups& lookups, Backups& backups) {
    const std::wstring path = folder + name;
    // The first reset always; the later ones only where something has put
    // back what blocks or hides a deletion (a write costs a third of a
    // millisecond under Wine, a look almost nothing).
    platform::SetNormalAttributes(path);
    for (int i = 1; i < kAttributeResets; ++i)
        if (platform::HasReadOnlyHiddenOrSystem(path)) platform::SetNormalAttributes(path);
    ServerUnregistration unregistration = UnregisterServer(path, lookups.registrations, backups);
    MatchedFileRemoval outcome{std::move(unregistration.classes), std::move(unregistration.unsaved), false};
    outcome.gone = EndAndDelete(path, lookups.processes);
    if (!outcome.gone) {
        if (state.ExplorerShutdownAllowed) KillProcess(L"explorer.exe");
        // A survivor may have been started again since the list was taken.
        lookups.processes.Refresh();
        outcome.gone = EndAndDelete(path, lookups.processes);
    }
    // After its processes have ended, so that none of them can write the
    // values again. This touches no file: the check above still tells.
    if (ContainsExeIgnoringCase(name))
        for (std::wstring& place : RemoveStartupValues(name, backups)) outcome.unsaved.push_back(std::move(place));
    return outcome;
}

}  // namespace kestrine
