/*
 * Builds the about window from static labels and buttons, and turns mouse and button messages into
 * calls of the owner's actions. Form3 owns a Window object, whose address is handed to the form's
 * window and to each static child's subclass, so it must outlive them all. Mouse events go to
 * AboutLinks, which holds the wanted look of the two links; ShowLinks then compares that with the
 * look last shown and repaints what differs. Closing clears the handles, after which the Form3
 * methods find no window and do nothing.
 */
#include "shell/about_form.h"

#include <windows.h>
#include <commctrl.h>

#include "shell/about_form_model.h"
#include "ui/control_ids.h"
#include "core/settings.h"
#include "ui/window_kit.h"

namespace kestrine {

namespace {
constexpr int kClientWidth = 340;
constexpr int kClientHeight = 306;
constexpr UINT_PTR kSubclassId = 1;
}  // namespace

struct Form3::Window {
    Form3::Actions actions;
    HWND hwnd = nullptr;
    HWND command1 = nullptr;
    HWND label5 = nullptr, label8 = nullptr, picture1 = nullptr;
    ui::Font font{false};
    ui::Font bold{true};
    AboutLinks links;
    // Kept beside the wanted look in links, so that ShowLink can tell whether a font change or a
    // repaint is due.
    LinkLook shown5, shown8;  // what the two links show now
    // The element the left button went down on; Background means that no press is under way.
    AboutElement pressed = AboutElement::Background;
    bool closed = false;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = ui::FormFromWindow<Window>(hwnd, message, lParam);
        // Messages can arrive while no Window object is attached to the handle, and these get
        // default handling only.
        if (self == nullptr) return ::DefWindowProcW(hwnd, message, wParam, lParam);
        switch (message) {
            case WM_CREATE:
                // The handle is stored before AddControls, which creates every child with it as
                // parent.
                self->hwnd = hwnd;
                self->AddControls();
                return 0;
            case WM_COMMAND:
                if (HIWORD(wParam) == BN_CLICKED) ui::Guarded([&] { self->ButtonClicked(LOWORD(wParam)); });
                return 0;
            case WM_MOUSEMOVE:
                // The form gets this message only over its bare area, since the labels take their
                // own mouse moves. That is what turns red links blue again.
                ui::Guarded([&] { self->MouseMoved(AboutElement::Background); });
                return 0;
            case WM_SETCURSOR: {
                // Children pass this to their parent first: the links and the picture get the hand.
                const HWND under = reinterpret_cast<HWND>(wParam);
                if (LOWORD(lParam) == HTCLIENT && (under == self->label5 || under == self->label8 ||
                                                   under == self->picture1)) {
                    ::SetCursor(ui::HandPointer());
                    // TRUE stops further cursor handling; without it the default procedure would
                    // set the arrow again.
                    return TRUE;
                }
                break;
            }
            case WM_CTLCOLORSTATIC: {
                HDC dc = reinterpret_cast<HDC>(wParam);
                ::SetBkMode(dc, TRANSPARENT);
                ::SetTextColor(dc, self->TextColour(::GetDlgCtrlID(reinterpret_cast<HWND>(lParam))));
                // The brush paints the label's background in the form's button-face colour. It is
                // a system brush, so nobody has to delete it.
                return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
            }
            case WM_DRAWITEM: {
                auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
                if (item->CtlID == static_cast<UINT>(ids::kAboutPicture1)) {
                    self->DrawDonationButton(*item);
                    return TRUE;
                }
                break;
            }
            case WM_CLOSE:
                ::DestroyWindow(hwnd);
                return 0;
            case WM_DESTROY:
                // The handles are cleared before the callback, so IsOpen is already false when the
                // owner hears of the closing. The children are destroyed after this message and
                // their procedure still uses this object, so it has to live until DestroyWindow
                // returns. No quit message is posted here, so the message loop goes on.
                self->closed = true;
                self->hwnd = nullptr;
                self->command1 = self->label5 = self->label8 = self->picture1 = nullptr;
                ui::Guarded([&] {
                    if (self->actions.closed) self->actions.closed();
                });
                return 0;
        }
        LRESULT result = 0;
        // Reached by the messages not answered above. Both fonts are passed because the controls
        // use the normal and the bold one.
        if (ui::HandleDpiChange(hwnd, message, wParam, lParam, {&self->font, &self->bold}, result)) return result;
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }

