#pragma once
// Saving the report as the scan control calls it: on a click, and on its own
// at the end of every run of passes.
#include <string>

namespace kestrine {

class ReportLog {
public:
    virtual ~ReportLog() = default;
    // Appends one entry with the report to the log file and tells the user
    // where it is, or why it could not be saved. True when the whole entry was written.
    virtual bool SaveLogFile(const std::wstring& reportText) = 0;
};

class ReportKeeper {
public:
    virtual ~ReportKeeper() = default;
    // Keeps a copy of the whole report, without a click and without a word
    // in the report itself.
    virtual void KeepReport(const std::wstring& reportText) = 0;
};

}  // namespace kestrine
