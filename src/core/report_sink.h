#pragma once
// Where the scan's steps write their report lines (AppendReport).
#include <string_view>

namespace kestrine {

class ReportSink {
public:
    virtual ~ReportSink() = default;
    // Adds the text at the end of the report, exactly as given: each caller
    // writes its own line breaks (always CR LF).
    virtual void AppendReport(std::wstring_view text) = 0;
};

}  // namespace kestrine
