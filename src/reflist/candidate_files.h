#pragma once
// Collecting the file sweep's candidates from one folder.
#include <functional>
#include <string>

#include "shell/about_form_model.h"
#include "shell/scan_state.h"

namespace kestrine {

// Appends to the candidate list (aboutModel.List1) the full path of every
// entry of the folder itself (not of its sub-folders) that has a watched
// ending and is not a protected name (aboutModel.List2); a folder with such a
// name is collected too. letEventsRun runs after every entry, and the listing
// stops once AbortRequested is set. A listing that breaks off with an
// unexpected error shows the "Enumerating Files" error message.
void CollectCandidateFiles(const std::wstring& folder, const ScanState& state, AboutFormModel& aboutModel,
                           const std::function<void()>& letEventsRun);

}  // namespace kestrine
