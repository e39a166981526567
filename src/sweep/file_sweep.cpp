#include "sweep/file_sweep.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "sweep/candidate_files.h"
#include "sweep/file_fingerprint.h"
#include "removal/matched_file_removal.h"
#include "removal/restart_removal.h"
#include "sweep/sweep_rules.h"

namespace kestrine {
namespace {

// Every pair of a size entry equal to the file's length and a digest entry
// equal to its digest is one removal and one report line, for as long as the
// file survives with the same length and digest.
void ExamineCandidate(const PassContext& context, FileFingerprinter& fingerprints, const std::wstring& path,
                      const std::function<void()>& letEventsRun) {
    const ReferenceLookup& lookup = context.list.Lookup;
    if (!lookup.HasDigests()) return;
    const auto length = platform::FileLength(path);
    if (!length) return;  // gone, or a folder
    const std::size_t sizeEntries = lookup.SizeEntriesFor(*length);
    if (sizeEntries == 0) return;
    const std::string digest = fingerprints.FileMD5(path, letEventsRun);
    const std::size_t digestEntries = lookup.DigestEntriesFor(digest);
    if (digestEntries == 0) return;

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
        for (std::wstring& place : RemoveMatchedFile(context.state, nullptr, parts.folder, parts.name, context.backups))
            unsavedValues.push_back(std::move(place));
        const bool gone = platform::PathIsGone(path);
        context.report.AppendReport((gone ? L"Removed! : " : L"Error Removing! : ") + path + L"\r\n");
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

void SweepFiles(const PassContext& context, const std::function<void()>& letEventsRun) {
    // Full paths, collected anew for every sweep.
    std::vector<std::wstring> candidates;
    CollectCandidateFiles(context.state.WinDir, context.state, candidates, letEventsRun);
    CollectCandidateFiles(context.state.SysDir, context.state, candidates, letEventsRun);

    FileFingerprinter fingerprints;
    const auto count = static_cast<std::int64_t>(candidates.size());
    for (std::int64_t i = 0; i < count && i < static_cast<std::int64_t>(candidates.size()); ++i) {
        if (context.state.AbortRequested) {
            context.report.AppendReport(L"Scan Aborted\r\n");
            context.status.SetDoingLine(L"Abort called by User.");
            return;
        }
        const std::int32_t percent = SweepPercent(i, count);
        const std::wstring path = candidates[static_cast<std::size_t>(i)];  // a copy: events run below
        context.status.SetProgress(percent);
        context.status.SetDoingLine(path);
        context.status.SetScannedLine(SweepProgressLine(percent, i, count));
        ExamineCandidate(context, fingerprints, path, letEventsRun);
        letEventsRun();
    }
}

}  // namespace kestrine