    // Every static child reports its own mouse events (a label takes the
    // mouse for itself, so moving over it is not moving over the background).
    static LRESULT CALLBACK ChildProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                      DWORD_PTR data) {
        auto* self = reinterpret_cast<Window*>(data);
        const AboutElement element = self->ElementOf(child);
        switch (message) {
            case WM_MOUSEMOVE:
                ui::Guarded([&] { self->MouseMoved(element); });
                return 0;
            case WM_LBUTTONDOWN:
                ::SetCapture(child);
                // With the mouse captured, the release reaches this child even when it happens
                // outside it. The pressed element is remembered so that the release can be matched
                // to it.
                self->pressed = element;
                ui::Guarded([&] {
                    self->links.ButtonPressedOn(element);
                    self->ShowLinks();
                });
                return 0;
            case WM_LBUTTONUP: {
                // Must be worked out before the capture is released and pressed is reset, as both
                // are part of the test. A release without a matching press on the same child is no
                // click.
                const bool wasPressed = ::GetCapture() == child && self->pressed == element;
                if (::GetCapture() == child) ::ReleaseCapture();
                self->pressed = AboutElement::Background;
                RECT area{};
                ::GetClientRect(child, &area);
                // Under capture the position can be left of or above the child, so the words are
                // read as signed: x = -5 arrives as 65531, and the cast makes it -5 again, which
                // PtInRect finds outside.
                const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
                const bool inside = ::PtInRect(&area, at) != FALSE;
                ui::Guarded([&] {
                    // The link is made bold again even when the release is outside and opens
                    // nothing, so it cannot stay in its pressed look. This comes before the click,
                    // so the label is restored before the address is opened.
                    self->links.ButtonReleasedOn(element);
                    self->ShowLinks();
                    if (wasPressed && inside) self->ElementClicked(element);
                });
                return 0;
            }
            // The last message a child gets; the subclass is removed with the same procedure and
            // id it was set with, then the message is passed on.
            case WM_NCDESTROY:
                ::RemoveWindowSubclass(child, &ChildProc, kSubclassId);
                break;
        }
        return ::DefSubclassProc(child, message, wParam, lParam);
    }

    AboutElement ElementOf(HWND child) const {
        if (child == label5) return AboutElement::Label5;
        if (child == label8) return AboutElement::Label8;
        if (child == picture1) return AboutElement::Picture1;
        return AboutElement::OtherLabel;
    }

    HWND Static(int id, const std::wstring& text, int x, int y, int w, int h, HFONT f, DWORD style = 0) {
        // SS_NOTIFY makes the static control take mouse messages, which it would otherwise let
        // through to the form. SS_NOPREFIX shows an ampersand as itself instead of underlining the
        // next letter.
        HWND child = ui::AddLabel(hwnd, id, text, x, y, w, h, f, SS_NOTIFY | SS_NOPREFIX | style);
        if (child) ::SetWindowSubclass(child, &ChildProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
        return child;
    }

    void AddControls() {
        const HFONT normal = font.get();
        const HFONT strong = bold.get();
        Static(ids::kAboutLabel2, std::wstring(L"By ") + settings::AuthorNickname, 10, 10, 180, 18, strong);
        Static(ids::kAboutLabel3, L"v 3.0", 200, 10, 60, 18, strong);
        if (HWND image = Static(ids::kAboutImage1, L"", 296, 6, 32, 32, nullptr, SS_ICON)) {
            if (HICON icon = ui::ProgramIcon(32)) ::SendMessageW(image, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        }
        Static(ids::kAboutLabel4, L"Any errors and comments please send to:", 10, 44, 280, 18, normal);
        Static(ids::kAboutLabel6, settings::ContactAddress, 10, 66, 230, 18, strong);
        command1 = ui::AddButton(hwnd, ids::kAboutCommand1, L"E&xit", 250, 61, 80, 26, strong);
        Static(ids::kAboutLabel7, std::wstring(L"My Name : ") + settings::AuthorName, 10, 94, 320, 18, normal);
        Static(ids::kAboutLabel1,
               L"Any donations would be greatly appreciated. I took time out of my life to make this program. If "
               L"you would like to donate please e-mail me or hit the button below.",
               10, 118, 320, 66, strong);
        picture1 = Static(ids::kAboutPicture1, L"Donate", (kClientWidth - 110) / 2, 190, 110, 23, strong,
                          SS_OWNERDRAW);
        label8 = Static(ids::kAboutLabel8, L"Visit the Kestrine forums by clicking.", 10, 222, 320, 18, strong,
                        SS_CENTER);
        label5 = Static(ids::kAboutLabel5, L"Visit the Kestrine Homepage", 10, 244, 320, 18, strong, SS_CENTER);
        ui::AddButton(hwnd, ids::kAboutCommand2, L"&Credits", 10, 270, 320, 28, strong);
        // Both links were created with the bold font, which is the look Opened sets. Copying it to
        // shown5 and shown8 makes the first comparison in ShowLink start from what is on screen.
        links.Opened();
        shown5 = links.Look(AboutElement::Label5);
        shown8 = links.Look(AboutElement::Label8);
    }

    COLORREF TextColour(int id) const {
        switch (id) {
            case ids::kAboutLabel2:
            case ids::kAboutLabel1: return RGB(255, 0, 0);
            case ids::kAboutLabel3: return ::GetSysColor(COLOR_HIGHLIGHT);
            case ids::kAboutLabel6: return RGB(0, 0, 192);
            // A link's colour is looked up at each paint, so ShowLink only has to invalidate the
            // label for a new colour to appear.
            case ids::kAboutLabel5: return static_cast<COLORREF>(ColourValue(links.Look(AboutElement::Label5).colour));
            case ids::kAboutLabel8: return static_cast<COLORREF>(ColourValue(links.Look(AboutElement::Label8).colour));
        }
        return ::GetSysColor(COLOR_BTNTEXT);
    }

    void MouseMoved(AboutElement where) {
        links.MouseMovedOver(where);
        ShowLinks();
    }

    // Repaints a link only when its look changed, so moving the mouse does not flicker.
    void ShowLinks() {
        ShowLink(label5, shown5, links.Look(AboutElement::Label5));
        ShowLink(label8, shown8, links.Look(AboutElement::Label8));
    }

    void ShowLink(HWND label, LinkLook& shown, const LinkLook& look) {
        if (label == nullptr || shown == look) return;
        // A colour change alone needs no new font. WM_SETFONT is told not to redraw, since the
        // label is invalidated below anyway.
        if (shown.bold != look.bold)
            ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(look.bold ? bold.get() : font.get()), FALSE);
        shown = look;
        ::InvalidateRect(label, nullptr, TRUE);
    }

    void ElementClicked(AboutElement element) {
        const std::wstring address = AddressOpenedBy(element);
        // Plain labels come here too when clicked; their address is empty, so nothing opens.
        if (!address.empty() && actions.open) actions.open(address);
    }

    void ButtonClicked(int id) {
        // Esc acts as Exit while Exit is shown.
        const bool exitShown = command1 != nullptr && ::IsWindowVisible(command1);
        // While Exit is hidden, Esc does nothing. Each action is tested first because calling an
        // empty std::function throws.
        if ((id == ids::kAboutCommand1 || (id == IDCANCEL && exitShown)) && actions.exit) actions.exit();
        if (id == ids::kAboutCommand2 && actions.credits) actions.credits();
    }

    void DrawDonationButton(const DRAWITEMSTRUCT& item) {
        // The donation button image: a rounded yellow button with dark text.
        HDC dc = item.hDC;
        RECT r = item.rcItem;
        HBRUSH fill = ::CreateSolidBrush(RGB(255, 196, 57));
        HPEN edge = ::CreatePen(PS_SOLID, 1, RGB(160, 110, 0));
        // The old brush and pen are kept and selected back before the new ones are deleted,
        // because a GDI object must not be deleted while a device context holds it. The bold font
        // belongs to the Window object and is only deselected.
        HGDIOBJ oldBrush = ::SelectObject(dc, fill);
        HGDIOBJ oldPen = ::SelectObject(dc, edge);
        ::RoundRect(dc, r.left, r.top, r.right, r.bottom, ui::Scale(10), ui::Scale(10));
        ::SelectObject(dc, oldPen);
        ::SelectObject(dc, oldBrush);
        ::DeleteObject(edge);
        ::DeleteObject(fill);
        HGDIOBJ oldFont = ::SelectObject(dc, bold.get());
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, RGB(0, 32, 96));
        ::DrawTextW(dc, L"Donate", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        ::SelectObject(dc, oldFont);
    }
};

