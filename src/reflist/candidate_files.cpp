/*
 * Walks one folder's listing and adds the full path of each entry that passes IsCandidateName to
 * List1. A folder whose listing has no first entry ends the call without a message.
 */
#include "reflist/candidate_files.h"

#include "platform/folder_listing.h"
#include "reflist/sweep_rules.h"
#include "shell/procedure_error.h"

namespace kestrine {

void CollectCandidateFiles(const std::wstring& folder, const ScanState& state, AboutFormModel& aboutModel,
                           const std::function<void()>& letEventsRun) {
    std::wstring base = folder;
    if (base.empty() || base.back() != L'\\') base += L'\\';
    platform::FolderListing listing(base + L"*.*");
    if (!listing.HasEntry()) return;
    for (;;) {
        if (IsCandidateName(listing.Name(), aboutModel.List2)) aboutModel.List1.push_back(base + listing.Name());
        // The step comes before the events, but an abort they request wins: no further entry is
        // judged and no listing error is shown.
        const bool more = listing.Next();
        letEventsRun();
        if (state.AbortRequested) return;
        if (!more) {
            if (listing.Interrupted())
                ReportProcedureError(L"Procedure: Enumerating Files", listing.result().error);
            return;
        }
    }
}

}  // namespace kestrine
