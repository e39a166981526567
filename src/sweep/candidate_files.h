#pragma once
// Collecting the file sweep's candidates from one folder.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <vector>

#include "core/scan_state.h"

namespace kestrine {

// Appends to candidates the full path of every entry of the folder itself
// (not of its sub-folders) that has a watched ending (in any case) and is not one of the
// protected names (ProtectedNames); a folder with such a
// name is collected too. letEventsRun runs after every entry, and the listing
// stops once AbortRequested is set. A listing that breaks off with an
// unexpected error shows the "Enumerating Files" error message. When lengths
// is given, it gets one entry for each candidate: the length the listing
// gave for a file, none for a folder (looking again at each file's length
// costs as much as listing the folder).
void CollectCandidateFiles(const std::wstring& folder, const ScanState& state, std::vector<std::wstring>& candidates,
                           const std::function<void()>& letEventsRun,
                           std::vector<std::optional<std::uint64_t>>* lengths = nullptr);

}  // namespace kestrine
