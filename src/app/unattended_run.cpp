#include "app/unattended_run.h"

#include <memory>
#include <vector>

#include "backup/backup_session.h"
#include "backup/own_folders.h"
#include "backup/interrupted_pass_repair.h"
#include "core/reference_list.h"
#include "core/scan_records.h"
#include "core/scan_state.h"
#include "core/system_folders.h"
#include "pass/cleaning_pass.h"
#include "pass/live_pass_system.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/folder_listing.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/system_info.h"
#include "reflist/reference_list_loader.h"
#include "shell/kept_reports.h"
#include "shell/log_file.h"
#include "shell/log_file_text.h"
#include "shell/log_place.h"
#include "shell/result_json.h"
#include "shell/scan_controller.h"
#include "shell/unattended_prompter.h"
#include "streams/stream_scan_load.h"
#include "streams/system_folder_lister.h"
#include "update/updater.h"

namespace kestrine {
namespace {

// The report form's window, which an unattended run does not have.
class NoReportWindow final : public ReportView {
public:
    void SetButtonVisible(ReportButton, bool) override {}
    void SetButtonEnabled(ReportButton, bool) override {}
    void AppendReportText(std::wstring_view) override {}
    void SetScannedLine(const std::wstring&) override {}
    void SetDoingLine(const std::wstring&) override {}
    void SetProgress(int) override {}
    void ShowPendingReportText() override {}
};

// Save Log... is never clicked: the run writes its entry itself at the end.
class NoSaveLog final : public ReportLog {
public:
    bool SaveLogFile(const std::wstring&) override { return false; }
};

// The stream scan form's walk without its window: the same pace and events.
class NoStreamWindow final : public StreamScanFormView {
public:
    void ShowScanning(const std::wstring&) override {}
    void ShowLastFound(const std::wstring&) override {}
    void StepProgress() override {}
    void LetEventsRun() override { platform::PumpPendingEvents(); }
    void Pause(std::uint32_t milliseconds) override { platform::SleepMilliseconds(milliseconds); }
    void SetLastFoundBlack() override {}
    void ShowModeless() override {}
    void SetProgressMaximum(int) override {}
};

// The other forms: none is shown; the stream scan runs windowless.
class UnattendedForms final : public ScanForms {
public:
    UnattendedForms(ScanState& state, const ReferenceList& list, NamedStreamSystem& streams)
        : state_(state), list_(list), streams_(streams) {}
    void SetScanControl(ScanController* control) { control_ = control; }
    void ShowAboutForm(bool) override {}
    void HideReportForm() override {}
    bool ShowStreamScanForm() override {
        RunStreamScanLoad(StreamScanLoadParts{state_, list_.Sizes, streams_, folders_, window_,
                                              [this] { control_->ContinueScan(); }});
        return true;
    }
    void CloseStreamScanForm() override {}

private:
    ScanState& state_;
    const ReferenceList& list_;
    NamedStreamSystem& streams_;
    SystemFolderLister folders_;
    NoStreamWindow window_;
    ScanController* control_ = nullptr;
};

// The update form's status, read once the check and download are done.
class UpdateOutcome final : public UpdateView {
public:
    std::wstring status;
    void SetStatus(const std::wstring& text) override { status = text; }
    void SetCurrentNumber(const std::wstring&) override {}
    void SetAvailableNumber(const std::wstring&) override {}
    void SetCheckEnabled(bool) override {}
    void SetDownloadEnabled(bool) override {}
    void CloseForm() override {}
};

// The updater's messages, kept instead of shown.
class UpdateMessages final : public Prompter {
public:
    std::vector<Prompt> shown;
    PromptAnswer Ask(const Prompt& prompt) override {
        shown.push_back(prompt);
        return prompt.buttons == PromptButtons::Ok ? PromptAnswer::Ok : PromptAnswer::No;
    }
};

constexpr const wchar_t* kStatusNewNumber = L"New Version Available!";
constexpr const wchar_t* kStatusDone = L"Update to version: ";
constexpr const wchar_t* kTitleAlreadyCurrent = L"Current Version is New!";

std::wstring ListProblemLine(ListProblem problem, const std::wstring& path) {
    return (problem == ListProblem::Missing ? L"Not started : reference list missing : "
                                            : L"Not started : reference list damaged : ") + path;
}

// A message of several lines as one report line: its lines joined by a space.
std::wstring OneLine(const std::wstring& text) {
    std::wstring line;
    for (wchar_t c : text) {
        if (c == L'\r' || c == L'\n') {
            if (!line.empty() && line.back() != L' ') line += L' ';
        } else {
            line += c;
        }
    }
    while (!line.empty() && line.back() == L' ') line.pop_back();
    return line;
}

std::wstring BesideTheProgram() { return LogFilePath(platform::ProgramFolder()); }

}  // namespace

UnattendedRun::UnattendedRun(NamedStreamSystem& streams, std::string updateBaseUrl, std::string listPublicKey,
                             CommandLine commandLine, Policies policies)
    : streams_(streams),
      updateBaseUrl_(std::move(updateBaseUrl)),
      listPublicKey_(std::move(listPublicKey)),
      commandLine_(std::move(commandLine)),
      policies_(std::move(policies)) {
    // The policy's folder takes the log and the result file that no switch names.
    UnattendedOptions& options = commandLine_.options;
    if (!policies_.logFolder.empty()) {
        if (options.logPath.empty()) options.logPath = policies_.logFolder + L"\\KS LogFile.txt";
        if (options.jsonPath.empty()) options.jsonPath = policies_.logFolder + L"\\result.json";
    }
}

bool UnattendedRun::WriteJson(const std::vector<ScanRecords>& scans, int exitCode) {
    const std::wstring& place = commandLine_.options.jsonPath;
    if (place.empty()) return true;
    facts_.check = commandLine_.options.check;
    facts_.exitCode = exitCode;
    facts_.ended = platform::CurrentUtcTimeText();
    for (const std::wstring& folder : FoldersHoldingFile(place))
        if (!platform::FolderExists(folder)) platform::MakeFolder(folder);
    // Replaced whole: a reader never meets half a document.
    return platform::ReplaceFileContent(place, place + L".tmp", ResultJson(facts_, scans)).ok;
}

bool UnattendedRun::WriteLogEntry(const std::wstring& report) {
    const std::wstring& place = commandLine_.options.logPath;
    if (!place.empty()) {
        std::vector<std::wstring> made;
        for (const std::wstring& folder : FoldersHoldingFile(place))
            if (!platform::FolderExists(folder) && platform::MakeFolder(folder).ok) made.push_back(folder);
        if (AppendLogEntry(place, report).ok) return true;
        // A log that could not be written leaves no folders made for it behind.
        for (auto it = made.rbegin(); it != made.rend(); ++it) platform::RemoveEmptyFolder(*it);
    }
    const bool written = AppendLogEntry(BesideTheProgram(), report).ok;
    return written && place.empty();
}

int UnattendedRun::NotStarted(const std::wstring& line) {
    WriteLogEntry(line);
    WriteJson({}, kNotStartedExitCode);
    return kNotStartedExitCode;
}

int UnattendedRun::Run() {
    facts_.program = L"3.0";
    facts_.computer = platform::ComputerName();
    facts_.user = platform::UserName();
    facts_.elevated = platform::RunsElevated();
    facts_.windows = platform::WindowsVersionText();
    facts_.bitness = platform::WindowsIs64Bit() ? L"64-bit" : L"32-bit";
    facts_.started = platform::CurrentUtcTimeText();
    // Before anything else: what a run that was ended left half done.
    std::wstring repairs;
    for (const std::wstring& line :
         RepairInterruptedPasses(JournalFolderBeside(ProgramBackupsFolder()), ProgramDataKestrineFolder()))
        repairs += line;
    if (!commandLine_.problem.empty()) return NotStarted(repairs + commandLine_.problem);
    const UnattendedOptions& options = commandLine_.options;

    const std::wstring listPath = ReferenceListPath();
    ReferenceList list;
    ParsedReferenceList loaded = LoadReferenceListFrom(listPath, list);
    // Lines written before scan 1: the repairs, the policy values not taken, what the update did not do.
    std::wstring before = repairs;
    for (const std::wstring& line : policies_.lines) before += line + L"\r\n";
    if (options.update) {
        UpdateOutcome outcome;
        UpdateMessages messages;
        Updater updater(UpdaterParts{list, outcome, messages, updateBaseUrl_, listPublicKey_, listPath,
                                     [&] { loaded = LoadReferenceListFrom(listPath, list); }});
        updater.CheckForUpdate();
        if (outcome.status == kStatusNewNumber) updater.DownloadUpdate();
        const bool current = !messages.shown.empty() && messages.shown.back().title == kTitleAlreadyCurrent;
        const bool updated = outcome.status.rfind(kStatusDone, 0) == 0;
        if (!current && !updated)
            before += L"Update failed : " +
                      (messages.shown.empty() ? std::wstring(L"Nothing was downloaded.")
                                              : OneLine(messages.shown.back().text)) +
                      L"\r\n";
    }
    if (loaded.problem != ListProblem::None) return NotStarted(before + ListProblemLine(loaded.problem, listPath));
    facts_.listNumber = list.Number;
    facts_.listEntries = list.Sizes.size() + list.Digests.size();

    ScanState state;
    GetSystemFolders(state);
    GetTempFolder(state);
    NoReportWindow window;
    NoSaveLog noSaveLog;
    UnattendedForms forms(state, list, streams_);
    // One owner probe for the run: the kept reports and the backups share it.
    OwnFolders ownFolders(platform::ProgramDataFolder());
    KeptReports kept(KeptReportsFolder(), LogFile::EntryStamp{}, policies_.keepLogs, &ownFolders);
    std::unique_ptr<ScanController> control;
    // A trapped error, told by the run's own message lines, is an error of the run.
    int trappedErrors = 0;
    UnattendedPrompter answers(options.restartShell, [&](const std::wstring& lines) {
        ++trappedErrors;
        control->AppendReport(lines);
    });
    control = std::make_unique<ScanController>(
        ScanControlParts{state, window, answers, forms, streams_, noSaveLog, &kept});
    forms.SetScanControl(control.get());
    state.ProcedureErrors = &answers;
    BackupSession session(ProgramBackupsFolder(), &ownFolders);
    const std::unique_ptr<Backups> layer = backupsLayer_ ? backupsLayer_(session) : nullptr;
    Backups& backups = layer ? *layer : session;
    // What the program keeps beside itself survives its own temp clean.
    std::vector<std::wstring> programFiles = {listPath, BesideTheProgram(), ProgramBackupsFolder()};
    if (!options.logPath.empty()) programFiles.push_back(options.logPath);
    // The shell is ended only when allowed, and started again only after a pass ended it.
    LivePassSystem system(PassContext{state, *control, *control, list, backups}, streams_, std::move(programFiles));
    CleaningPass pass(*control, system, list);
    control->SetCleaningPass(&pass);
    control->Load();

    control->AppendReport(before);
    int code = 0;
    if (options.check) {
        control->CheckClicked();
        const ScanRecords* check = control->LastCheck();
        code = check ? CheckExitCode(*check) : 2;
    } else {
        control->OkClicked();
        code = UnattendedExitCode(control->Scans());
    }
    // An error a procedure trapped is a failure the records do not hold.
    if (trappedErrors != 0 && code < 2) code = 2;

    const std::wstring& report = control->ReportText();
    // A log that did not reach its place is a failure the log cannot tell.
    if (!WriteLogEntry(report)) code = 2;
    std::vector<ScanRecords> scans = control->Scans();
    if (options.check && control->LastCheck()) scans = {*control->LastCheck()};
    // The document tells the code the run ends with; one that cannot be written makes it 2.
    if (!WriteJson(scans, code)) {
        code = 2;
    }
    return code;
}

}  // namespace kestrine
