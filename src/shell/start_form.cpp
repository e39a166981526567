/*
 * Builds the start window and turns its buttons, Esc and the close box into calls of the functions
 * in Actions. The constructor stores those functions before it creates the window; WM_CREATE then
 * records the handle that Show, Hide and the destructor use, and adds the controls. Clicks come
 * back as WM_COMMAND, and Clicked picks the function for the control's id.
 */
#include "shell/start_form.h"

#include "ui/control_ids.h"
#include "core/settings.h"
#include "ui/window_kit.h"

namespace kestrine {

struct Form1::Window {
    Form1::Actions actions;
    HWND hwnd = nullptr;
    ui::Font font{false};

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = ui::FormFromWindow<Window>(hwnd, message, lParam);
        if (self == nullptr) return ::DefWindowProcW(hwnd, message, wParam, lParam);
        switch (message) {
            case WM_CREATE:
                self->hwnd = hwnd;
                self->AddControls();
                return 0;
            case WM_COMMAND:
                // BN_CLICKED is 0, so the IDCANCEL that a dialog-style message loop sends for Esc
                // passes this test as a button click does.
                if (HIWORD(wParam) == BN_CLICKED) self->Clicked(LOWORD(wParam));
                return 0;
            // Returning 0 keeps DefWindowProc from destroying the window: the close box only runs
            // the exit action, and with none set the window stays open.
            case WM_CLOSE:
                if (self->actions.exit) self->actions.exit();
                return 0;
        }
        LRESULT result = 0;
        if (ui::HandleDpiChange(hwnd, message, wParam, lParam, {&self->font}, result)) return result;
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }

    void AddControls() {
        const HFONT f = font.get();
        ui::AddLabel(hwnd, ids::kStartLabel1,
                     L"Click start to start the removal or update to update the program. Note it is a good idea "
                     L"to update before starting the program every time. Updates will remove more files.",
                     12, 12, 336, 64, f);
        ui::AddButton(hwnd, ids::kStartCommand1, L"&Start", 12, 84, 104, 28, f);
        ui::AddButton(hwnd, ids::kStartCommand2, L"&Update", 128, 84, 104, 28, f);
        ui::AddButton(hwnd, ids::kStartCommand3, L"E&xit", 244, 84, 104, 28, f);
        ui::AddLabel(hwnd, ids::kStartLabel3, L"v 3.0", 12, 124, 100, 18, f);
        ui::AddLabel(hwnd, ids::kStartLabel2, std::wstring(L"By ") + settings::AuthorNickname, 128, 124, 220, 18, f,
                     SS_RIGHT);
    }

    void Clicked(int id) {
        // Stays null for an id without an action, which is then ignored.
        const std::function<void()>* action = nullptr;
        if (id == ids::kStartCommand1) action = &actions.start;
        if (id == ids::kStartCommand2) action = &actions.update;
        if (id == ids::kStartCommand3 || id == IDCANCEL) action = &actions.exit;  // Esc: Exit
        if (action && *action) (*action)();
    }
};

Form1::Form1(Actions actions) : window_(std::make_unique<Window>()) {
    window_->actions = std::move(actions);
    const wchar_t* cls = ui::RegisterFormClass(L"KestrineForm1", &Window::Proc);
    ui::CreateForm(cls, settings::ApplicationTitle, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 360,
                   150, window_.get());
}

Form1::~Form1() {
    // This body runs before window_ is freed, so the messages DestroyWindow sends still find a
    // live Window, and the font outlives the controls.
    if (window_->hwnd) ::DestroyWindow(window_->hwnd);
}

void Form1::Show() {
    ::ShowWindow(window_->hwnd, SW_SHOWNORMAL);
    ::SetForegroundWindow(window_->hwnd);
}

void Form1::Hide() { ::ShowWindow(window_->hwnd, SW_HIDE); }

}  // namespace kestrine
