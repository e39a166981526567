/*
 * Starts the program and moves it from the start form to the report form. Run shows the
 * instructions, loads the reference lists into the report model, then shows the start form and
 * enters the message loop. The forms call back through lambdas holding this object, so it must
 * outlive them.
 */
#include "shell/application.h"

#include "platform/events.h"
#include "platform/message_box.h"
#include "platform/program.h"
#include "reflist/reference_list_loader.h"
#include "shell/report_form.h"
#include "shell/start_form.h"
#include "shell/system_folders.h"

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

// Defined here, where Form1 and Form2 are complete types; the header only declares them, and
// unique_ptr needs the full type to delete one.
Application::Application() = default;
Application::~Application() = default;

int Application::Run() {
    state_.ScanStarted = false;
    platform::ShowMessage(nullptr, kInstructionText, kInstructionTitle, platform::MessageButtons::Ok,
                          platform::MessageIcon::None);
    // The lists live in the report form, so loading them creates it (hidden).
    ReportForm();
    LoadReferenceList(reportModel_.List2, reportModel_.List1, state_.ReferenceVersion);
    startForm_ = std::make_unique<Form1>(Form1::Actions{[this] { StartClicked(); }, [this] { UpdateClicked(); },
                                                        [this] { ExitClicked(); }});
    startForm_->Show();
    return platform::RunMessageLoop();
}

Form2& Application::ReportForm() {
    // Later calls return the same form, so StartClicked shows the one Run created.
    if (!reportForm_) {
        reportForm_ = std::make_unique<Form2>(Form2::Actions{[] { platform::EndProgramNow(0); }});
    }
    return *reportForm_;
}

void Application::StartClicked() {
    // The folders are put into state_ before the report form appears. The start form is only
    // hidden, since its own button callback is still running.
    GetSystemFolders(state_);
    GetTempFolder(state_);
    ReportForm().Show();
    startForm_->Hide();
}

void Application::UpdateClicked() {
    // The update form is not there yet: the button does nothing.
}

void Application::ExitClicked() { platform::EndProgramNow(0); }

}  // namespace kestrine
