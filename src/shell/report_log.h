#pragma once
// Saving the report as the scan control calls it.
#include <string>

namespace kestrine {

class ReportLog {
public:
    virtual ~ReportLog() = default;
    // Appends one entry with the report to the log file and tells the user
    // where it is, or why it could not be saved. True when the whole entry was written.
    virtual bool SaveLogFile(const std::wstring& reportText) = 0;
};

}  // namespace kestrine
