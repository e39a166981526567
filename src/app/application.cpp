#include "app/application.h"

#include "backup/backup_restore.h"
#include "backup/backup_session.h"
#include "backup/own_folders.h"
#include "core/report_renderer.h"
#include "backup/interrupted_pass_repair.h"
#include "backup/restore_form.h"
#include "pass/cleaning_pass.h"
#include "pass/live_pass_system.h"
#include "platform/events.h"
#include "platform/message_box.h"
#include "platform/program.h"
#include "platform/folders.h"
#include "shell/about_form_model.h"
#include "platform/shell.h"
#include "reflist/reference_list_loader.h"
#include "shell/about_form.h"
#include "shell/findings_form.h"
#include "shell/kept_reports.h"
#include "shell/log_file.h"
#include "shell/log_file_text.h"
#include "core/message_prompter.h"
#include "core/settings.h"
#include "shell/report_form.h"
#include "shell/scan_controller.h"
#include "shell/start_form.h"
#include "core/system_folders.h"
#include "streams/stream_scan_form.h"
#include "streams/stream_scan_load.h"
#include "streams/system_folder_lister.h"
#include "update/update_form.h"
#include "update/updater.h"

namespace kestrine {

namespace {
constexpr const wchar_t* kInstructionTitle = L"Read: Important!";
constexpr const wchar_t* kInstructionText =
    L"Please Read: Version 3.0 of Kestrine directions.\r\n"
    L"\r\n"
    L"Use: First hit Ok, then start then hit Ok to start the scan. The scanner will scan twice. Once it is done, "
    L"copy the report from the white box to a location you'll remember such as a .txt file. I am not responsible "
    L"for any damage caused by misuse of this program. It is recommended that you update before every use.";
}  // namespace

Application::Application(NamedStreamSystem& streams, std::string updateBaseUrl, std::string listPublicKey,
                         Policies policies)
    : updateBaseUrl_(std::move(updateBaseUrl)),
      listPublicKey_(std::move(listPublicKey)),
      policies_(std::move(policies)),
      streams_(streams) {}
Application::~Application() = default;

int Application::Run() {
    // Before anything else: what a run that was ended left half done.
    const std::vector<std::wstring> repairs =
        RepairInterruptedPasses(JournalFolderBeside(ProgramBackupsFolder()), ProgramDataKestrineFolder());
    state_.ScanStarted = false;
    platform::ShowMessage(nullptr, kInstructionText, kInstructionTitle, platform::MessageButtons::Ok,
                          platform::MessageIcon::None);
    // The report form is made (hidden) before the list is loaded.
    ReportForm();
    for (const std::wstring& line : repairs) scanControl_->AppendReport(line);
    LoadList();
    startForm_ = std::make_unique<Form1>(Form1::Actions{[this] { StartClicked(); }, [this] { UpdateClicked(); },
                                                        [this] { ExitClicked(); }});
    startForm_->Show();
    return platform::RunMessageLoop();
}

void Application::LoadList() {
    LoadReferenceList(list_);
}

Form2& Application::ReportForm() {
    if (!reportForm_) {
        reportForm_ = std::make_unique<Form2>();
        Form2* form = reportForm_.get();
        // Questions are owned by the report form, and show its pending text first.
        reportPrompts_ = std::make_unique<MessagePrompter>([form] { return form->Handle(); },
                                                           [form] { form->FlushReport(); });
        folders_ = std::make_unique<SystemFolderLister>();
        logFile_ = std::make_unique<LogFile>(*reportPrompts_);
        // One owner probe for the run: the kept reports, the backups and the restore share it.
        ownFolders_ = std::make_unique<OwnFolders>(platform::ProgramDataFolder());
        keptReports_ = std::make_unique<KeptReports>(KeptReportsFolder(), LogFile::EntryStamp{}, policies_.keepLogs,
                                                     ownFolders_.get());
        scanControl_ = std::make_unique<ScanController>(ScanControlParts{
            state_, *reportForm_, *reportPrompts_, *this, streams_, *logFile_, keptReports_.get()});
        backups_ = std::make_unique<BackupSession>(ProgramBackupsFolder(), ownFolders_.get());
        // What the program keeps beside itself survives its own temp clean.
        std::vector<std::wstring> programFiles = {ReferenceListPath(), LogFilePath(platform::ProgramFolder())};
        passSystem_ = std::make_unique<LivePassSystem>(PassContext{state_, *scanControl_, *scanControl_, list_, *backups_},
                                                       streams_, std::move(programFiles));
        pass_ = std::make_unique<CleaningPass>(*scanControl_, *passSystem_, list_);
        scanControl_->SetCleaningPass(pass_.get());
        reportForm_->AttachController(scanControl_.get());
        // No pass runs while Abort Scan is hidden.
        reportForm_->SetRestoreAction([this] { return !scanControl_->Buttons().abortVisible; },
                                      [this] { RestoreClicked(); });
        reportForm_->SetOpenLogsAction([this, form] {
            // Only a squatter moved aside is said: a folder that cannot be had is simply not opened.
            for (const OwnFolderNote& note : OpenKeptReportsFolder(form->Handle(), *ownFolders_))
                if (!note.movedTo.empty()) scanControl_->AppendReport(OwnFolderLine(note) + L"\r\n");
        });
        scanControl_->Load();
        // A policy value the program could not take is said before the first scan.
        for (const std::wstring& line : policies_.lines) scanControl_->AppendReport(line + L"\r\n");
    }
    return *reportForm_;
}

void Application::RestoreClicked() {
    RestoreFormParts parts;
    parts.folders = ListBackupFolders(ProgramBackupsFolder());
    parts.confirm = [](void* owner, const BackupFolderInfo& folder) {
        MessagePrompter prompts([owner] { return owner; });
        const Prompt question{L"Restoring puts back what Kestrine removed, which may include the hijacker. "
                              L"Restore the pass of " + folder.name + L"?",
                              settings::ApplicationTitle, PromptButtons::YesNo, PromptIcon::Exclamation};
        return prompts.Ask(question) == PromptAnswer::Yes;
    };
    parts.restore = [this](const BackupFolderInfo& folder, const std::vector<std::size_t>& chosen,
                           const RestoreProgress& progress) {
        const std::wstring& text = scanControl_->ReportText();
        const bool lineOpen = !text.empty() && text.back() != L'\n';
        RestoreRequest request;
        request.folder = folder.path;
        request.ownFolder = ProgramDataKestrineFolder();
        request.owners = ownFolders_.get();
        request.places = FileRestoreFolders{state_.WinDir, state_.SysDir, state_.SysWow64Dir};
        request.chosen = chosen;
        request.progress = progress;
        const std::vector<std::wstring> lines = RestoreIntoReport(request, lineOpen, *scanControl_);
        scanControl_->RestoreWritten();
        return lines;
    };
    ShowRestoreForm(reportForm_->Handle(), std::move(parts));
}

void Application::StartClicked() {
    GetSystemFolders(state_);
    GetTempFolder(state_);
    ReportForm().Show();
    startForm_->Hide();
}

void Application::UpdateClicked() {
    // One form and one updater for the run: a closed form gets a fresh window
    // on its next show, so a download still running never outlives its updater.
    if (!updateForm_) {
        updateForm_ = std::make_unique<Form4>(Form4::Actions{[this] { updater_->FormOpened(); },
                                                             [this] { updater_->CheckForUpdate(); },
                                                             [this] { updater_->DownloadUpdate(); }});
        Form4* form = updateForm_.get();
        updatePrompts_ = std::make_unique<MessagePrompter>([form] { return form->Handle(); });
        updater_ = std::make_unique<Updater>(UpdaterParts{
            list_, *updateForm_, *updatePrompts_, updateBaseUrl_, listPublicKey_, ReferenceListPath(),
            // The one place a downloaded list is taken into the program.
            [this] { LoadList(); }});
    }
    updateForm_->Show();
}

void Application::ExitClicked() { platform::EndProgramNow(0); }

void Application::ShowAboutForm(bool exitButtonVisible) {
    // A closed about form is unloaded: the next show creates it afresh.
    if (aboutForm_ && !aboutForm_->IsOpen()) aboutForm_.reset();
    if (!aboutForm_) {
        Form3::Actions actions;
        actions.exit = [] { platform::EndProgramNow(0); };
        actions.open = [this](const std::wstring& address) {
            platform::ShellRequest request;
            request.owner = aboutForm_ ? aboutForm_->Handle() : nullptr;
            request.file = address;
            request.folder = L"C:\\";
            request.show = platform::WindowShow::Normal;
            platform::ShellExecuteItem(request);  // nothing is reported when no program opens it
        };
        actions.credits = [this] {
            MessagePrompter prompts([this] { return aboutForm_ ? aboutForm_->Handle() : nullptr; });
            prompts.Ask(Prompt{CreditsText(), L"Credits", PromptButtons::Ok, PromptIcon::Information});
        };
        actions.closed = [this] { AboutFormClosed(); };
        aboutForm_ = std::make_unique<Form3>(std::move(actions));
    }
    aboutForm_->SetExitButtonVisible(exitButtonVisible);
    aboutForm_->Show();
}

void Application::AboutFormClosed() {
    // Once the report form has been left, the about form is the program's
    // only window: closing it ends the program rather than leave a process
    // with no window behind.
    if (reportFormLeft_) platform::EndProgramNow(0);
}

void Application::HideReportForm() {
    reportFormLeft_ = true;
    if (findingsForm_) findingsForm_->Close();
    if (reportForm_) reportForm_->Hide();
}

bool Application::ShowStreamScanForm() {
    // The load runs the whole scan and its passes. OK stays shown until
    // ContinueScan hides it, so it can be clicked during the walk: the running
    // scan then goes on alone, in the window it has.
    if (streamScanLoading_) return true;
    // Every scan gets a new window, with "None" in black and an empty bar.
    streamForm_ = std::make_unique<Form5>([this] {
        MessagePrompter prompts([this] { return streamForm_ ? streamForm_->Handle() : nullptr; });
        const StreamScanClose decision = StreamScanCloseRequested(state_, prompts);
        if (decision == StreamScanClose::EndProgram) platform::EndProgramNow(0);
        return decision == StreamScanClose::Close;
    });
    struct LoadingFlag {
        bool& flag;
        explicit LoadingFlag(bool& f) : flag(f) { flag = true; }
        ~LoadingFlag() { flag = false; }
    } loading(streamScanLoading_);
    RunStreamScanLoad(StreamScanLoadParts{state_, list_.Sizes, streams_, *folders_, *streamForm_,
                                          [this] { scanControl_->ContinueScan(); }});
    return true;
}

void Application::CloseStreamScanForm() {
    if (streamForm_) streamForm_->Close();
}

void Application::ShowFindings(const std::vector<FindingGroup>& groups) {
    if (!reportForm_) return;
    if (!findingsForm_)
        findingsForm_ = std::make_unique<FindingsForm>(
            [this](FindingSelection selection) { scanControl_->RemoveSelected(std::move(selection)); });
    findingsForm_->Show(reportForm_->Handle(), groups);
}

void Application::CloseFindings() {
    if (findingsForm_) findingsForm_->Close();
}

}  // namespace kestrine
