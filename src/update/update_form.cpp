/*
 * Runs the update form's native window and passes traffic both ways: clicks go out through the
 * Actions callbacks, texts and button states come in through the setters. The window procedure
 * finds its Window object from the pointer handed to CreateForm. That object outlives the native
 * window, and its hwnd, set in WM_CREATE and cleared in WM_DESTROY, tells whether a window exists.
 * The setters do nothing while it is null.
 */
#include "update/update_form.h"

#include <windows.h>

#include "ui/control_ids.h"
#include "ui/window_kit.h"

namespace kestrine {

namespace {
// Fits the layout in AddControls: the lines end at 12 + 348 = 360, leaving a 12 margin, and the
// buttons end at 150 + 30 = 180.
constexpr int kClientWidth = 372;
constexpr int kClientHeight = 194;
}  // namespace

struct Form4::Window {
    Form4::Actions actions;
    HWND hwnd = nullptr;
    ui::Font font{false};
    ui::Font heading{true, 12};

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = ui::FormFromWindow<Window>(hwnd, message, lParam);
        // Messages sent before WM_NCCREATE has stored the pointer, such as WM_GETMINMAXINFO, find
        // no object yet and get the default handling.
        if (self == nullptr) return ::DefWindowProcW(hwnd, message, wParam, lParam);
        switch (message) {
            case WM_CREATE:
                // Set here, not from CreateForm's result, because AddControls needs the parent
                // handle before creation has returned.
                self->hwnd = hwnd;
                self->AddControls();
                return 0;
            case WM_COMMAND:
                if (HIWORD(wParam) == BN_CLICKED) self->Clicked(LOWORD(wParam));
                return 0;
            case WM_CLOSE:
                ::DestroyWindow(hwnd);
                return 0;
            case WM_DESTROY:
                // From here on the setters are no-ops and the next Show makes a new window.
                if (self->hwnd == hwnd) self->hwnd = nullptr;
                return 0;
        }
        LRESULT result = 0;
        if (ui::HandleDpiChange(hwnd, message, wParam, lParam, {&self->font, &self->heading}, result)) return result;
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }

    void AddControls() {
        const HFONT f = font.get();
        ui::AddLabel(hwnd, ids::kUpdateLabel4, L"Kestrine 3.0 updater.", 56, 16, 300, 22, heading.get());
        if (HWND image = ui::AddLabel(hwnd, ids::kUpdateImage1, L"", 12, 10, 32, 32, nullptr, SS_ICON)) {
            if (HICON icon = ui::ProgramIcon(32)) ::SendMessageW(image, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        }
        ui::AddLabel(hwnd, ids::kUpdateLine1, L"", 12, 50, 348, 2, nullptr, SS_ETCHEDHORZ);
        // The row of dots is longer than the label; without word wrap it is cut off at 12 + 290 =
        // 302, just before the number at 306.
        ui::AddLabel(hwnd, ids::kUpdateLabel1, L"Current reference list number...........................", 12, 62,
                     290, 18, f, SS_NOPREFIX | SS_LEFTNOWORDWRAP);
        ui::AddLabel(hwnd, ids::kUpdateLblCurVersion, L"0", 306, 62, 54, 18, f, SS_NOPREFIX);
        ui::AddLabel(hwnd, ids::kUpdateLabel2, L"Available number.............................................", 12,
                     84, 290, 18, f, SS_NOPREFIX | SS_LEFTNOWORDWRAP);
        ui::AddLabel(hwnd, ids::kUpdateLblNewVersion, L"?", 306, 84, 54, 18, f, SS_NOPREFIX);
        ui::AddLabel(hwnd, ids::kUpdateLabel3, L"Status", 12, 110, 60, 18, f);
        ui::AddLabel(hwnd, ids::kUpdateLblStatus, L"Idle", 76, 110, 284, 18, f, SS_NOPREFIX);
        ui::AddLabel(hwnd, ids::kUpdateLine2, L"", 12, 136, 348, 2, nullptr, SS_ETCHEDHORZ);
        ui::AddButton(hwnd, ids::kUpdateCommand1, L"&Check For Update", 12, 150, 168, 30, f);
        HWND command2 = ui::AddButton(hwnd, ids::kUpdateCommand2, L"&Download Update", 192, 150, 168, 30, f);
        // Stays disabled until a check finds a list number other than the loaded one.
        if (command2) ::EnableWindow(command2, FALSE);
    }

    // An id that is neither button, or a callback that was not given, leaves action empty and
    // nothing runs.
    void Clicked(int id) {
        // A copy: the handler may run the window loop, in which the form can be closed and made again.
        std::function<void()> action;
        if (id == ids::kUpdateCommand1) action = actions.check;
        if (id == ids::kUpdateCommand2) action = actions.download;
        if (action) ui::Guarded(action);
    }

    void SetText(int id, const std::wstring& text) {
        if (hwnd) ::SetDlgItemTextW(hwnd, id, text.c_str());
    }
    void SetEnabled(int id, bool enabled) {
        if (hwnd) ::EnableWindow(::GetDlgItem(hwnd, id), enabled ? TRUE : FALSE);
    }
};

Form4::Form4(Actions actions) : window_(std::make_unique<Window>()) { window_->actions = std::move(actions); }

Form4::~Form4() {
    // DestroyWindow sends WM_DESTROY to Proc before it returns, so this must happen while window_
    // still exists.
    if (window_->hwnd) ::DestroyWindow(window_->hwnd);
}

void Form4::Show() {
    if (!window_->hwnd) {
        const wchar_t* cls = ui::RegisterFormClass(L"KestrineForm4", &Window::Proc);
        ui::CreateForm(cls, L"Updating Kestrine", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                       kClientWidth, kClientHeight, window_.get());
        // WM_CREATE has filled hwnd by now; null means that creation failed.
        if (!window_->hwnd) return;
        // Runs before the window is shown, so the form appears with its current number already
        // filled in.
        if (window_->actions.opened) ui::Guarded(window_->actions.opened);
    }
    ::ShowWindow(window_->hwnd, SW_SHOWNORMAL);
    ::SetForegroundWindow(window_->hwnd);
}

bool Form4::IsOpen() const { return window_->hwnd != nullptr; }
void* Form4::Handle() const { return window_->hwnd; }

void Form4::SetStatus(const std::wstring& text) { window_->SetText(ids::kUpdateLblStatus, text); }
void Form4::SetCurrentNumber(const std::wstring& text) { window_->SetText(ids::kUpdateLblCurVersion, text); }
void Form4::SetAvailableNumber(const std::wstring& text) { window_->SetText(ids::kUpdateLblNewVersion, text); }
void Form4::SetCheckEnabled(bool enabled) { window_->SetEnabled(ids::kUpdateCommand1, enabled); }
void Form4::SetDownloadEnabled(bool enabled) { window_->SetEnabled(ids::kUpdateCommand2, enabled); }

void Form4::CloseForm() {
    // hwnd is null on return, so a second call does nothing.
    if (window_->hwnd) ::DestroyWindow(window_->hwnd);
}

}  // namespace kestrine
