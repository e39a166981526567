#include "shell/report_form.h"

#include <windows.h>
#include <commctrl.h>

#include "ui/control_ids.h"
#include "shell/scan_controller.h"
#include "ui/window_kit.h"

namespace kestrine {

namespace {
constexpr UINT_PTR kFlushTimer = 1;
// Appended text reaches the report box at most this long after it was
// appended, so the box is brought up to date at most 4 times a second. Each
// insertion redraws the box and its scroll bars, which costs a fixed 15 to
// 40 ms under Wine; coalescing keeps a long pass from paying it for every
// line. Before a message box and at the end of a pass it is brought up to
// date at once.
constexpr ULONGLONG kFlushIntervalMs = 250;

constexpr int kMargin = 10;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 28;
}  // namespace

struct Form2::Window {
    HWND hwnd = nullptr;
    HWND label1 = nullptr, picScanned = nullptr, picDo = nullptr, text2 = nullptr, progress = nullptr;
    HWND command1 = nullptr, command2 = nullptr, command3 = nullptr, command4 = nullptr;
    ScanController* controller = nullptr;
    std::function<bool()> restoreAvailable;
    std::function<void()> restoreChosen;
    std::function<void()> openLogsChosen;
    ui::Font font{false};
    ui::Font reportFont{false};
    std::wstring pending;
    ULONGLONG lastFlush = 0;
    bool timerArmed = false;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = ui::FormFromWindow<Window>(hwnd, message, lParam);
        if (self == nullptr) return ::DefWindowProcW(hwnd, message, wParam, lParam);
        switch (message) {
            case WM_CREATE:
                self->hwnd = hwnd;
                self->AddControls();
                return 0;
            case WM_SIZE:
                self->Layout(LOWORD(lParam), HIWORD(lParam));
                return 0;
            case WM_GETMINMAXINFO: {
                auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
                info->ptMinTrackSize.x = ui::ScaleFor(hwnd, 420);
                info->ptMinTrackSize.y = ui::ScaleFor(hwnd, 320);
                return 0;
            }
            case WM_COMMAND:
                // Buttons (BN_CLICKED is 0) and menu items (0) alike.
                if (HIWORD(wParam) == 0) ui::Guarded([&] { self->Command(LOWORD(wParam)); });
                return 0;
            case WM_INITMENUPOPUP:
                // A pass that runs lets the menu open, but nothing may be put back under it.
                ::EnableMenuItem(reinterpret_cast<HMENU>(wParam), ids::kReportMenuRestore,
                                 MF_BYCOMMAND | (self->RestoreAvailable() ? MF_ENABLED : MF_GRAYED));
                ::EnableMenuItem(reinterpret_cast<HMENU>(wParam), ids::kReportMenuCheck,
                                 MF_BYCOMMAND | (self->CheckAvailable() ? MF_ENABLED : MF_GRAYED));
                return 0;
            case WM_TIMER:
                if (wParam == kFlushTimer) ui::Guarded([&] { self->Flush(); });
                return 0;
            case WM_CTLCOLORSTATIC:
                // The read-only report box stays white, like the box the instructions speak of.
                if (reinterpret_cast<HWND>(lParam) == self->text2) {
                    HDC dc = reinterpret_cast<HDC>(wParam);
                    ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
                    ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
                    return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
                }
                break;
            case WM_CLOSE:
                // The close box: the controller hides the form; the window is never destroyed
                // while the program runs, so a pass that goes on writes into it.
                ui::Guarded([&] {
                    if (self->controller) self->controller->FormClosing();
                });
                return 0;
        }
        LRESULT result = 0;
        if (ui::HandleDpiChange(hwnd, message, wParam, lParam, {&self->font, &self->reportFont}, result)) return result;
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }

