/*
 * Shows a modal window that restores chosen items of one backup pass. ShowRestoreForm keeps the
 * RestoreWindow on its stack and runs a message loop until `closed` is set, while Proc hands the
 * window's messages to that object. Choosing a pass fills the item list; the Restore button leads
 * through Command, which collects the ticked items and asks for consent, to Restore. The work runs
 * on this same thread and its progress callback pumps messages, so clicks can arrive in the middle
 * of it: `restoring` and `closeAsked` hold back a second restore and the closing.
 */
#include "backup/restore_form.h"

#include <windows.h>
#include <commctrl.h>

#include "platform/events.h"
#include "ui/control_ids.h"
#include "ui/window_kit.h"

namespace kestrine {
namespace {

// Sizes before scaling; ui::Scale turns them into pixels where AddControls needs those.
constexpr int kWidth = 640;
constexpr int kHeight = 520;

const wchar_t* KindWord(BackupKind kind) {
    switch (kind) {
        case BackupKind::File: return L"File";
        case BackupKind::Key: return L"Key";
        case BackupKind::Value: return L"Value";
    }
    return L"";
}

// A control that could not be created stays null, and the methods go on without it.
struct RestoreWindow {
    HWND hwnd = nullptr;
    HWND list = nullptr, items = nullptr, restore = nullptr, current = nullptr, progress = nullptr,
         outcome = nullptr;
    RestoreFormParts parts;
    ui::Font font{false};
    // Ends the loop in ShowRestoreForm, which then destroys the window.
    bool closed = false;
    bool restoring = false;
    bool closeAsked = false;  // while a restore runs, the window closes when it ends
    // The pass whose items are in the list view, by its index in parts.folders; -1 for none.
    int shownPass = -1;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = ui::FormFromWindow<RestoreWindow>(hwnd, message, lParam);
        // Windows sends a new window some messages before WM_NCCREATE, when no object can be
        // attached to it yet.
        if (self == nullptr) return ::DefWindowProcW(hwnd, message, wParam, lParam);
        switch (message) {
            case WM_CREATE:
                // CreateForm has not returned at this point, and AddControls needs the handle as
                // the parent of its controls.
                self->hwnd = hwnd;
                self->AddControls();
                return 0;
            case WM_COMMAND:
                // Escape comes here as well: IsDialogMessageW turns it into a click of IDCANCEL.
                if (HIWORD(wParam) == BN_CLICKED) ui::Guarded([&] { self->Command(LOWORD(wParam)); });
                // Notification codes are numbered separately for each control class, so the code
                // alone does not tell that the list sent it.
                if (HIWORD(wParam) == LBN_SELCHANGE && LOWORD(wParam) == ids::kRestoreList)
                    ui::Guarded([&] { self->ShowItemsOfChosenPass(); });
                return 0;
            case WM_CLOSE:
                // The message stops here, because DefWindowProcW would destroy the window at once,
                // even during a restore.
                self->Close();
                return 0;
        }
        LRESULT result = 0;
        if (ui::HandleDpiChange(hwnd, message, wParam, lParam, {&self->font}, result)) {
            self->SizeColumns();  // the list's own columns are not controls of the window
            return result;
        }
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }

    // Takes pixels that are already scaled, while ui::AddLabel and ui::AddButton are given
    // unscaled numbers. For a child window the menu argument carries the control's id.
    HWND AddControl(DWORD exStyle, const wchar_t* cls, DWORD style, int id, int x, int y, int w, int h) {
        HWND control = ::CreateWindowExW(exStyle, cls, L"", WS_CHILD | WS_VISIBLE | style, x, y, w, h, hwnd,
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                         ::GetModuleHandleW(nullptr), nullptr);
        // The control does not own the font, so `font` must live as long as the controls do.
        if (control) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
        return control;
    }

