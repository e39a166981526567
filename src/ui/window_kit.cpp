/*
 * Creates forms, controls, fonts and a hand cursor from sizes given for 96 DPI, and keeps a form
 * in proportion when its DPI changes. Creation scales by the system's DPI; HandleDpiChange later
 * stores the form's own DPI as a window property, which DpiOf and ScaleFor read from then on. A
 * form passes its messages to HandleDpiChange with the Fonts its controls use, so that these are
 * remade and handed to the controls. Each Font owns its handle and must outlive the controls that
 * draw with it.
 */
#include "ui/window_kit.h"

#include <vector>

namespace kestrine::ui {

namespace {
constexpr const wchar_t* kDpiProperty = L"KestrineDpi";

// Asked once and kept for the whole run; 96 stands in when the screen gives no usable value.
int SystemDpi() {
    static const int dpi = [] {
        HDC screen = ::GetDC(nullptr);
        const int value = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
        if (screen) ::ReleaseDC(nullptr, screen);
        return value > 0 ? value : 96;
    }();
    return dpi;
}
}  // namespace

int Scale(int pixels) { return ::MulDiv(pixels, SystemDpi(), 96); }

// The property is absent until the first WM_DPICHANGED; until then the form still has the system
// DPI it was created with.
int DpiOf(HWND form) {
    const auto stored = reinterpret_cast<INT_PTR>(form ? ::GetPropW(form, kDpiProperty) : nullptr);
    return stored > 0 ? static_cast<int>(stored) : SystemDpi();
}

int ScaleFor(HWND form, int pixels) { return ::MulDiv(pixels, DpiOf(form), 96); }

// True means the message was dealt with and the window procedure returns result; after false the
// message still needs its usual handling.
bool HandleDpiChange(HWND form, UINT message, WPARAM wParam, LPARAM lParam, std::initializer_list<Font*> fonts,
                     LRESULT& result) {
    // The last message a window gets, so the property is removed here; false lets the form do its
    // own clean-up too.
    if (message == WM_NCDESTROY) {
        ::RemovePropW(form, kDpiProperty);
        return false;
    }
    if (message != WM_DPICHANGED) return false;
    result = 0;
    // Read before the property is overwritten, since the children's positions are scaled by newDpi
    // / oldDpi.
    const int oldDpi = DpiOf(form);
    const int newDpi = HIWORD(wParam) > 0 ? HIWORD(wParam) : oldDpi;
    ::SetPropW(form, kDpiProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(newDpi)));
    // Fonts first, so that each control measures its text in the new one.
    struct Swap {
        HFONT from, to;
    };
    std::vector<Swap> swaps;
    for (Font* font : fonts) {
        if (font == nullptr) continue;
        // When the new font cannot be made, old is null: the pair then matches no control and
        // nothing is deleted for it.
        const HFONT old = font->Remake(newDpi);
        swaps.push_back(Swap{old, font->get()});
    }
    // Visits direct children only. SWP_NOZORDER below keeps their order, on which this walk
    // depends.
    for (HWND child = ::GetWindow(form, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const auto held = reinterpret_cast<HFONT>(::SendMessageW(child, WM_GETFONT, 0, 0));
        for (const Swap& swap : swaps)
            if (held != nullptr && held == swap.from) ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(swap.to), TRUE);
        RECT at{};
        ::GetWindowRect(child, &at);
        ::MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&at), 2);
        // Edges are scaled, not widths, so controls that touch still touch. From 96 to 120 DPI,
        // edges 7 and 17 become 9 and 21, a width of 12, where the width 10 scaled by itself would
        // give 13.
        const auto scaled = [&](LONG v) { return ::MulDiv(v, newDpi, oldDpi); };
        ::SetWindowPos(child, nullptr, scaled(at.left), scaled(at.top), scaled(at.right) - scaled(at.left),
                       scaled(at.bottom) - scaled(at.top), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Only now has every child let go of the old fonts; deleted earlier, they would still be in
    // use for drawing.
    for (const Swap& swap : swaps)
        if (swap.from != nullptr && swap.from != swap.to) ::DeleteObject(swap.from);
    // Last: a form that lays itself out on WM_SIZE does so for the new DPI.
    if (const auto* suggested = reinterpret_cast<const RECT*>(lParam))
        ::SetWindowPos(form, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(form, nullptr, TRUE);
    return true;
}

const wchar_t* RegisterFormClass(const wchar_t* className, WNDPROC proc, HICON icon) {
    WNDCLASSEXW existing{sizeof existing};
    // A class name can be registered once per module, so the first call decides: a later call with
    // another procedure or icon changes nothing.
    if (::GetClassInfoExW(::GetModuleHandleW(nullptr), className, &existing)) return className;
    WNDCLASSEXW wc{sizeof wc};
    wc.lpfnWndProc = proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // Windows takes a system colour in place of a brush when 1 is added to its index.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = className;
    wc.hIcon = icon ? icon : ProgramIcon(32);
    wc.hIconSm = ProgramIcon(16);
    ::RegisterClassExW(&wc);
    return className;
}

// LR_SHARED leaves the icon to the system, so callers must not destroy it.
HICON ProgramIcon(int size) {
    return static_cast<HICON>(
        ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_SHARED));
}

Font::Font(bool bold, int heightPoints, bool underline)
    : bold_(bold), heightPoints_(heightPoints), underline_(underline) {
    // The system's DPI, to match the sizes AddChild gives new controls.
    font_ = Make(SystemDpi());
}

