#include "shell/report_form.h"

#include "shell/window_kit.h"

namespace kestrine {

struct Form2::Window {
    Form2::Actions actions;
    HWND hwnd = nullptr;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = ui::FormFromWindow<Window>(hwnd, message, lParam);
        if (self == nullptr) return ::DefWindowProcW(hwnd, message, wParam, lParam);
        switch (message) {
            case WM_CREATE: self->hwnd = hwnd; return 0;
            case WM_CLOSE:
                if (self->actions.closed) self->actions.closed();
                return 0;
        }
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
};

Form2::Form2(Actions actions) : window_(std::make_unique<Window>()) {
    window_->actions = std::move(actions);
    const wchar_t* cls = ui::RegisterFormClass(L"KestrineForm2", &Window::Proc);
    ui::CreateForm(cls, L"Kestrine Report", WS_OVERLAPPEDWINDOW, 560, 420, window_.get());
}

Form2::~Form2() {
    if (window_->hwnd) ::DestroyWindow(window_->hwnd);
}

void Form2::Show() {
    ::ShowWindow(window_->hwnd, SW_SHOWNORMAL);
    ::SetForegroundWindow(window_->hwnd);
}

}  // namespace kestrine