Form3::Form3(Actions actions) : window_(std::make_unique<Window>()) {
    // The actions are in place before the window is created, because messages arrive during
    // creation.
    window_->actions = std::move(actions);
    const wchar_t* cls = ui::RegisterFormClass(L"KestrineForm3", &Window::Proc);
    ui::CreateForm(cls, L"About the Kestrine", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, kClientWidth, kClientHeight,
                   window_.get());
}

Form3::~Form3() {
    // Skipped when the user has already closed the window. DestroyWindow runs the WM_DESTROY
    // handling before it returns, while window_ is still alive.
    if (window_->hwnd) {
        window_->actions = Actions{};  // going away with the program: no closing steps
        ::DestroyWindow(window_->hwnd);
    }
}

void Form3::SetExitButtonVisible(bool visible) {
    // SW_SHOWNA shows the button without activating it. Hiding it also turns off Esc, as
    // ButtonClicked checks its visibility.
    if (window_->command1) ::ShowWindow(window_->command1, visible ? SW_SHOWNA : SW_HIDE);
}

void Form3::Show() {
    // A closed form cannot be shown again; a new Form3 is needed.
    if (!window_->hwnd) return;
    ::ShowWindow(window_->hwnd, SW_SHOWNORMAL);
    ::SetForegroundWindow(window_->hwnd);
}

bool Form3::IsOpen() const { return window_->hwnd != nullptr && !window_->closed; }

void* Form3::Handle() const { return window_->hwnd; }

}  // namespace kestrine
