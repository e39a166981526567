/*
 * Presents findings in a list view with tick boxes and hands the keys of the ticked rows to a
 * callback. Show fills the list and brings the window up; window messages then pass through Proc
 * to Layout, Notify and Command. The list itself holds the ticks, while each finding row's item
 * data is an index into a vector of keys, so rows and keys must be replaced together. Closing only
 * hides the window, which lets the same one be filled and shown again.
 */
#include "shell/findings_form.h"

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <utility>

#include "ui/control_ids.h"
#include "ui/window_kit.h"

namespace kestrine {

namespace {
constexpr int kWidth = 680;
constexpr int kHeight = 440;
constexpr int kMargin = 10;
constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 28;
constexpr int kKindWidth = 150;
// A heading row's item data: it stands for no finding and has no tick box.
constexpr LPARAM kHeading = -1;

// The list view keeps the number of a row's state image in bits 12 to 15 of the item state, so a
// state of 0x2000 gives 2, a ticked box.
int StateImage(HWND list, int row) {
    return static_cast<int>((::SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK) &
                             LVIS_STATEIMAGEMASK) >> 12);
}
// The list view's own tick box images count from 1. Image 0 draws no box, which is what AddRow
// gives the headings.
constexpr int kUnticked = 1;
constexpr int kTicked = 2;
}  // namespace

