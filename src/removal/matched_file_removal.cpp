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

std::vector<ScanItem> FindMatchedFileParts(const std::wstring& path, const std::wstring& name,
                                           ServerRegistrationIndex& registrations) {
    std::vector<ScanItem> parts = FindServerRegistrations(path, registrations);
    if (ContainsExeIgnoringCase(name))
        for (ScanItem& value : FindStartupValues(name)) parts.push_back(std::move(value));
    return parts;
}

MatchedFileRemoval RemoveMatchedFile(const ScanState& state, const std::wstring& folder, const std::wstring& name,
                                     const std::vector<ScanItem>& parts, ProcessList& processes, Backups& backups) {
    const std::wstring path = folder + name;
    // The first reset always; the later ones only where something has put
    // back what blocks or hides a deletion (a write costs a third of a
    // millisecond under Wine, a look almost nothing).
    platform::SetNormalAttributes(path);
    for (int i = 1; i < kAttributeResets; ++i)
        if (platform::HasReadOnlyHiddenOrSystem(path)) platform::SetNormalAttributes(path);
    MatchedFileRemoval outcome;
    std::vector<ScanItem> values;
    for (const ScanItem& part : parts) {
        if (part.kind == ItemKind::ServerRegistration)
            outcome.parts.push_back(UnregisterClass(part, backups));
        else
            values.push_back(part);
    }
    outcome.gone = EndAndDelete(path, processes);
    if (!outcome.gone) {
        if (state.ExplorerShutdownAllowed) EndOwnShell(state.WinDir);
        // A survivor may have been started again since the list was taken.
        processes.Refresh();
        outcome.gone = EndAndDelete(path, processes);
    }
    // After its processes have ended, so that none of them can write the
    // values again. This touches no file: the check above still tells.
    for (ScanItem& value : RemoveStartupValues(values, backups)) outcome.parts.push_back(std::move(value));
    return outcome;
}

}  // namespace kestrine