    void AddControls() {
        const HFONT f = font.get();
        const int m = ui::Scale(10);
        const int inner = ui::Scale(kWidth) - 2 * m;
        const bool any = !parts.folders.empty();
        ui::AddLabel(hwnd, ids::kRestoreLabel,
                     any ? L"Choose the backup of a pass, then untick what should stay away:"
                         : L"There are no backups to restore.",
                     10, 10, kWidth - 20, 20, f);
        // Without LBS_SORT the rows keep the order of parts.folders; ChosenPass uses the row
        // number as an index into it.
        list = AddControl(WS_EX_CLIENTEDGE, L"LISTBOX",
                          WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, ids::kRestoreList, m,
                          ui::Scale(34), inner, ui::Scale(96));
        if (list) {
            for (const BackupFolderInfo& info : parts.folders)
                ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(BackupFolderLine(info).c_str()));
            if (any) ::SendMessageW(list, LB_SETCURSEL, 0, 0);
        }
        items = AddControl(WS_EX_CLIENTEDGE, WC_LISTVIEWW, WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                           ids::kRestoreItems, m, ui::Scale(138), inner, ui::Scale(170));
        if (items) {
            // The tick boxes must be on before rows are added, as each new row is ticked at once.
            ListView_SetExtendedListViewStyle(items, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT;
            column.pszText = const_cast<wchar_t*>(L"Kind");
            ListView_InsertColumn(items, 0, &column);
            column.pszText = const_cast<wchar_t*>(L"Item");
            ListView_InsertColumn(items, 1, &column);
            SizeColumns();
        }
        // The same 316 as the buttons get unscaled; the controls below them are placed from it in
        // pixels.
        const int buttonsTop = ui::Scale(316);
        restore = ui::AddButton(hwnd, ids::kRestoreCommand1, L"&Restore", 10, 316, 100, 28, f);
        if (restore && !any) ::EnableWindow(restore, FALSE);
        ui::AddButton(hwnd, ids::kRestoreCommand2, L"&Close", kWidth - 10 - 100, 316, 100, 28, f);
        current = AddControl(0, L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_ENDELLIPSIS, ids::kRestoreCurrent,
                             m, buttonsTop + ui::Scale(36), inner, ui::Scale(18));
        progress = AddControl(0, PROGRESS_CLASSW, 0, ids::kRestoreProgress, m, buttonsTop + ui::Scale(56), inner,
                              ui::Scale(14));
        // The box fills the rest of the window down to a margin of 10: unscaled, it starts at 316
        // + 78 = 394 and is 520 - 316 - 88 = 116 high, ending at 510.
        outcome = AddControl(WS_EX_CLIENTEDGE, L"EDIT",
                             // Long registry paths wrap rather than run out of sight.
                             WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, ids::kRestoreOutcome, m,
                             buttonsTop + ui::Scale(78), inner, ui::Scale(kHeight) - buttonsTop - ui::Scale(88));
        // LB_SETCURSEL sends no LBN_SELCHANGE, so the first pass has to be opened by hand.
        ShowItemsOfChosenPass();
    }

    void SizeColumns() {
        if (items == nullptr) return;
        const int kind = ui::ScaleFor(hwnd, 70);
        RECT area{};
        ::GetClientRect(items, &area);
        ListView_SetColumnWidth(items, 0, kind);
        // The second column takes what is left, less the width of a vertical scroll bar, so that a
        // long list does not bring a horizontal one too. A client width of 616 with a 17-pixel bar
        // leaves 616 - 70 - 17 = 529 at 96 DPI.
        ListView_SetColumnWidth(items, 1, area.right - kind - ::GetSystemMetrics(SM_CXVSCROLL));
    }

    int ChosenPass() const {
        if (list == nullptr) return -1;
        const LRESULT chosen = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
        // LB_GETCURSEL answers LB_ERR, which is negative, when no row is chosen.
        return chosen >= 0 && static_cast<size_t>(chosen) < parts.folders.size() ? static_cast<int>(chosen) : -1;
    }

    // The chosen pass opens to its items, every one ticked.
    void ShowItemsOfChosenPass() {
        const int chosen = ChosenPass();
        // Choosing the pass already shown changes nothing, which keeps the ticks the user has
        // taken away.
        if (items == nullptr || chosen == shownPass) return;
        shownPass = chosen;
        ListView_DeleteAllItems(items);
        if (chosen < 0) return;
        const std::vector<BackupItemInfo>& entries = parts.folders[static_cast<size_t>(chosen)].entries;
        for (size_t i = 0; i < entries.size(); ++i) {
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = static_cast<int>(i);
            item.pszText = const_cast<wchar_t*>(KindWord(entries[i].kind));
            // The row carries its index in `entries`, so TickedItems still names the right item if
            // an earlier row could not be inserted.
            item.lParam = static_cast<LPARAM>(i);
            const int at = ListView_InsertItem(items, &item);
            if (at < 0) continue;
            ListView_SetItemText(items, at, 1, const_cast<wchar_t*>(entries[i].place.c_str()));
            ListView_SetCheckState(items, at, TRUE);
        }
    }