// The window's procedure works on this object, and the controls use its font handles without
// copying them, so it has to outlive the window. ~FindingsForm therefore destroys the window while
// the object still stands.
struct FindingsForm::Window {
    HWND hwnd = nullptr;
    HWND label = nullptr, list = nullptr, remove = nullptr, close = nullptr;
    std::function<void(FindingSelection)> removeSelected;
    // Headings take no place here: groups of two findings and one finding give rows with the data
    // -1, 0, 1, -1, 2 and three keys.
    std::vector<std::wstring> keys;  // by the rows' item data
    ui::Font font{false};
    ui::Font bold{true};
    bool filling = false;  // rows are being put in: their ticks are the window's own doing

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = ui::FormFromWindow<Window>(hwnd, message, lParam);
        // Messages can come before the window is tied to its object: Windows sends
        // WM_GETMINMAXINFO ahead of WM_NCCREATE.
        if (self == nullptr) return ::DefWindowProcW(hwnd, message, wParam, lParam);
        switch (message) {
            case WM_CREATE:
                // Stored before AddControls, which needs the handle as the parent of the controls.
                self->hwnd = hwnd;
                self->AddControls();
                return 0;
            case WM_SIZE:
                self->Layout(LOWORD(lParam), HIWORD(lParam));
                return 0;
            case WM_GETMINMAXINFO: {
                auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
                // The smallest size of the whole window, frame included. The two buttons with
                // their gap and margins need 270 of the 420 units.
                info->ptMinTrackSize.x = ui::Scale(420);
                info->ptMinTrackSize.y = ui::Scale(240);
                return 0;
            }
            case WM_COMMAND:
                // Buttons, and Esc, which the dialogue keys turn into IDCANCEL.
                if (HIWORD(wParam) == BN_CLICKED) ui::Guarded([&] { self->Command(LOWORD(wParam)); });
                return 0;
            case WM_NOTIFY: {
                // The return value of WM_NOTIFY is an answer to the list: TRUE refuses a change,
                // and the drawing codes ask for further calls. It has to be carried out of the
                // guarded call.
                LRESULT result = 0;
                ui::Guarded([&] { result = self->Notify(*reinterpret_cast<NMHDR*>(lParam)); });
                return result;
            }
            case WM_CLOSE:
                // Not passed on to DefWindowProcW, which would destroy the window and leave
                // nothing for the next Show.
                self->Hide();
                return 0;
        }
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }

    // The positions and sizes given here are placeholders; Layout sets the real ones on WM_SIZE.
    // If the list cannot be created its pointer stays null, and Fill, FitPlaceColumn and Command
    // then do nothing with it.
    void AddControls() {
        const HFONT f = font.get();
        label = ui::AddLabel(hwnd, ids::kFindingsLabel,
                             L"Kestrine found these. Untick what it should leave in place, then click Remove "
                             L"Selected. A second scan afterwards finds what was left.",
                             0, 0, 10, 10, f);
        list = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                                     LVS_NOSORTHEADER,
                                 0, 0, 10, 10, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids::kFindingsList)),
                                 ::GetModuleHandleW(nullptr), nullptr);
        if (list) {
            ::SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
            const DWORD extended = LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT;
            ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
            const wchar_t* titles[] = {L"Kind", L"Place"};
            for (int column = 0; column < 2; ++column) {
                LVCOLUMNW c{};
                c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
                c.pszText = const_cast<wchar_t*>(titles[column]);
                // Starting widths before scaling: 150 for the kind and 680 - 150 - 20 - 24 = 486
                // for the place. FitPlaceColumn later sets the second from the texts and the room
                // there is.
                c.cx = ui::Scale(column == 0 ? kKindWidth : kWidth - kKindWidth - 2 * kMargin - 24);
                c.iSubItem = column;
                ::SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c));
            }
        }
        remove = ui::AddButton(hwnd, ids::kFindingsCommand1, L"&Remove Selected", 0, 0, 10, 10, f);
        close = ui::AddButton(hwnd, ids::kFindingsCommand2, L"&Close", 0, 0, 10, 10, f);
    }

    // Label and buttons have fixed heights and the list gets what lies between. Unscaled, with a
    // client height of 400, the buttons start at 362 and the list at 48, so the list is 306 high.
    // A minimised window reports a size of zero, and the negative results are cut to 0 in Place.
    void Layout(int width, int height) {
        const int m = ui::Scale(kMargin);
        const int inner = width - 2 * m > 0 ? width - 2 * m : 0;
        const int bw = ui::Scale(kButtonWidth);
        const int bh = ui::Scale(kButtonHeight);
        const int labelHeight = ui::Scale(34);
        const int buttonsTop = height - m - bh;
        const int listTop = m + labelHeight + ui::Scale(4);
        const int listHeight = buttonsTop - ui::Scale(8) - listTop;
        Place(label, m, m, inner, labelHeight);
        Place(list, m, listTop, inner, listHeight);
        Place(remove, width - m - 2 * bw - ui::Scale(10), buttonsTop, bw, bh);
        Place(close, width - m - bw, buttonsTop, bw, bh);
        // Has to follow the move of the list, since it measures the list's new client width.
        FitPlaceColumn();
    }

    // The place column as wide as its longest text (the list scrolls
    // sideways for it), and at least to the list's right edge.
    void FitPlaceColumn() {
        if (list == nullptr) return;
        ::SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE);
        RECT client{};
        ::GetClientRect(list, &client);
        // What the kind column leaves of the client width. With 640 and 150 that is 490: a longest
        // text of 300 is widened to 490, while one of 700 keeps its width and makes the list
        // scroll.
        const int rest = static_cast<int>(client.right - ::SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
        if (::SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0) < rest)
            ::SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(rest, 0));
    }

    static void Place(HWND control, int x, int y, int w, int h) {
        if (control) ::MoveWindow(control, x, y, w > 0 ? w : 0, h > 0 ? h : 0, TRUE);
    }

    // Adds the row at the end and returns its index, or a negative number when the insertion
    // failed. The place needs a message of its own, because an insertion sets only the first
    // column.
    int AddRow(const std::wstring& kind, const std::wstring& place, LPARAM data) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        item.pszText = const_cast<wchar_t*>(kind.c_str());
        item.lParam = data;
        const int row = static_cast<int>(::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        if (row < 0) return row;
        LVITEMW sub{};
        sub.iSubItem = 1;
        sub.pszText = const_cast<wchar_t*>(place.c_str());
        ::SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sub));
        // Set after the insertion, because the tick box style gives a new row an unticked box by
        // itself. Findings are changed to ticked and headings lose the box.
        SetStateImage(row, data == kHeading ? 0 : kTicked);
        return row;
    }

    void SetStateImage(int row, int image) {
        LVITEMW state{};
        // The mask limits the change to the image bits, so selection and focus stay as they are.
        state.stateMask = LVIS_STATEIMAGEMASK;
        state.state = INDEXTOSTATEIMAGEMASK(image);
        ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
    }

    void Fill(const std::vector<FindingGroup>& groups) {
        if (list == nullptr) return;
        // Raised before the first row changes. Without it Notify would refuse to take the box off
        // a new heading, and would recount all the ticks for each row put in.
        filling = true;
        ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        ::SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
        keys.clear();
        for (const FindingGroup& group : groups) {
            AddRow(group.title + L" (" + std::to_wstring(group.rows.size()) + L")", L"", kHeading);
            for (const FindingRow& row : group.rows) {
                // The key goes in first, so its index is the new size less one: the first finding
                // gets 0.
                keys.push_back(row.key);
                AddRow(row.kind, row.place, static_cast<LPARAM>(keys.size() - 1));
            }
        }
        FitPlaceColumn();
        ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
        ::InvalidateRect(list, nullptr, TRUE);
        // Lowered once all rows are in; the button is then brought up to date a single time for
        // the whole filling.
        filling = false;
        UpdateRemoveButton();
    }

    LPARAM RowData(int row) const {
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        // A row that cannot be read counts as a heading, so it is never handed on for removal.
        if (!::SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return kHeading;
        return item.lParam;
    }

    // Reads the ticks from the list at each call, so there is no second record of them to keep in
    // step.
    FindingSelection Ticked() const {
        FindingSelection selection;
        const int rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < rows; ++row) {
            const LPARAM data = RowData(row);
            // The sign is tested before the cast: a heading's -1 would turn into a huge index.
            if (data >= 0 && static_cast<std::size_t>(data) < keys.size() && StateImage(list, row) == kTicked)
                selection.insert(keys[static_cast<std::size_t>(data)]);
        }
        return selection;
    }

    void UpdateRemoveButton() {
        if (remove) ::EnableWindow(remove, list != nullptr && !Ticked().empty() ? TRUE : FALSE);
    }

    LRESULT Notify(const NMHDR& header) {
        if (header.hwndFrom != list) return 0;
        switch (header.code) {
            case LVN_ITEMCHANGING: {
                // A heading has no tick box, and the space bar or a click must not give it one.
                const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
                // The exclusive or leaves the state bits that differ. A heading going from no box
                // to an unticked one gives 0x1000 and is refused; selecting or focusing it leaves
                // the image bits equal and is let through.
                if (!filling && change.lParam == kHeading && (change.uChanged & LVIF_STATE) &&
                    ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK))
                    return TRUE;
                return 0;
            }
            case LVN_ITEMCHANGED:
                if (!filling) UpdateRemoveButton();
                return 0;
            case NM_CUSTOMDRAW: {
                // Headings in bold.
                auto& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(const_cast<NMHDR&>(header));
                // The list first announces the drawing as a whole. Only this answer makes it call
                // again for each row, where the heading can be recognised by its item data.
                if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
                if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT && draw.nmcd.lItemlParam == kHeading) {
                    ::SelectObject(draw.nmcd.hdc, bold.get());
                    // Tells the list that the font in its device context was changed, so that it
                    // draws the row with it.
                    return CDRF_NEWFONT;
                }
                return CDRF_DODEFAULT;
            }
        }
        return 0;
    }

    void Command(int id) {
        if (id == ids::kFindingsCommand2 || id == IDCANCEL) {
            Hide();
            return;
        }
        if (id != ids::kFindingsCommand1 || list == nullptr) return;
        // Collected before the window is hidden and moved into the callback, which thus gets a
        // selection of its own, independent of later changes to the list.
        FindingSelection selection = Ticked();
        if (selection.empty()) return;
        // The scan runs over the report form, with this window gone.
        Hide();
        if (removeSelected) removeSelected(std::move(selection));
    }

    // Serves the close box, Esc, Close and Remove Selected alike. When the window is already
    // hidden or was never created it returns at once, so the foreground window is not changed for
    // nothing.
    void Hide() {
        if (!::IsWindowVisible(hwnd)) return;
        HWND owner = ::GetWindow(hwnd, GW_OWNER);
        ::ShowWindow(hwnd, SW_HIDE);
        if (owner) ::SetForegroundWindow(owner);
    }
};

