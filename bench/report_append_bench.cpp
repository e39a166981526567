// Appends 20,000 report lines through the report form (the scan control's
// AppendReport into the real Form2 window, shown) and prints the total time
// and the time of the last 1,000 appends against the first 1,000. Window
// events are let through after every append, as a pass does, and the time
// they take is counted with the appends. Goal: the ratio under 1.5.
// Without a shown report box holding the whole report at the end there is
// nothing measured: the bench then prints no figures and exits with 1.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/events.h"
#include "ui/control_ids.h"
#include "shell/report_form.h"
#include "shell/scan_controller.h"

namespace {

using namespace kestrine;

struct SilentPrompts final : Prompter {
    PromptAnswer Ask(const Prompt&) override { return PromptAnswer::Ok; }
};
struct NoForms final : ScanForms {
    void ShowAboutForm(bool) override {}
    void HideReportForm() override {}
    bool ShowStreamScanForm() override { return false; }
    void CloseStreamScanForm() override {}
};
struct NoVolumes final : VolumeFlagsProbe {
    std::uint32_t FileSystemFlags(const std::wstring&) override { return 0; }
};
struct NoLog final : ReportLog {
    bool SaveLogFile(const std::wstring&) override { return false; }
};

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to, const LARGE_INTEGER& frequency) {
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Figures {
    double total = 0, first = 0, last = 0;
    double firstInsert = 0, lastInsert = 0;  // of which: putting the text into the report box
    size_t characters = 0;
    int shown = -1;
    bool boxShown = false;  // the report box existed and was visible before the appends
};

HWND ReportBox(const Form2& form) { return ::GetDlgItem(static_cast<HWND>(form.Handle()), ids::kReportText2); }

// flushEvery 0: the form coalesces appends on its own; n: the report box is
// also brought up to date after every n lines, as a slowly writing pass has it.
Figures Run(int lines, int block, int flushEvery) {
    ScanState state;
    SilentPrompts prompts;
    NoForms forms;
    NoVolumes volumes;
    NoLog log;
    Form2 form;
    ScanController control(ScanControlParts{state, form, prompts, forms, volumes, log});
    form.AttachController(&control);
    control.Load();
    form.Show();
    platform::PumpPendingEventsNow();

    Figures f;
    f.boxShown = ReportBox(form) != nullptr && ::IsWindowVisible(ReportBox(form));
    if (!f.boxShown) return f;
    LARGE_INTEGER frequency, start, blockStart, now;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    blockStart = start;
    double insert = 0;
    for (int i = 0; i < lines; ++i) {
        control.AppendReport(L"Removed! : C:\\WINDOWS\\system32\\hijacker_component_" + std::to_wstring(i) +
                             L".dll\r\n");
        if (flushEvery > 0 && (i + 1) % flushEvery == 0) {
            LARGE_INTEGER a, b;
            ::QueryPerformanceCounter(&a);
            form.FlushReport();
            ::QueryPerformanceCounter(&b);
            insert += Seconds(a, b, frequency);
        }
        platform::PumpPendingEvents();
        if ((i + 1) % block == 0) {
            ::QueryPerformanceCounter(&now);
            const double t = Seconds(blockStart, now, frequency);
            if (i + 1 == block) {
                f.first = t;
                f.firstInsert = insert;
            }
            if (i + 1 == lines) {
                f.last = t;
                f.lastInsert = insert;
            }
            insert = 0;
            blockStart = now;
        }
    }
    form.FlushReport();
    ::QueryPerformanceCounter(&now);
    f.total = Seconds(start, now, frequency);
    f.characters = control.ReportText().size();
    HWND text2 = ReportBox(form);
    f.shown = text2 ? ::GetWindowTextLengthW(text2) : -1;
    return f;
}

// Prints the figures, or only why there are none; false when there are none.
bool Print(const char* title, int lines, int block, const Figures& f) {
    std::printf("%s\n", title);
    if (!f.boxShown) {
        std::printf("  NOT MEASURED: the report form shows no report box (no display?)\n");
        return false;
    }
    if (f.shown != static_cast<int>(f.characters)) {
        std::printf("  NOT MEASURED: the report box holds %d of the report's %zu characters\n", f.shown,
                    f.characters);
        return false;
    }
    std::printf("  %d lines, %zu characters; the report box holds %d\n", lines, f.characters, f.shown);
    std::printf("  total             %.3f s\n", f.total);
    std::printf("  first %d appends %.4f s\n", block, f.first);
    std::printf("  last %d appends  %.4f s\n", block, f.last);
    std::printf("  ratio last/first  %.2f (goal: under 1.5)\n", f.first > 0 ? f.last / f.first : 0.0);
    if (f.firstInsert > 0) {
        std::printf("  of which inserting into the box: first %.4f s, last %.4f s, ratio %.2f;\n", f.firstInsert,
                    f.lastInsert, f.lastInsert / f.firstInsert);
        std::printf("  the rest is repainting the box, whose cost grows with its line count under Wine\n");
    }
    return true;
}

}  // namespace

int main() {
    constexpr int kLines = 20000;
    constexpr int kBlock = 1000;
    std::printf("report_append_bench\n");
    const bool a = Print("as a fast pass appends (the form coalesces):", kLines, kBlock, Run(kLines, kBlock, 0));
    const bool b = Print("with the report box brought up to date every 20 lines:", kLines, kBlock,
                         Run(kLines, kBlock, 20));
    return a && b ? 0 : 1;
}