    void AddControls() {
        const HFONT f = font.get();
        label1 = ui::AddLabel(hwnd, ids::kReportLabel1, scan_texts::kInstructions, 0, 0, 10, 10, f);
        const DWORD statusStyle = SS_LEFTNOWORDWRAP | SS_SUNKEN | SS_CENTERIMAGE | SS_NOPREFIX;
        picScanned = ui::AddLabel(hwnd, ids::kReportPicScanned, L"", 0, 0, 10, 10, f, statusStyle);
        picDo = ui::AddLabel(hwnd, ids::kReportPicDo, L"", 0, 0, 10, 10, f, statusStyle);
        text2 = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                                      ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL,
                                  0, 0, 10, 10, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids::kReportText2)),
                                  ::GetModuleHandleW(nullptr), nullptr);
        if (text2) {
            ::SendMessageW(text2, WM_SETFONT, reinterpret_cast<WPARAM>(reportFont.get()), FALSE);
            // The default limit (30,000 characters) would cut long reports.
            ::SendMessageW(text2, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
        }
        progress = ::CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, hwnd,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids::kReportProgressBar1)),
                                     ::GetModuleHandleW(nullptr), nullptr);
        if (progress) ::SendMessageW(progress, PBM_SETRANGE32, 0, 100);
        command1 = ui::AddButton(hwnd, ids::kReportCommand1, L"&OK", 0, 0, 10, 10, f);
        command3 = ui::AddButton(hwnd, ids::kReportCommand3, L"&Abort Scan", 0, 0, 10, 10, f);
        command4 = ui::AddButton(hwnd, ids::kReportCommand4, L"&Save Log...", 0, 0, 10, 10, f);
        command2 = ui::AddButton(hwnd, ids::kReportCommand2, L"E&xit", 0, 0, 10, 10, f);
        // OK and Abort Scan share one place. When both are shown (a declined
        // rescan) OK lies on top, so a new scan can always be started.
        for (HWND b : {command1, command3}) {
            if (b) ::SetWindowLongPtrW(b, GWL_STYLE, ::GetWindowLongPtrW(b, GWL_STYLE) | WS_CLIPSIBLINGS);
        }
        if (command1) ::SetWindowPos(command1, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // The initial states, before the controller's load confirms them.
        if (command3) ::ShowWindow(command3, SW_HIDE);
        if (command4) ::EnableWindow(command4, FALSE);

        HMENU file = ::CreatePopupMenu();
        ::AppendMenuW(file, MF_STRING, ids::kReportMenuAbout, L"&About");
        ::AppendMenuW(file, MF_STRING, ids::kReportMenuCheck, L"Check Without Removing");
        ::AppendMenuW(file, MF_STRING, ids::kReportMenuRestore, L"Restore Backups...");
        ::AppendMenuW(file, MF_STRING, ids::kReportMenuOpenLogs, L"Open Logs Folder");
        ::AppendMenuW(file, MF_STRING, ids::kReportMenuExit, L"E&xit");
        HMENU bar = ::CreateMenu();
        ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
        ::SetMenu(hwnd, bar);
    }

    void Layout(int width, int height) {
        const auto scale = [this](int pixels) { return ui::ScaleFor(hwnd, pixels); };
        const int m = scale(kMargin);
        const int inner = width - 2 * m > 0 ? width - 2 * m : 0;
        const int bw = scale(kButtonWidth);
        const int bh = scale(kButtonHeight);
        const int line = scale(20);
        int y = scale(6);
        Place(label1, m, y, inner, scale(34));
        y += scale(38);
        Place(picScanned, m, y, inner, line);
        y += line + scale(4);
        Place(picDo, m, y, inner, line);
        y += line + scale(6);
        const int buttonsTop = height - m - bh;
        const int progressTop = buttonsTop - scale(8) - scale(16);
        const int textHeight = progressTop - scale(6) - y;
        Place(text2, m, y, inner, textHeight > line ? textHeight : line);
        Place(progress, m, progressTop, inner, scale(16));
        Place(command1, m, buttonsTop, bw, bh);
        Place(command3, m, buttonsTop, bw, bh);  // in the same place as OK
        Place(command4, m + bw + scale(12), buttonsTop, bw, bh);
        Place(command2, width - m - bw, buttonsTop, bw, bh);
        // What was drawn where the controls were goes, and each draws itself again.
        if (hwnd) ::InvalidateRect(hwnd, nullptr, TRUE);
    }

    static void Place(HWND control, int x, int y, int w, int h) {
        if (control == nullptr) return;
        ::MoveWindow(control, x, y, w > 0 ? w : 0, h > 0 ? h : 0, TRUE);
        ::InvalidateRect(control, nullptr, TRUE);
    }

    bool RestoreAvailable() const { return restoreAvailable && restoreChosen && restoreAvailable(); }
    // Not while a pass runs: OK is shown only between passes.
    bool CheckAvailable() const { return controller != nullptr && controller->Buttons().okVisible; }

    void Command(int id) {
        if (id == ids::kReportMenuOpenLogs) {
            if (openLogsChosen) openLogsChosen();
            return;
        }
        if (id == ids::kReportMenuRestore) {
            if (RestoreAvailable()) restoreChosen();
            return;
        }
        if (controller == nullptr) return;
        switch (id) {
            case IDCANCEL:  // Esc
            case ids::kReportCommand2: controller->ExitClicked(); break;
            case ids::kReportCommand1: controller->OkClicked(); break;
            case ids::kReportCommand3: controller->AbortScanClicked(); break;
            case ids::kReportCommand4: controller->SaveLogClicked(); break;
            case ids::kReportMenuExit: controller->ExitClicked(); break;
            case ids::kReportMenuAbout: controller->AboutMenuClicked(); break;
            case ids::kReportMenuCheck: controller->CheckClicked(); break;
        }
    }

    HWND ButtonWindow(ReportButton button) const {
        switch (button) {
            case ReportButton::Ok: return command1;
            case ReportButton::AbortScan: return command3;
            case ReportButton::SaveLog: return command4;
            case ReportButton::Exit: return command2;
        }
        return nullptr;
    }

    void Append(std::wstring_view text) {
        pending.append(text);
        if (::GetTickCount64() - lastFlush >= kFlushIntervalMs) {
            Flush();
        } else if (!timerArmed && hwnd) {
            timerArmed = ::SetTimer(hwnd, kFlushTimer, static_cast<UINT>(kFlushIntervalMs), nullptr) != 0;
            if (!timerArmed) Flush();  // no timer to be had: show it now
        }
    }

    void Flush() {
        if (timerArmed) {
            ::KillTimer(hwnd, kFlushTimer);
            timerArmed = false;
        }
        lastFlush = ::GetTickCount64();
        if (pending.empty() || text2 == nullptr) return;
        // A selection the user is making to copy survives the append; otherwise
        // the caret goes to the end, so the newest lines stay in view.
        DWORD selStart = 0, selEnd = 0;
        ::SendMessageW(text2, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
        const int length = ::GetWindowTextLengthW(text2);
        ::SendMessageW(text2, EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
        ::SendMessageW(text2, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(pending.c_str()));
        if (selStart != selEnd) ::SendMessageW(text2, EM_SETSEL, selStart, selEnd);
        pending.clear();
        lastFlush = ::GetTickCount64();
    }
};

Form2::Form2() : window_(std::make_unique<Window>()) {
    const wchar_t* cls = ui::RegisterFormClass(L"KestrineForm2", &Window::Proc);
    ui::CreateForm(cls, L"Kestrine Report", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 620, 470, window_.get());
}

Form2::~Form2() {
    if (window_->hwnd) ::DestroyWindow(window_->hwnd);
}

void Form2::AttachController(ScanController* controller) { window_->controller = controller; }

void Form2::SetOpenLogsAction(std::function<void()> chosen) { window_->openLogsChosen = std::move(chosen); }

void Form2::SetRestoreAction(std::function<bool()> available, std::function<void()> chosen) {
    window_->restoreAvailable = std::move(available);
    window_->restoreChosen = std::move(chosen);
}

void Form2::Show() {
    if (!window_->hwnd) return;
    FlushReport();
    ::ShowWindow(window_->hwnd, SW_SHOWNORMAL);
    ::SetForegroundWindow(window_->hwnd);
    if (window_->command1 && ::IsWindowVisible(window_->command1)) ::SetFocus(window_->command1);
}

void Form2::Hide() {
    if (window_->hwnd) ::ShowWindow(window_->hwnd, SW_HIDE);
}

void* Form2::Handle() const { return window_->hwnd; }

void Form2::FlushReport() { window_->Flush(); }

void Form2::SetButtonVisible(ReportButton button, bool visible) {
    if (HWND b = window_->ButtonWindow(button)) ::ShowWindow(b, visible ? SW_SHOWNA : SW_HIDE);
}

void Form2::SetButtonEnabled(ReportButton button, bool enabled) {
    if (HWND b = window_->ButtonWindow(button)) ::EnableWindow(b, enabled ? TRUE : FALSE);
}

void Form2::AppendReportText(std::wstring_view text) { window_->Append(text); }

void Form2::SetScannedLine(const std::wstring& line) {
    if (window_->picScanned) ::SetWindowTextW(window_->picScanned, line.c_str());
}

void Form2::SetDoingLine(const std::wstring& line) {
    if (window_->picDo) ::SetWindowTextW(window_->picDo, line.c_str());
}

void Form2::SetProgress(int percent) {
    if (window_->progress) ::SendMessageW(window_->progress, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
}

}  // namespace kestrine