// The callback is stored before the window exists. The handle is not taken from CreateForm but set
// by WM_CREATE, so a window that could not be created leaves it null and Show does nothing.
FindingsForm::FindingsForm(std::function<void(FindingSelection)> removeSelected)
    : window_(std::make_unique<Window>()) {
    window_->removeSelected = std::move(removeSelected);
    const wchar_t* cls = ui::RegisterFormClass(L"KestrineFindings", &Window::Proc);
    // Children clipped, so a resize does not paint over the list and the buttons.
    ui::CreateForm(cls, L"Kestrine Findings", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, kWidth, kHeight, window_.get());
}

FindingsForm::~FindingsForm() {
    if (window_->hwnd) ::DestroyWindow(window_->hwnd);
}

void FindingsForm::Show(void* owner, const std::vector<FindingGroup>& groups) {
    HWND hwnd = window_->hwnd;
    if (!hwnd) return;
    // Owned by the report form: above it, and gone with it.
    if (owner) ::SetWindowLongPtrW(hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    // Filled while still hidden on a first showing, so the window appears with its rows and the
    // right button state. Filling again drops the earlier rows and ticks.
    window_->Fill(groups);
    ::ShowWindow(hwnd, SW_SHOWNORMAL);
    ::SetForegroundWindow(hwnd);
    if (window_->list) ::SetFocus(window_->list);
}

void FindingsForm::Close() { window_->Hide(); }

}  // namespace kestrine