    // Returns indexes into the pass's entries, not row numbers, as parts.restore expects them.
    std::vector<size_t> TickedItems() const {
        std::vector<size_t> ticked;
        if (items == nullptr) return ticked;
        const int count = ListView_GetItemCount(items);
        for (int at = 0; at < count; ++at) {
            if (!ListView_GetCheckState(items, at)) continue;
            LVITEMW item{};
            item.mask = LVIF_PARAM;
            item.iItem = at;
            if (ListView_GetItem(items, &item)) ticked.push_back(static_cast<size_t>(item.lParam));
        }
        return ticked;
    }

    // During a restore the wish is only noted, since Restore is still on the stack and uses this
    // object and its controls.
    void Close() {
        if (restoring)
            closeAsked = true;
        else
            closed = true;
    }

    void Command(int id) {
        // Closing is handled before the `restoring` test, so the Close button also answers during
        // a restore.
        if (id == ids::kRestoreCommand2 || id == IDCANCEL) return Close();
        if (id != ids::kRestoreCommand1 || restoring || !parts.restore) return;
        const int chosen = ChosenPass();
        if (chosen < 0) return;
        // The reference stays valid through the restore because nothing changes parts.folders
        // while the window is up.
        const BackupFolderInfo& folder = parts.folders[static_cast<size_t>(chosen)];
        const std::vector<size_t> ticked = TickedItems();
        if (ticked.empty()) return;
        // Without a confirm function the restore goes ahead unasked.
        if (parts.confirm && !parts.confirm(hwnd, folder)) return;
        Restore(folder, ticked);
        if (closeAsked) closed = true;
    }

    void Restore(const BackupFolderInfo& folder, const std::vector<size_t>& ticked) {
        restoring = true;
        // The pumping below would otherwise let the user change the pass or the ticks under a
        // running restore. The Close button stays enabled.
        for (HWND control : {restore, list, items})
            if (control) ::EnableWindow(control, FALSE);
        if (outcome) ::SetWindowTextW(outcome, L"");
        if (progress) {
            ::SendMessageW(progress, PBM_SETRANGE32, 0, static_cast<LPARAM>(ticked.size()));
            ::SendMessageW(progress, PBM_SETPOS, 0, 0);
        }
        // Each item is shown as it goes back, and the window answers between items.
        const RestoreProgress told = [this](size_t done, size_t, const std::wstring& place) {
            // `done` counts the items finished before this one, so the first call leaves the bar
            // at 0.
            if (progress) ::SendMessageW(progress, PBM_SETPOS, static_cast<WPARAM>(done), 0);
            if (current) ::SetWindowTextW(current, place.empty() ? L"" : (L"Restoring : " + place).c_str());
            // This can run Proc again from inside the restore, which is why Command and Close look
            // at `restoring`.
            platform::PumpPendingEventsNow();
        };
        std::wstring text;
        try {
            // The lines are joined with nothing between them, so each must bring its own line end.
            for (const std::wstring& line : parts.restore(folder, ticked, told)) text += line;
        } catch (...) {
            // An exception stops here so that the controls are enabled again and `restoring` is
            // cleared; the outcome box is then left empty.
            text.clear();
        }
        if (outcome) ::SetWindowTextW(outcome, text.c_str());
        if (current) ::SetWindowTextW(current, L"");
        for (HWND control : {restore, list, items})
            if (control) ::EnableWindow(control, TRUE);
        restoring = false;
    }
};

}  // namespace

void ShowRestoreForm(void* owner, RestoreFormParts parts) {
    RestoreWindow window;
    // The parts must be in place before CreateForm, as WM_CREATE runs inside it and reads the
    // folders.
    window.parts = std::move(parts);
    const wchar_t* cls = ui::RegisterFormClass(L"KestrineRestore", &RestoreWindow::Proc);
    const HWND created = ui::CreateForm(cls, L"Restore Backups", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
                                        kWidth, kHeight, &window);
    // The owner is not disabled yet, so there is nothing to undo.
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
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop with `closed` still
    // false.
    while (!window.closed && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!::IsDialogMessageW(created, &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    // The owner is enabled before the window goes, or Windows would activate another program's
    // window instead.
    if (ownerWindow) {
        ::EnableWindow(ownerWindow, TRUE);
        ::SetForegroundWindow(ownerWindow);
    }
    ::DestroyWindow(created);
    // A WM_QUIT taken by the loop above belongs to the program's own loop.
    if (!window.closed) ::PostQuitMessage(static_cast<int>(message.wParam));
}

}  // namespace kestrine
