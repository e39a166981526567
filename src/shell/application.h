#pragma once
// One run of the program: the state, the forms and start-up.
#include <memory>

#include "shell/report_form_model.h"
#include "shell/scan_state.h"

namespace kestrine {

class Form1;
class Form2;

class Application {
public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Start-up: instruction message, reference list, start form; then the
    // window loop until the program ends. Returns the exit code.
    int Run();

private:
    void StartClicked();
    void UpdateClicked();
    void ExitClicked();
    Form2& ReportForm();  // created on first use

    ScanState state_;
    ReportFormModel reportModel_;
    std::unique_ptr<Form1> startForm_;
    std::unique_ptr<Form2> reportForm_;
};

}  // namespace kestrine
