#pragma once
// What a cleaner's records read as in the report, for tests that call it
// without a report form, and status displays that show nothing.
#include <string>
#include <string_view>
#include <vector>

#include "core/report_renderer.h"
#include "core/report_sink.h"
#include "core/scan_records.h"
#include "core/status_display.h"
#include "pass/cleaning_pass.h"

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

// The lines a step with these items gives in a pass's report.
inline std::wstring Rendered(PassStep step, const std::vector<ScanItem>& items) {
    return RenderStep(StepRecord{step, items, false}, StreamScan::Listed);
}

// One step of a pass system, found and acted on as the pass does it; its lines.
inline std::wstring RunStep(PassSystem& system, PassStep step) {
    return RenderStep(system.Act(system.Find(step)), StreamScan::Listed);
}

}  // namespace kestrine::testing
