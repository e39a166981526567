#include "shell/scan_controller.h"

#include <limits>

#include "core/report_renderer.h"
#include "shell/scan_ordinal.h"
#include "core/settings.h"

namespace kestrine {

namespace scan_texts {
std::wstring RescanQuestion(const std::wstring& ordinal) {
    return L"Are you sure you want to scan a " + ordinal + L" time?";
}
std::wstring ScanSeparatorLine(std::int32_t scanCount) {
    return L"-- Scan " + std::to_wstring(scanCount) + L" ---------------------------\r\n";
}
}  // namespace scan_texts

ScanController::ScanController(ScanControlParts parts) : parts_(parts) {}

void ScanController::Load() {
    // Save Log... disabled; Abort Scan hidden (and enabled, as created).
    buttons_ = ReportButtonStates{};
    parts_.view.SetButtonVisible(ReportButton::Ok, true);
    parts_.view.SetButtonVisible(ReportButton::AbortScan, false);
    parts_.view.SetButtonEnabled(ReportButton::AbortScan, true);
    parts_.view.SetButtonEnabled(ReportButton::SaveLog, false);
    // The two status lines.
    SetScannedLine(scan_texts::kIdleScanned);
    SetDoingLine(scan_texts::kIdleDoing);
    firstPass_ = false;
    parts_.state.ExplorerShutdownAllowed = false;
    // Text2 is read-only: the view makes it so when it creates it.
}

void ScanController::OkClicked() {
    if (!buttons_.okVisible) return;
    checkAsked_ = false;
    parts_.state.NamedStreamsSupported = false;
    parts_.state.StreamScanRan = false;
    CheckNamedStreams();
    // From here on a failure silently abandons the rest of this scan; the
    // buttons keep the states they had at that moment.
    try {
        if (parts_.state.NamedStreamsSupported && parts_.forms.ShowStreamScanForm()) {
            return;  // the stream scan form calls ContinueScan when its scan ends
        }
        // No named streams, or no stream scan form in this build: the scan goes on at once.
        ContinueScan();
    } catch (...) {
    }
}

void ScanController::CheckNamedStreams() { kestrine::CheckNamedStreams(parts_.state, parts_.volumes); }

void ScanController::CheckClicked() {
    if (!buttons_.okVisible || left_) return;
    checkAsked_ = true;
    // No pass may start inside the check while it lets window events run.
    SetOkVisible(false);
    parts_.state.NamedStreamsSupported = false;
    parts_.state.StreamScanRan = false;
    CheckNamedStreams();
    try {
        if (parts_.state.NamedStreamsSupported && parts_.forms.ShowStreamScanForm()) {
            return;  // the stream scan form calls ContinueScan when its scan ends
        }
        ContinueScan();
    } catch (...) {
        checkAsked_ = false;
        SetOkVisible(true);
    }
}

void ScanController::RunCheck() {
    parts_.forms.CloseStreamScanForm();
    parts_.state.AbortRequested = false;
    if (pass_ == nullptr) {
        SetOkVisible(true);
        return;
    }
    // A report that ends with a pass's last line, which has no line break, gets its line breaks first.
    if (!report_.empty() && report_.back() != L'\n') AppendReport(L"\r\n\r\n");
    AppendReport(CheckSeparatorLine());
    checks_.push_back(pass_->RunCheck());
    checks_.back().number = 1;  // what scan 1 would find
    AppendReport(RenderCheck(checks_.back()));
    parts_.view.ShowPendingReportText();
    SetOkVisible(true);
    SetSaveLogEnabled(true);
    if (parts_.keeper) parts_.keeper->KeepReport(report_);
}

void ScanController::ContinueScan() {
    if (checkAsked_) {
        checkAsked_ = false;
        RunCheck();
        return;
    }
    ScanState& state = parts_.state;
    state.ScanStarted = true;
    parts_.forms.CloseStreamScanForm();
    // Abort Scan's enabled state does not change.
    SetSaveLogEnabled(false);
    SetAbortVisible(true);
    state.AbortRequested = false;
    // The shell question, until the user allows it once.
    if (!state.ExplorerShutdownAllowed) {
        const PromptAnswer answer = parts_.prompts.Ask(
            Prompt{scan_texts::kShellQuestion, settings::ApplicationTitle, PromptButtons::YesNo,
                   PromptIcon::Exclamation});
        if (answer == PromptAnswer::Yes) state.ExplorerShutdownAllowed = true;
    }
    // A 32-bit count that cannot go on counting abandons the scan, as an overflow would.
    if (scanCount_ == std::numeric_limits<std::int32_t>::max()) return;
    scanCount_ += 1;
    scanOrdinal_ = ScanOrdinalWord(scanCount_);
    // The rescan question from the second scan on.
    if (scanCount_ > 1) {
        const PromptAnswer answer =
            parts_.prompts.Ask(Prompt{scan_texts::RescanQuestion(scanOrdinal_), scan_texts::kRescanTitle,
                                      PromptButtons::YesNo, PromptIcon::Exclamation});
        if (answer != PromptAnswer::Yes) return;  // declined: the count stays raised, nothing else changes
        AppendReport(L"\r\n\r\n");
        firstPass_ = false;
    } else {
        firstPass_ = true;
    }
    SetOkVisible(false);
    AppendReport(scan_texts::ScanSeparatorLine(scanCount_));
    if (pass_ == nullptr) return;
    ++passDepth_;
    try {
        pass_->RunCleaningPass();
    } catch (...) {
        // An abandoned run's report is kept as far as it went.
        if (--passDepth_ == 0 && parts_.keeper) parts_.keeper->KeepReport(report_);
        throw;
    }
    if (--passDepth_ == 0 && parts_.keeper) parts_.keeper->KeepReport(report_);
}

void ScanController::AbortScanClicked() {
    if (!buttons_.abortVisible || !buttons_.abortEnabled) return;
    parts_.state.AbortRequested = true;
    parts_.forms.CloseStreamScanForm();
}

void ScanController::SaveLogClicked() {
    if (!buttons_.saveLogEnabled) return;
    // Save Log... stays enabled when nothing was saved, so the user can try again.
    if (parts_.log.SaveLogFile(report_)) SetSaveLogEnabled(false);
}

void ScanController::RestoreWritten() { SetSaveLogEnabled(true); }

void ScanController::ExitClicked() {
    if (left_) return;
    parts_.state.AbortRequested = true;
    FormClosing();
    ShowAboutFormAfterLeaving();
}

void ScanController::FormClosing() {
    if (left_) return;
    // The close box sets no abort request: a running pass goes on into the same report.
    left_ = true;
    parts_.forms.HideReportForm();
    ShowAboutFormAfterLeaving();
}

void ScanController::ShowAboutFormAfterLeaving() { parts_.forms.ShowAboutForm(true); }

void ScanController::AboutMenuClicked() {
    if (left_) return;
    parts_.forms.ShowAboutForm(false);
}

void ScanController::AppendReport(std::wstring_view text) {
    if (text.empty()) return;
    report_.append(text);
    parts_.view.AppendReportText(text);
}

void ScanController::SetScannedLine(const std::wstring& line) { parts_.view.SetScannedLine(line); }
void ScanController::SetDoingLine(const std::wstring& line) { parts_.view.SetDoingLine(line); }
void ScanController::SetProgress(int percent) { parts_.view.SetProgress(percent); }

void ScanController::DisableAbortScanForGood() { SetAbortEnabled(false); }

void ScanController::EndOfPass() {
    parts_.view.ShowPendingReportText();
    SetAbortVisible(false);
    SetOkVisible(true);
    SetSaveLogEnabled(true);
}

void ScanController::RecordScan(ScanRecords records) {
    records.number = scanCount_;
    scans_.push_back(std::move(records));
}

void ScanController::SetOkVisible(bool visible) {
    buttons_.okVisible = visible;
    parts_.view.SetButtonVisible(ReportButton::Ok, visible);
}

void ScanController::SetAbortVisible(bool visible) {
    buttons_.abortVisible = visible;
    parts_.view.SetButtonVisible(ReportButton::AbortScan, visible);
}

void ScanController::SetAbortEnabled(bool enabled) {
    buttons_.abortEnabled = enabled;
    parts_.view.SetButtonEnabled(ReportButton::AbortScan, enabled);
}

void ScanController::SetSaveLogEnabled(bool enabled) {
    buttons_.saveLogEnabled = enabled;
    parts_.view.SetButtonEnabled(ReportButton::SaveLog, enabled);
}

}  // namespace kestrine
