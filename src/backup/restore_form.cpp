#include "backup/restore_form.h"

#include <windows.h>

#include "ui/control_ids.h"
#include "ui/window_kit.h"

namespace kestrine {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

struct RestoreWindow {
    HWND hwnd = nullptr;
    HWND list = nullptr, restore = nullptr, outcome = nullptr;
    RestoreFormParts parts;
    ui::Font font{false};
    bool closed = false;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = ui::FormFromWindow<RestoreWindow>(hwnd, message, lParam);
        if (self == nullptr) return ::DefWindowProcW(hwnd, message, wParam, lParam);
        switch (message) {
            case WM_CREATE:
                self->hwnd = hwnd;
                self->AddControls();
                return 0;
            case WM_COMMAND:
                if (HIWORD(wParam) == BN_CLICKED) ui::Guarded([&] { self->Command(LOWORD(wParam)); });
                return 0;
            case WM_CLOSE:
                self->closed = true;
                return 0;
        }
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }

    void AddControls() {
        const HFONT f = font.get();
        const int m = ui::Scale(10);
        const int inner = ui::Scale(kWidth) - 2 * m;
        const bool any = !parts.folders.empty();
        ui::AddLabel(hwnd, ids::kRestoreLabel,
                     any ? L"Choose the backup of a pass to put back:" : L"There are no backups to restore.", m, m,
                     inner, ui::Scale(20), f);
        list = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                                 m, ui::Scale(34), inner, ui::Scale(120), hwnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids::kRestoreList)),
                                 ::GetModuleHandleW(nullptr), nullptr);
        if (list) {
            ::SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
            for (const BackupFolderInfo& info : parts.folders)
                ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(BackupFolderLine(info).c_str()));
            if (any) ::SendMessageW(list, LB_SETCURSEL, 0, 0);
        }
        const int buttonsTop = ui::Scale(162);
        restore =
            ui::AddButton(hwnd, ids::kRestoreCommand1, L"Restore", m, buttonsTop, ui::Scale(100), ui::Scale(28), f);
        if (restore && !any) ::EnableWindow(restore, FALSE);
        ui::AddButton(hwnd, ids::kRestoreCommand2, L"Close", ui::Scale(kWidth) - m - ui::Scale(100), buttonsTop,
                      ui::Scale(100), ui::Scale(28), f);
        outcome = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                    // Long registry paths wrap rather than run out of sight.
                                    WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                                    m, buttonsTop + ui::Scale(38), inner,
                                    ui::Scale(kHeight) - buttonsTop - ui::Scale(48), hwnd,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids::kRestoreOutcome)),
                                    ::GetModuleHandleW(nullptr), nullptr);
        if (outcome) ::SendMessageW(outcome, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
    }

    void Command(int id) {
        if (id == ids::kRestoreCommand2) {
            closed = true;
            return;
        }
        if (id != ids::kRestoreCommand1 || list == nullptr) return;
        const LRESULT chosen = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
        if (chosen < 0 || static_cast<size_t>(chosen) >= parts.folders.size() || !parts.restore) return;
        const BackupFolderInfo& folder = parts.folders[static_cast<size_t>(chosen)];
        if (parts.confirm && !parts.confirm(hwnd, folder)) return;
        ::EnableWindow(restore, FALSE);
        std::wstring text;
        for (const std::wstring& line : parts.restore(folder)) text += line;
        if (outcome) ::SetWindowTextW(outcome, text.c_str());
        ::EnableWindow(restore, TRUE);
    }
};

}  // namespace

void ShowRestoreForm(void* owner, RestoreFormParts parts) {
    RestoreWindow window;
    window.parts = std::move(parts);
    const wchar_t* cls = ui::RegisterFormClass(L"KestrineRestore", &RestoreWindow::Proc);
    const HWND created = ui::CreateForm(cls, L"Restore Backups", WS_POPUP | WS_CAPTION | WS_SYSMENU, kWidth, kHeight,
                                        &window);
    if (created == nullptr) return;
    const HWND ownerWindow = static_cast<HWND>(owner);
    if (ownerWindow) {
        ::SetWindowLongPtrW(created, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(ownerWindow));
        ::EnableWindow(ownerWindow, FALSE);
    }
    ::ShowWindow(created, SW_SHOWNORMAL);
    ::SetForegroundWindow(created);
    // Its own loop, as a dialogue box has: the report form waits until it is closed.
    MSG message{};
    while (!window.closed && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!::IsDialogMessageW(created, &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    if (ownerWindow) {
        ::EnableWindow(ownerWindow, TRUE);
        ::SetForegroundWindow(ownerWindow);
    }
    ::DestroyWindow(created);
    // A WM_QUIT taken by the loop above belongs to the program's own loop.
    if (!window.closed) ::PostQuitMessage(static_cast<int>(message.wParam));
}

}  // namespace kestrine
