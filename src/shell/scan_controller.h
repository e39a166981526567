#pragma once
// The scan control of the report form: what OK, Abort Scan,
// Save Log..., Exit, the close box and the File menu do, the questions asked
// before each scan, the numbering of scans, the button states and the report
// text. Plain C++: the window (Form2) is a thin view that forwards clicks
// here, and tests drive it in-process with scripted answers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/finding_selection.h"
#include "core/prompts.h"
#include "core/report_sink.h"
#include "core/scan_records.h"
#include "core/scan_state.h"
#include "core/status_display.h"
#include "pass/pass_control.h"
#include "shell/report_log.h"
#include "shell/report_view.h"
#include "shell/scan_forms.h"
#include "streams/named_streams.h"

namespace kestrine {

struct ReportButtonStates {
    bool okVisible = true;
    bool abortVisible = false;
    bool abortEnabled = true;
    bool saveLogEnabled = false;
    bool operator==(const ReportButtonStates& o) const {
        return okVisible == o.okVisible && abortVisible == o.abortVisible && abortEnabled == o.abortEnabled &&
               saveLogEnabled == o.saveLogEnabled;
    }
};

// What the scan control works with; all outlive it.
struct ScanControlParts {
    ScanState& state;
    ReportView& view;
    Prompter& prompts;
    ScanForms& forms;
    VolumeFlagsProbe& volumes;
    ReportLog& log;
    // Keeps the report when the outermost pass of a run ends, also by abort; none: nothing is kept.
    ReportKeeper* keeper = nullptr;
};

class ScanController final : public PassControl, public StatusDisplay {
public:
    explicit ScanController(ScanControlParts parts);
    ScanController(const ScanController&) = delete;
    ScanController& operator=(const ScanController&) = delete;

    // The pass that ContinueScan starts; set once when the program is put together.
    void SetCleaningPass(CleaningPassRunner* pass) { pass_ = pass; }

    // Creation of the report form (its load).
    void Load();

    // Event handlers. A click on a button that is hidden or disabled is ignored.
    void OkClicked();         // Command1
    void AbortScanClicked();  // Command3
    void SaveLogClicked();    // Command4
    void ExitClicked();       // Command2, and File > Exit
    void FormClosing();       // the close box (also part of Exit)
    void AboutMenuClicked();  // File > About
    // File > Check Without Removing: the stream scan where the drive keeps
    // streams, then the finding half of a pass, written into the report as
    // one "Found : " line for each finding. Nothing on the machine changes.
    // Ignored while a pass runs.
    void CheckClicked();
    // "Remove Selected" of the findings window: a scan as OK starts it, whose
    // pass acts only on what it finds afresh that matches a ticked finding;
    // the scans after it are whole again. Ignored while a pass runs.
    void RemoveSelected(FindingSelection selection);
    // A restore has written its lines into the report: Save Log... may save
    // them, also in a run that did not scan.
    void RestoreWritten();

    // Operations of the report form that the pass calls too.
    void CheckNamedStreams();
    void ContinueScan() override;
    void AppendReport(std::wstring_view text) override;
    void SetScannedLine(const std::wstring& line) override;  // picScanned
    void SetDoingLine(const std::wstring& line) override;    // picDo
    void SetProgress(int percent) override;                  // ProgressBar1

    // The pass's end states: Abort Scan disabled for good, and the buttons at the end of every pass.
    void DisableAbortScanForGood() override;
    void EndOfPass() override;
    void RecordScan(ScanRecords records) override;

    // What each scan of this run found and did, in the order they ended.
    const std::vector<ScanRecords>& Scans() const { return scans_; }
    // The last check's records; none before the first.
    const ScanRecords* LastCheck() const { return checks_.empty() ? nullptr : &checks_.back(); }

    const std::wstring& ReportText() const { return report_; }
    const ReportButtonStates& Buttons() const { return buttons_; }
    bool Left() const { return left_; }  // the report form has been closed
    ScanState& State() override { return parts_.state; }
    Prompter& Prompts() override { return parts_.prompts; }
    bool FirstPass() const override { return firstPass_; }
    // The scans of this run so far, counting declined rescans, and the word for the last.
    std::int32_t ScanCount() const { return scanCount_; }
    const std::wstring& ScanOrdinal() const { return scanOrdinal_; }
    // For tests: a run that has already counted this many scans.
    void SetScanCount(std::int32_t count) { scanCount_ = count; }

private:
    void SetOkVisible(bool visible);
    void SetAbortVisible(bool visible);
    void SetAbortEnabled(bool enabled);
    void SetSaveLogEnabled(bool enabled);
    void ShowAboutFormAfterLeaving();
    void RunCheck();
    void StartScan();  // OK's work, for OK and Remove Selected

    ScanControlParts parts_;
    CleaningPassRunner* pass_ = nullptr;
    ReportButtonStates buttons_;
    std::wstring report_;
    bool left_ = false;
    std::int32_t scanCount_ = 0;
    std::wstring scanOrdinal_;
    bool firstPass_ = false;
    int passDepth_ = 0;  // the second pass of a run runs inside the first
    bool checkAsked_ = false;  // the stream scan's end goes on to a check, not a pass
    // What the next scan started may act on; none: everything it finds.
    std::optional<FindingSelection> selection_;
    std::vector<ScanRecords> scans_;
    std::vector<ScanRecords> checks_;
};

// The texts of the scan control, for the window code and the tests.
namespace scan_texts {
inline constexpr const wchar_t* kInstructions =
    L"Please hit OK to start the scan. As of version 3.0 Kestrine removes Alternate Data Streams. Use at your own "
    L"risk. Do NOT open Internet Explorer until a reboot.";
inline constexpr const wchar_t* kIdleScanned = L"Idle and Waiting";
inline constexpr const wchar_t* kIdleDoing = L"Currently Scanning Nothing";
inline constexpr const wchar_t* kShellQuestion =
    L"To remove more files with a less of a hassle, Kestrine would like to shut down Explorer.exe. Do not worry if "
    L"your taskbar disappears for a moment. Will you allow Kestrine to shut down explorer.exe and restart it after "
    L"it finishes the scan? Please note.. This is not Internet Explorer.\r\n\r\nAllow Kestrine to shut down "
    L"explorer.exe?";
inline constexpr const wchar_t* kRescanTitle = L"Scan Again?";
std::wstring RescanQuestion(const std::wstring& ordinal);
std::wstring ScanSeparatorLine(std::int32_t scanCount);  // ends with CR LF
}  // namespace scan_texts

}  // namespace kestrine