HFONT Font::Make(int dpi) const {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    LOGFONTW lf{};
    // The system's message font is given for the system's DPI.
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        lf = metrics.lfMessageFont;
        lf.lfHeight = ::MulDiv(lf.lfHeight, dpi, SystemDpi());
    } else {
        // A negative height asks for the height of the characters without the internal leading.
        lf.lfHeight = -::MulDiv(12, dpi, 96);
        lstrcpyW(lf.lfFaceName, L"MS Shell Dlg");
    }
    // Points become 96-DPI pixels first, in whole numbers: 9 points give 12, then 15 at 120 DPI.
    // Zero keeps the height chosen above.
    if (heightPoints_ > 0) lf.lfHeight = -::MulDiv(heightPoints_ * 96 / 72, dpi, 96);
    lf.lfWeight = bold_ ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = underline_ ? TRUE : FALSE;
    return ::CreateFontIndirectW(&lf);
}

// Hands the old font to the caller, who must delete it once no control uses it. Null means that
// nothing changed.
HFONT Font::Remake(int dpi) {
    const HFONT made = Make(dpi);
    if (made == nullptr) return nullptr;  // the old one stays in use
    const HFONT old = font_;
    font_ = made;
    return old;
}

Font::~Font() {
    if (font_) ::DeleteObject(font_);
}

namespace {
// '.' transparent, '#' black, 'o' white.
constexpr const char* kHandRows[32] = {
    "................................", "............##..................", "...........#oo#.................",
    "...........#oo#.................", "...........#oo#.................", "...........#oo#.................",
    "...........#oo###...............", "...........#oo#oo###............", "...........#oo#oo#oo###.........",
    "...........#oo#oo#oo#oo#........", ".......##..#oo#oo#oo#oo#........", "......#oo###oo#oo#oo#oo#........",
    "......#oooooooooooooooo#........", "......#oooooooooooooooo#........", ".......#ooooooooooooooo#........",
    "........#oooooooooooooo#........", "........#oooooooooooooo#........", ".........#ooooooooooooo#........",
    "..........#oooooooooooo#........", "...........#ooooooooooo#........", "............#oooooooooo#........",
    "............############........", "............#oooooooooo#........", "............#oooooooooo#........",
    "............############........", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................",
};
}  // namespace

HCURSOR HandPointer() {
    static const HCURSOR cursor = [] {
        // One bit per pixel, four bytes per row. AND 1 with XOR 0 keeps the screen, 0 with 0 draws
        // black, 0 with 1 draws white.
        BYTE andPlane[32 * 4];
        BYTE xorPlane[32 * 4];
        for (int row = 0; row < 32; ++row) {
            for (int byte = 0; byte < 4; ++byte) {
                BYTE a = 0, x = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const char pixel = kHandRows[row][byte * 8 + bit];
                    // The leftmost pixel is the highest bit: column 12 is byte 1, bit 4, mask
                    // 0x08.
                    const BYTE mask = static_cast<BYTE>(0x80 >> bit);
                    if (pixel == '.') a |= mask;  // screen shows through
                    if (pixel == 'o') x |= mask;  // white
                }
                andPlane[row * 4 + byte] = a;
                xorPlane[row * 4 + byte] = x;
            }
        }
        // The hot spot, column 12 of row 1, lies on the fingertip's outline.
        HCURSOR made = ::CreateCursor(::GetModuleHandleW(nullptr), 12, 1, 32, 32, andPlane, xorPlane);
        return made ? made : ::LoadCursorW(nullptr, IDC_HAND);
    }();
    return cursor;
}

namespace {
// Position and size are for 96 DPI. For a child window the menu argument carries the control's id.
// The font is only lent to the control, and the result is null when creation fails.
HWND AddChild(HWND parent, const wchar_t* cls, int id, const std::wstring& text, DWORD style, int x, int y, int w,
              int h, HFONT font) {
    HWND child = ::CreateWindowExW(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, Scale(x), Scale(y),
                                   Scale(w), Scale(h), parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   ::GetModuleHandleW(nullptr), nullptr);
    if (child && font) ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
}
}  // namespace

HWND AddButton(HWND parent, int id, const std::wstring& text, int x, int y, int w, int h, HFONT font) {
    return AddChild(parent, L"BUTTON", id, text, WS_TABSTOP | BS_PUSHBUTTON, x, y, w, h, font);
}

HWND AddLabel(HWND parent, int id, const std::wstring& text, int x, int y, int w, int h, HFONT font,
              DWORD extraStyle) {
    // SS_LEFT is zero, so extraStyle may choose another alignment.
    return AddChild(parent, L"STATIC", id, text, SS_LEFT | extraStyle, x, y, w, h, font);
}

// The size is that of the client area; the frame is added around it. self reaches the window
// procedure as lpCreateParams in WM_NCCREATE and WM_CREATE.
HWND CreateForm(const wchar_t* className, const std::wstring& caption, DWORD style, int clientWidth,
                int clientHeight, void* self) {
    RECT rect{0, 0, Scale(clientWidth), Scale(clientHeight)};
    ::AdjustWindowRectEx(&rect, style, FALSE, 0);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    // Centred on the primary screen; a form larger than the screen starts at 0, which keeps its
    // caption within reach.
    return ::CreateWindowExW(0, className, caption.c_str(), style, x > 0 ? x : 0, y > 0 ? y : 0, width, height,
                             nullptr, nullptr, ::GetModuleHandleW(nullptr), self);
}

}  // namespace kestrine::ui
