#pragma once
// One run of the program: the state, the forms and start-up.
#include <memory>

#include "core/policies.h"
#include <string>

#include "core/reference_list.h"
#include "core/scan_state.h"
#include "shell/scan_forms.h"

namespace kestrine {

class Form1;
class Form2;
class Form3;
class Form4;
class Updater;
class ScanController;
class CleaningPass;
class BackupSession;
class LivePassSystem;
class LogFile;
class KeptReports;
class MessagePrompter;
class Form5;
class NamedStreamSystem;
class SystemFolderLister;

class Application final : public ScanForms {
public:
    // streams: the machine's named streams (a fixture in the stream test build);
    // updateBaseUrl: the update server the update form asks; listPublicKey:
    // the key a downloaded list must be signed with.
    // policies: what Group Policy set (the kept reports' count, the lines of values ignored).
    Application(NamedStreamSystem& streams, std::string updateBaseUrl, std::string listPublicKey,
                Policies policies = Policies());
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Start-up: instruction message, reference list, start form; then the
    // window loop until the program ends. Returns the exit code.
    int Run();

    // ScanForms
    void ShowAboutForm(bool exitButtonVisible) override;
    void HideReportForm() override;
    bool ShowStreamScanForm() override;
    void CloseStreamScanForm() override;

private:
    void StartClicked();
    void UpdateClicked();
    void ExitClicked();
    void AboutFormClosed();
    void RestoreClicked();  // File > Restore Backups... of the report form
    Form2& ReportForm();  // created, with its scan control, on first use
    // Loads reflist.dll beside the program into list_ (at start-up and after a download).
    void LoadList();

    ScanState state_;
    ReferenceList list_;
    std::unique_ptr<Form1> startForm_;
    std::unique_ptr<Form2> reportForm_;
    std::unique_ptr<Form3> aboutForm_;
    std::string updateBaseUrl_;
    std::string listPublicKey_;
    Policies policies_;
    std::unique_ptr<Form4> updateForm_;
    std::unique_ptr<MessagePrompter> updatePrompts_;
    std::unique_ptr<Updater> updater_;
    std::unique_ptr<MessagePrompter> reportPrompts_;
    NamedStreamSystem& streams_;
    std::unique_ptr<SystemFolderLister> folders_;
    std::unique_ptr<Form5> streamForm_;
    bool streamScanLoading_ = false;
    std::unique_ptr<LogFile> logFile_;
    std::unique_ptr<KeptReports> keptReports_;
    std::unique_ptr<ScanController> scanControl_;
    std::unique_ptr<BackupSession> backups_;
    std::unique_ptr<LivePassSystem> passSystem_;
    std::unique_ptr<CleaningPass> pass_;
    bool reportFormLeft_ = false;
};

}  // namespace kestrine
