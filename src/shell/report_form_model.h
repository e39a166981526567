#pragma once
// The report form's own fields, kept apart from its window so that the scan
// control can be driven without one.
#include <cstdint>
#include <string>
#include <vector>

#include "reflist/reference_lookup.h"

namespace kestrine {

struct ReportFormModel {
    std::vector<std::string> List1;  // digest list of the reference list
    std::vector<std::string> List2;  // size list of the reference list
    // The two lists prepared for the sweep; rebuilt by RebuildReferenceLookup
    // after every load of the lists.
    ReferenceLookup Lookup;
    std::int32_t ScanCount = 0;
    std::wstring ScanOrdinal;
    bool FirstPass = false;
    bool FakeFileFound = false;
};

// Call right after every LoadReferenceList into the model's lists: the sweep
// matches against this lookup, not against the lists themselves.
inline void RebuildReferenceLookup(ReportFormModel& model) { model.Lookup = ReferenceLookup(model.List2, model.List1); }

}  // namespace kestrine
