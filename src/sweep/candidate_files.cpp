/*
 * Lists one folder and appends the entries that the sweep rules accept, letting the window's
 * events run as it goes.
 */
#include "sweep/candidate_files.h"

#include "platform/folder_listing.h"
#include "sweep/sweep_rules.h"
#include "core/procedure_error.h"

namespace kestrine {

void CollectCandidateFiles(const std::wstring& folder, const ScanState& state, std::vector<std::wstring>& candidates,
                           const std::function<void()>& letEventsRun,
                           std::vector<std::optional<std::uint64_t>>* lengths) {
    std::wstring base = folder;
    // With or without its final backslash, C:\WINDOWS is listed without it and joined to names
    // with it.
    if (base.empty() || base.back() != L'\\') base += L'\\';
    const platform::FolderListing listing = platform::ListFolder(base.substr(0, base.size() - 1));
    // No entry and a failure: the listing could not start, which says nothing.
    if (listing.entries.empty()) return;
    for (const auto& entry : listing.entries) {
        if (IsCandidateName(entry.name, ProtectedNames())) {
            candidates.push_back(base + entry.name);
            // Pushed together with the path, so that both vectors keep the same order.
            if (lengths) lengths->push_back(entry.IsFolder() ? std::nullopt : std::optional<std::uint64_t>(entry.length));
        }
        letEventsRun();
        // Candidates collected so far stay, and a listing error is not reported.
        if (state.AbortRequested) return;
    }
    if (!listing.result.ok) ReportProcedureError(L"Procedure: Enumerating Files", listing.result.error, state.ProcedureErrors);
}

}  // namespace kestrine
