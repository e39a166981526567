// Runs kestrine.exe from the demo folder without a person: the instruction
// message, the start form, a scan with its second pass, Save Log..., and the
// way out through the about form, with a screenshot of each window and box.
#include <cstdio>
#include <string>

#include "ui/control_ids.h"
#include "ui_driver.h"

namespace ui = kestrine::ui_driver;
namespace ids = kestrine::ids;

namespace {

int Fail(const char* what) {
    std::fprintf(stderr, "demo: %s\n", what);
    return 1;
}

// A pass that ended the shell starts it again as it ends, which under Wine
// opens its file window over the program's own. It is closed as soon as it
// shows, so that the pictures show the program.
void CloseShellWindow(DWORD pid, const char* pass) {
    // Started before the pass's last box, or not at all.
    if (ui::CountProcesses(L"explorer.exe", pid) == 0) return;
    HWND window = ui::WaitForChildWindow(pid, L"explorer.exe", L"ExplorerWClass", 20000);
    if (!window) {
        std::printf("demo: no file window of the shell after %s\n", pass);
        return;
    }
    ui::Close(window);
    if (!ui::WaitForWindowGone(window)) std::printf("demo: the shell's file window after %s stays open\n", pass);
}

// afterPass names the pass whose end the box shows; its shell window is closed first.
bool Answer(DWORD pid, const wchar_t* title, int button, const std::wstring& shots, const wchar_t* shot,
            const char* afterPass = nullptr) {
    // A planted machine keeps the first pass busy for a while.
    const auto box = ui::WaitForMessageBox(pid, title, 180000);
    if (!box) return false;
    std::printf("demo: \"%ls\" says: %ls\n", title, box.text.c_str());
    if (afterPass) CloseShellWindow(pid, afterPass);
    ui::Screenshot(shots, shot);
    return ui::Answer(box, button);
}

bool WaitForShown(HWND window, int id) {
    for (int i = 0; i < 600; ++i) {
        if (ui::ControlShown(window, id)) return true;
        ::Sleep(100);
    }
    return false;
}

// Scrolls the report box back to scan 1's removals (the line before the
// first removed file at the top) and takes a picture of the report form alone.
std::wstring ShowFirstRemovals(HWND report, const std::wstring& shots) {
    HWND box = ui::Control(report, ids::kReportText2);
    const std::wstring text = ui::Text(box);
    const auto first = text.find(L"\r\nRemoved! : ");
    if (!box || first == std::wstring::npos) return {};
    long line = 0;
    for (std::size_t at = text.find(L'\n'); at != std::wstring::npos && at < first; at = text.find(L'\n', at + 1))
        ++line;
    ::SendMessageW(box, WM_VSCROLL, SB_TOP, 0);
    ::SendMessageW(box, EM_LINESCROLL, 0, line);
    return ui::WindowScreenshot(shots, L"demo-report", report);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kestrine_demo_driver KESTRINE_EXE SCREENSHOT_FOLDER\n");
        return 2;
    }
    const std::wstring exe = argv[1];
    const std::wstring shots = argv[2];
    ui::Program program = ui::Program::Launch(exe);
    if (!program.started()) return Fail("cannot start kestrine.exe");
    const DWORD pid = program.pid();

    // The first program in a fresh prefix can take a while to show anything.
    const auto instructions = ui::WaitForMessageBox(pid, L"Read: Important!", 90000);
    if (!instructions) return Fail("no instruction message");
    ui::Screenshot(shots, L"demo-1-instructions");
    ui::Answer(instructions, IDOK);

    HWND startForm = ui::WaitForWindow(pid, L"Kestrine");
    if (!startForm) return Fail("no start form (is reflist.dll beside kestrine.exe?)");
    ui::Screenshot(shots, L"demo-2-start-form");
    ui::Click(startForm, ids::kStartCommand1);

    HWND report = ui::WaitForWindow(pid, L"Kestrine Report");
    if (!report) return Fail("no report form after Start");
    ui::Screenshot(shots, L"demo-3-report-form");
    ui::Click(report, ids::kReportCommand1);
    if (!Answer(pid, L"Kestrine", IDYES, shots, L"demo-4-shell-question")) return Fail("no shell question");
    if (!Answer(pid, L"Notification", IDOK, shots, L"demo-5-notification", "scan 1"))
        return Fail("no notification after scan 1");
    if (!Answer(pid, L"Scan Again?", IDYES, shots, L"demo-6-rescan-question")) return Fail("no rescan question");
    if (!WaitForShown(report, ids::kReportCommand1)) return Fail("scan 2 did not end");
    CloseShellWindow(pid, "scan 2");
    ::Sleep(300);  // the report box catches up with the last lines
    const std::wstring shot = ui::Screenshot(shots, L"demo-7-report-after-two-scans");
    const std::wstring removals = ShowFirstRemovals(report, shots);

    ui::Click(report, ids::kReportCommand4);
    if (!Answer(pid, L"Kestrine", IDOK, shots, L"demo-8-log-saved")) return Fail("no message after Save Log...");
    ui::Click(report, ids::kReportCommand2);
    HWND about = ui::WaitForWindow(pid, L"About the Kestrine");
    if (!about) return Fail("no about form after Exit");
    ui::Screenshot(shots, L"demo-9-about-form");
    ui::Click(about, ids::kAboutCommand1);
    if (!program.WaitForExit(10000)) return Fail("the about form's Exit did not end the program");
    std::printf("demo: done; last report screenshot %ls\n", shot.c_str());
    if (!removals.empty()) std::printf("demo: the report form at scan 1's removals: %ls\n", removals.c_str());
    return 0;
}
