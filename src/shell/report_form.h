#pragma once
// Form2, the report form: the window of the scan control. A thin view: its
// window procedure turns clicks into calls on the ScanController and shows
// what the controller decides.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shell/report_view.h"

namespace kestrine {

class ScanController;

class Form2 final : public ReportView {
public:
    Form2();  // created hidden, with every control in its initial state
    ~Form2() override;
    Form2(const Form2&) = delete;
    Form2& operator=(const Form2&) = delete;

    // Where clicks, the menu and the close box go.
    void AttachController(ScanController* controller);
    // File > "Restore Backups...": offered while available() holds, chosen() when picked.
    void SetRestoreAction(std::function<bool()> available, std::function<void()> chosen);
    // File > "Open Logs Folder", the folder of the kept reports.
    void SetOpenLogsAction(std::function<void()> chosen);

    void Show();
    void Hide();
    void* Handle() const;
    // Puts all appended text into the report box now.
    void FlushReport();

    // ReportView
    void SetButtonVisible(ReportButton button, bool visible) override;
    void SetButtonEnabled(ReportButton button, bool enabled) override;
    void AppendReportText(std::wstring_view text) override;
    void ShowPendingReportText() override { FlushReport(); }
    void SetScannedLine(const std::wstring& line) override;
    void SetDoingLine(const std::wstring& line) override;
    void SetProgress(int percent) override;

    struct Window;

private:
    std::unique_ptr<Window> window_;
};

}  // namespace kestrine
