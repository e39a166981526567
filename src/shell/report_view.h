#pragma once
// The report form's window (Form2) as the scan control sees it: a thin view
// that shows what the controller decides.
#include <string>
#include <string_view>

namespace kestrine {

enum class ReportButton {
    Ok,         // Command1 "OK"
    AbortScan,  // Command3 "Abort Scan", in the same place as OK
    SaveLog,    // Command4 "Save Log..."
    Exit,       // Command2 "Exit"
};

class ReportView {
public:
    virtual ~ReportView() = default;
    virtual void SetButtonVisible(ReportButton button, bool visible) = 0;
    virtual void SetButtonEnabled(ReportButton button, bool enabled) = 0;
    // Adds text at the end of the report box Text2; the cost does not grow with the report's length.
    virtual void AppendReportText(std::wstring_view text) = 0;
    // Appended text may wait a moment before the box shows it; this shows it now.
    virtual void ShowPendingReportText() = 0;
    // The two one-line status displays: each call clears the display and writes the line.
    virtual void SetScannedLine(const std::wstring& line) = 0;  // picScanned
    virtual void SetDoingLine(const std::wstring& line) = 0;    // picDo
    virtual void SetProgress(int percent) = 0;                  // ProgressBar1, 0 to 100
};

}  // namespace kestrine
