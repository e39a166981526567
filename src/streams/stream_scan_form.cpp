/*
 * Draws the stream scan's window and turns the scan's calls into changes of its controls. The
 * Window struct holds the handles, colour and progress numbers, and its Proc answers the system's
 * messages. The scan runs on the same thread as the window, so messages are handled when
 * LetEventsRun pumps them, and a close can therefore arrive in the middle of a walk. WM_DESTROY
 * clears the handles, and the methods test them before use, so calls made after the window has
 * gone change only the stored values.
 */
#include "streams/stream_scan_form.h"

#include <windows.h>
#include <commctrl.h>

#include "platform/clock.h"
#include "platform/events.h"
#include "ui/control_ids.h"
#include "ui/window_kit.h"

namespace kestrine {

namespace {
constexpr int kClientWidth = 520;
constexpr int kClientHeight = 96;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
}  // namespace

// Kept behind a unique_ptr, so its address stays the same for as long as the form lives; Proc
// works on it through that pointer.
struct Form5::Window {
    std::function<bool()> closeRequested;
    HWND hwnd = nullptr;
    HWND label3 = nullptr, picScanning = nullptr, progress = nullptr;
    ui::Font font{false};
    ui::Font bold{true};
    COLORREF label3Colour = kBlack;
    int progressValue = 0;
    int progressMaximum = 100;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = ui::FormFromWindow<Window>(hwnd, message, lParam);
        // Some messages can arrive before the window is tied to its object; these get the default
        // handling.
        if (self == nullptr) return ::DefWindowProcW(hwnd, message, wParam, lParam);
        switch (message) {
            case WM_CREATE:
                // The handle is stored here because AddControls needs it while the window is still
                // being created.
                self->hwnd = hwnd;
                self->AddControls();
                return 0;
            case WM_CTLCOLORSTATIC:
                // For this message lParam is the control and wParam its drawing context. Only
                // label3 gets its own colour; the other labels fall through to the default.
                if (reinterpret_cast<HWND>(lParam) == self->label3) {
                    HDC dc = reinterpret_cast<HDC>(wParam);
                    ::SetBkMode(dc, TRANSPARENT);
                    ::SetTextColor(dc, self->label3Colour);
                    // The system paints the label's background with the returned brush; a system
                    // colour brush must not be deleted.
                    return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
                }
                break;
            case WM_CLOSE: {
                // Starts as false, so the window stays open unless the question is answered with
                // true. With no closeRequested set, it closes at once.
                bool close = false;
                ui::Guarded([&] { close = !self->closeRequested || self->closeRequested(); });
                if (close) ::DestroyWindow(hwnd);
                return 0;
            }
            case WM_DESTROY:
                self->hwnd = nullptr;
                // The child controls are destroyed along with their parent, so their handles end
                // here too.
                self->label3 = self->picScanning = self->progress = nullptr;
                return 0;
        }
        LRESULT result = 0;
        if (ui::HandleDpiChange(hwnd, message, wParam, lParam, {&self->font, &self->bold}, result)) return result;
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }

    // The path and stream labels use SS_NOPREFIX so that an ampersand in a name is shown as it is,
    // and SS_PATHELLIPSIS shortens a long path to fit.
    void AddControls() {
        const HFONT normal = font.get();
        const HFONT strong = bold.get();
        ui::AddLabel(hwnd, ids::kStreamLabel2, L"Last bad data stream found :", 10, 10, 170, 18, normal);
        label3 = ui::AddLabel(hwnd, ids::kStreamLabel3, L"None", 185, 10, 325, 18, strong,
                              SS_NOPREFIX | SS_LEFTNOWORDWRAP);
        ui::AddLabel(hwnd, ids::kStreamLabel1, L"Currently Scanning File :", 10, 36, 170, 18, normal);
        picScanning = ui::AddLabel(hwnd, ids::kStreamPicScanning, L"", 185, 34, 325, 22, strong,
                                   SS_NOPREFIX | SS_LEFTNOWORDWRAP | SS_SUNKEN | SS_CENTERIMAGE | SS_PATHELLIPSIS);
        // For a child window the menu argument carries the control's id.
        progress = ::CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, ui::Scale(10), ui::Scale(66),
                                     ui::Scale(500), ui::Scale(18), hwnd,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids::kStreamProgressBar1)),
                                     ::GetModuleHandleW(nullptr), nullptr);
        if (progress) ::SendMessageW(progress, PBM_SETRANGE32, 0, progressMaximum);
    }
};

Form5::Form5(std::function<bool()> closeRequested) : window_(std::make_unique<Window>()) {
    // Set before the window is created, so that Proc finds it in place from the first message on.
    window_->closeRequested = std::move(closeRequested);
    const wchar_t* cls = ui::RegisterFormClass(L"KestrineForm5", &Window::Proc);
    ui::CreateForm(cls, kStreamScanCaption, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, kClientWidth, kClientHeight,
                   window_.get());
}

// The window must go while window_ still exists, because DestroyWindow calls Proc before it
// returns.
Form5::~Form5() { Close(); }

// DestroyWindow sends no WM_CLOSE, so closeRequested is not asked. A second call finds hwnd
// cleared and does nothing.
void Form5::Close() {
    if (window_->hwnd) ::DestroyWindow(window_->hwnd);
}

void* Form5::Handle() const { return window_->hwnd; }

void Form5::ShowScanning(const std::wstring& path) {
    if (window_->picScanning) ::SetWindowTextW(window_->picScanning, path.c_str());
}

void Form5::ShowLastFound(const std::wstring& bareName) {
    // The colour is changed first, since the repaint reads it in WM_CTLCOLORSTATIC.
    window_->label3Colour = kRed;
    if (window_->label3) {
        ::SetWindowTextW(window_->label3, bareName.c_str());
        ::InvalidateRect(window_->label3, nullptr, TRUE);
    }
}

void Form5::StepProgress() {
    // A bar that is full stays full.
    if (window_->progressValue >= window_->progressMaximum) return;
    // The count is kept here and the bar is only told of it.
    ++window_->progressValue;
    if (window_->progress) ::SendMessageW(window_->progress, PBM_SETPOS, static_cast<WPARAM>(window_->progressValue), 0);
}

void Form5::LetEventsRun() { platform::PumpPendingEvents(); }

void Form5::Pause(std::uint32_t milliseconds) { platform::SleepMilliseconds(milliseconds); }

void Form5::SetLastFoundBlack() {
    window_->label3Colour = kBlack;
    if (window_->label3) ::InvalidateRect(window_->label3, nullptr, TRUE);
}

// Painted at once by UpdateWindow, as the caller goes on working without returning to a message
// loop.
void Form5::ShowModeless() {
    if (!window_->hwnd) return;
    ::ShowWindow(window_->hwnd, SW_SHOWNORMAL);
    ::SetForegroundWindow(window_->hwnd);
    ::UpdateWindow(window_->hwnd);
}

void Form5::SetProgressMaximum(int maximum) {
    // A maximum of 0 or less becomes 1, so the range is never empty. The count starts again at 0
    // with every new maximum.
    window_->progressMaximum = maximum > 0 ? maximum : 1;
    window_->progressValue = 0;
    if (window_->progress) {
        ::SendMessageW(window_->progress, PBM_SETRANGE32, 0, window_->progressMaximum);
        ::SendMessageW(window_->progress, PBM_SETPOS, 0, 0);
    }
}

}  // namespace kestrine
