// Runs kestrine.exe from the demo folder without a person: answers the
// instruction message, waits for the start form and saves screenshots.
#include <cstdio>
#include <string>

#include "shell/control_ids.h"
#include "ui_driver.h"

namespace ui = kestrine::ui_driver;

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kestrine_demo_driver KESTRINE_EXE SCREENSHOT_FOLDER\n");
        return 2;
    }
    const std::wstring exe = argv[1];
    const std::wstring shots = argv[2];
    ui::Program program = ui::Program::Launch(exe);
    if (!program.started()) {
        std::fprintf(stderr, "demo: cannot start %ls\n", exe.c_str());
        return 1;
    }
    // The first program in a fresh prefix can take a while to show anything.
    const auto instructions = ui::WaitForMessageBox(program.pid(), L"Read: Important!", 90000);
    if (!instructions) {
        std::fprintf(stderr, "demo: no instruction message\n");
        return 1;
    }
    ui::Screenshot(shots, L"demo-1-instructions");
    ui::Answer(instructions, IDOK);
    HWND startForm = ui::WaitForWindow(program.pid(), L"Kestrine");
    if (!startForm) {
        std::fprintf(stderr, "demo: no start form (is reflist.dll beside kestrine.exe?)\n");
        return 1;
    }
    const std::wstring shot = ui::Screenshot(shots, L"demo-2-start-form");
    std::printf("demo: start form up; screenshot %ls\n", shot.c_str());
    ui::Click(startForm, kestrine::ids::kStartCommand3);
    program.WaitForExit(10000);
    return 0;
}
