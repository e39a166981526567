#include "ui/window_kit.h"

namespace kestrine::ui {

int Scale(int pixels) {
    static const int dpi = [] {
        HDC screen = ::GetDC(nullptr);
        const int value = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
        if (screen) ::ReleaseDC(nullptr, screen);
        return value > 0 ? value : 96;
    }();
    return ::MulDiv(pixels, dpi, 96);
}

const wchar_t* RegisterFormClass(const wchar_t* className, WNDPROC proc, HICON icon) {
    WNDCLASSEXW existing{sizeof existing};
    if (::GetClassInfoExW(::GetModuleHandleW(nullptr), className, &existing)) return className;
    WNDCLASSEXW wc{sizeof wc};
    wc.lpfnWndProc = proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = className;
    wc.hIcon = icon ? icon : ProgramIcon(32);
    wc.hIconSm = ProgramIcon(16);
    ::RegisterClassExW(&wc);
    return className;
}

HICON ProgramIcon(int size) {
    return static_cast<HICON>(
        ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_SHARED));
}

Font::Font(bool bold, int heightPoints, bool underline) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    LOGFONTW lf{};
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        lf = metrics.lfMessageFont;
    } else {
        lf.lfHeight = -Scale(12);
        lstrcpyW(lf.lfFaceName, L"MS Shell Dlg");
    }
    if (heightPoints > 0) lf.lfHeight = -Scale(heightPoints * 96 / 72);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = underline ? TRUE : FALSE;
    font_ = ::CreateFontIndirectW(&lf);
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
        BYTE andPlane[32 * 4];
        BYTE xorPlane[32 * 4];
        for (int row = 0; row < 32; ++row) {
            for (int byte = 0; byte < 4; ++byte) {
                BYTE a = 0, x = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const char pixel = kHandRows[row][byte * 8 + bit];
                    const BYTE mask = static_cast<BYTE>(0x80 >> bit);
                    if (pixel == '.') a |= mask;  // screen shows through
                    if (pixel == 'o') x |= mask;  // white
                }
                andPlane[row * 4 + byte] = a;
                xorPlane[row * 4 + byte] = x;
            }
        }
        HCURSOR made = ::CreateCursor(::GetModuleHandleW(nullptr), 12, 1, 32, 32, andPlane, xorPlane);
        return made ? made : ::LoadCursorW(nullptr, IDC_HAND);
    }();
    return cursor;
}

namespace {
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
    return AddChild(parent, L"STATIC", id, text, SS_LEFT | extraStyle, x, y, w, h, font);
}

HWND CreateForm(const wchar_t* className, const std::wstring& caption, DWORD style, int clientWidth,
                int clientHeight, void* self) {
    RECT rect{0, 0, Scale(clientWidth), Scale(clientHeight)};
    ::AdjustWindowRectEx(&rect, style, FALSE, 0);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    return ::CreateWindowExW(0, className, caption.c_str(), style, x > 0 ? x : 0, y > 0 ? y : 0, width, height,
                             nullptr, nullptr, ::GetModuleHandleW(nullptr), self);
}

}  // namespace kestrine::ui
