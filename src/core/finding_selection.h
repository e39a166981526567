#pragma once
// The findings of a check as rows the user can tick, and the choice made
// from them: a scan that acts on chosen findings only keeps, of what its own
// finding halves find afresh, what matches a ticked row exactly. What was
// unticked, or is no longer as it was found, is not acted on. Pure.
#include <set>
#include <string>
#include <vector>

#include "core/scan_records.h"

namespace kestrine {

// One finding the user may keep: what a check's "Found : " or "Would reset : "
// line names, with what goes with it (a matched file's server registrations
// and start-up values, a device entry's keys below it).
struct FindingRow {
    std::wstring kind;   // "Listed file", "Uninstall key", ...
    std::wstring place;  // where it is, with every name escaped
    std::wstring key;    // FindingKey of the item it stands for
};

// The rows of the steps that the report groups under one heading.
struct FindingGroup {
    std::wstring title;
    std::vector<FindingRow> rows;
};

// The ticked rows, by key.
using FindingSelection = std::set<std::wstring>;

// What identifies an item between a check and the scan after it: its kind,
// its exact place and name, the list entry a file matched and a page's text.
std::wstring FindingKey(const ScanItem& item);

// The check's findings in the report's order, grouped as its steps are.
std::vector<FindingGroup> FindingGroups(const ScanRecords& check);

// The found step without the findings that are not in the selection. What is
// no finding (a fake service that is not running, a page value that is not
// set, the temp folder) stays, as a full scan acts on it too. A device entry
// stays or goes with its device key.
StepRecord KeepSelected(const StepRecord& found, const FindingSelection& selection);

}  // namespace kestrine
