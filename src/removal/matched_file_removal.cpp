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
bool EndAndDelete(const std::wstring& path, ProcessList& processes, int rounds = kKillAndDeleteRounds) {
    bool gone = false;
    for (int i = 0; i < rounds; ++i) {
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

MatchedFileFirstTry TryMatchedFileOnce(const std::wstring& folder, const std::wstring& name,
                                      const std::vector<ScanItem>& parts, ProcessList& processes, Backups& backups) {
    const std::wstring path = folder + name;
    // The first reset always; the later ones only where something has put
    // back what blocks or hides a deletion (a write costs a third of a
    // millisecond under Wine, a look almost nothing).
    platform::SetNormalAttributes(path);
    for (int i = 1; i < kAttributeResets; ++i)
        if (platform::HasReadOnlyHiddenOrSystem(path)) platform::SetNormalAttributes(path);
    MatchedFileFirstTry first;
    for (const ScanItem& part : parts) {
        if (part.kind == ItemKind::ServerRegistration)
            first.parts.push_back(UnregisterClass(part, backups));
        else
            first.values.push_back(part);
    }
    // The first of EndAndDelete's rounds, without its check.
    first.processesRemain = EndProcessesRunningFrom(path, processes) == Ending::SomeRemain;
    platform::DeleteFilePath(path);
    return first;
}

MatchedFileRemoval FinishMatchedFile(const ScanState& state, const std::wstring& path, MatchedFileFirstTry first,
                                     bool goneAfterFirst, ProcessList& processes, Backups& backups) {
    MatchedFileRemoval outcome;
    outcome.parts = std::move(first.parts);
    outcome.gone = goneAfterFirst;
    if (!goneAfterFirst || first.processesRemain) outcome.gone = EndAndDelete(path, processes, kKillAndDeleteRounds - 1);
    if (!outcome.gone) {
        if (state.ExplorerShutdownAllowed) outcome.shellEnded = EndOwnShell(state.WinDir);
        // A survivor may have been started again since the list was taken.
        processes.Refresh();
        outcome.gone = EndAndDelete(path, processes);
    }
    // After its processes have ended, so that none of them can write the
    // values again. This touches no file: the check above still tells.
    for (ScanItem& value : RemoveStartupValues(first.values, backups)) outcome.parts.push_back(std::move(value));
    return outcome;
}

MatchedFileRemoval RemoveMatchedFile(const ScanState& state, const std::wstring& folder, const std::wstring& name,
                                     const std::vector<ScanItem>& parts, ProcessList& processes, Backups& backups) {
    MatchedFileFirstTry first = TryMatchedFileOnce(folder, name, parts, processes, backups);
    const std::wstring path = folder + name;
    return FinishMatchedFile(state, path, std::move(first), platform::PathIsGone(path), processes, backups);
}

}  // namespace kestrine
