#pragma once
// The report form's own fields, kept apart from its window so that the scan
// control can be driven without one.
#include <cstdint>
#include <string>
#include <vector>

namespace kestrine {

struct ReportFormModel {
    std::vector<std::string> List1;  // digest list of the reference list
    std::vector<std::string> List2;  // size list of the reference list
    std::int32_t ScanCount = 0;
    std::wstring ScanOrdinal;
    bool FirstPass = false;
    bool FakeFileFound = false;
};

}  // namespace kestrine
