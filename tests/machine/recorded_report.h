#pragma once
// What a cleaner wrote into the report, for tests that call it without a
// report form, and status displays that show nothing.
#include <string>
#include <string_view>

#include "core/report_sink.h"
#include "core/status_display.h"

namespace kestrine::testing {

struct RecordedReport final : ReportSink {
    std::wstring text;
    void AppendReport(std::wstring_view t) override { text.append(t); }
};

struct NoStatus final : StatusDisplay {
    void SetScannedLine(const std::wstring&) override {}
    void SetDoingLine(const std::wstring&) override {}
    void SetProgress(int) override {}
};

}  // namespace kestrine::testing
