#include "sweep/file_sweep.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/status_throttle.h"
#include "platform/files.h"
#include "removal/matched_file_removal.h"
#include "removal/restart_removal.h"
#include "sweep/candidate_files.h"
#include "sweep/file_fingerprint.h"
#include "sweep/sweep_rules.h"

namespace kestrine {
namespace {

// Drawing a status line costs about half a millisecond under Wine, more
// than examining most candidates.
constexpr std::uint64_t kStatusIntervalMs = 50;

// What the walk shares between its candidates.
struct SweepWork {
    FileFingerprinter fingerprints;
    RemovalLookups lookups;
    StatusThrottle& status;
    const SweepSeams& seams;
};

// Every pair of a size entry equal to the file's length and a digest entry
// equal to its digest is one removal and one report line, for as long as the
// file survives with the same length and digest.
void ExamineCandidate(const PassContext& context, SweepWork& work, const std::wstring& path,
                      const std::function<void()>& letEventsRun) {
    FileFingerprinter& fingerprints = work.fingerprints;
    const ReferenceLookup& lookup = context.list.Lookup;
    if (!lookup.HasDigests()) return;
    const auto length = platform::FileLength(path);
    if (!length) return;  // gone, or a folder
    const std::size_t sizeEntries = lookup.SizeEntriesFor(*length);
    if (sizeEntries == 0) return;
    const std::string digest = fingerprints.FileMD5(path, letEventsRun);
    const std::size_t digestEntries = lookup.DigestEntriesFor(digest);
    if (digestEntries == 0) return;
    // A damaged or wrong list must not cost Windows its own files; a
    // restart mark on one would go through unchecked at boot.
    if (work.seams.isProtected(path)) {
        context.report.AppendReport(L"Protected system file kept : " + path + L"\r\n");
        return;
    }
    const PathParts parts = SplitAtLastBackslash(path);
    const std::size_t pairs = sizeEntries * digestEntries;
    bool survived = false;
    // Saved once, before the first attempt: later pairs see the same file.
    const bool saved = context.backups.SaveFile(path);
    std::vector<std::wstring> unsavedValues;
    for (std::size_t pair = 0; pair < pairs; ++pair) {
        if (pair > 0) {
            // The survivor is looked at afresh, as for the first match.
            if (platform::FileLength(path) != length) break;
            if (SmallLetters(fingerprints.FileMD5(path, letEventsRun)) != SmallLetters(digest)) break;
        }
        MatchedFileRemoval removal =
            RemoveMatchedFile(context.state, parts.folder, parts.name, work.lookups, context.backups);
        for (std::wstring& place : removal.unsaved) unsavedValues.push_back(std::move(place));
        const bool gone = removal.gone;
        context.report.AppendReport((gone ? L"Removed! : " : L"Error Removing! : ") + path + L"\r\n");
        for (const ClassRemoval& registration : removal.serverRegistrations)
            context.report.AppendReport(ServerRegistrationLine(registration));
        letEventsRun();
        survived = !gone;
        if (gone) break;
    }
    // Once every attempt is spent, the file that still holds out goes at the next start.
    if (survived) MarkForRemovalAtRestart(path, context.report);
    ReportBackupOutcome(saved, path, context.report);
    for (const std::wstring& place : unsavedValues) ReportBackupOutcome(false, place, context.report);
}

}  // namespace

void SweepFiles(const PassContext& context, const std::function<void()>& letEventsRun,
                const SweepSeams& seams) {
    // Full paths, collected anew for every sweep.
    std::vector<std::wstring> candidates;
    for (const std::wstring& folder :
         SweepFolders(context.state.WinDir, context.state.SysDir, context.state.SysWow64Dir))
        CollectCandidateFiles(folder, context.state, candidates, letEventsRun);

    // Drawn at the latest when the walk ends, however it ends.
    StatusThrottle status(context.status, kStatusIntervalMs, seams.now);
    // Ending a process can take seconds: the file it runs from is shown first.
    SweepWork work{FileFingerprinter(), RemovalLookups(letEventsRun, [&status] { status.Flush(); }), status, seams};
    const auto count = static_cast<std::int64_t>(candidates.size());
    for (std::int64_t i = 0; i < count && i < static_cast<std::int64_t>(candidates.size()); ++i) {
        if (context.state.AbortRequested) {
            context.report.AppendReport(L"Scan Aborted\r\n");
            status.SetDoingLine(L"Abort called by User.");
            return;
        }
        const std::int32_t percent = SweepPercent(i, count);
        const std::wstring path = candidates[static_cast<std::size_t>(i)];  // a copy: events run below
        status.SetProgress(percent);
        status.SetDoingLine(path);
        status.SetScannedLine(SweepProgressLine(percent, i, count));
        status.DrawIfDue();
        ExamineCandidate(context, work, path, letEventsRun);
        letEventsRun();
    }
}

}  // namespace kestrine
