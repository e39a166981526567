#pragma once
// Small helpers the forms' window code shares: window classes, child
// controls, fonts and DPI scaling.
#include <windows.h>

#include <initializer_list>
#include <string>

namespace kestrine::ui {

// Pixels at 96 DPI scaled to the system's DPI.
int Scale(int pixels);
// The DPI a form is drawn for: the system's until a WM_DPICHANGED gives another.
int DpiOf(HWND form);
// Pixels at 96 DPI scaled to the form's DPI, for layouts made on WM_SIZE.
int ScaleFor(HWND form, int pixels);

// Registers a window class once per process; returns its name.
const wchar_t* RegisterFormClass(const wchar_t* className, WNDPROC proc, HICON icon = nullptr);

// The program's icon from its resources (null when the exe has none).
HICON ProgramIcon(int size);

// An owned GDI font.
class Font {
public:
    Font() = default;
    explicit Font(bool bold, int heightPoints = 0, bool underline = false);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    HFONT get() const { return font_; }
    // Makes the font again for another DPI; returns the one it had, which
    // the caller deletes once no control holds it.
    HFONT Remake(int dpi);

private:
    HFONT Make(int dpi) const;
    HFONT font_ = nullptr;
    bool bold_ = false;
    int heightPoints_ = 0;
    bool underline_ = false;
};

// WM_DPICHANGED (a form moved to a monitor of another scale): the form takes
// the rectangle Windows suggests, each of its controls is moved and sized by
// the new DPI over the old, and the given fonts are made again for the new
// DPI and handed to the controls that had them. True, with the result set,
// when the message was that one.
bool HandleDpiChange(HWND form, UINT message, WPARAM wParam, LPARAM lParam, std::initializer_list<Font*> fonts,
                     LRESULT& result);

HWND AddButton(HWND parent, int id, const std::wstring& text, int x, int y, int w, int h, HFONT font);
HWND AddLabel(HWND parent, int id, const std::wstring& text, int x, int y, int w, int h, HFONT font,
              DWORD extraStyle = 0);

// The pointing-hand mouse pointer of the about form's links: a 32 x 32
// pointer whose hot spot is the tip of the index finger (column 12, row 1).
// Made once and kept for the run.
HCURSOR HandPointer();

// Runs a form's handler so that no C++ exception ever crosses a window
// procedure (a failure there is dropped, as the forms ignore errors).
template <typename F>
void Guarded(F&& handler) noexcept {
    try {
        handler();
    } catch (...) {
    }
}

// Creates a top-level form window with a client area of the given size (in 96-DPI pixels).
HWND CreateForm(const wchar_t* className, const std::wstring& caption, DWORD style, int clientWidth,
                int clientHeight, void* self);

// Stores/fetches the C++ object behind a form window.
template <typename T>
T* FormFromWindow(HWND hwnd, UINT message, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    return reinterpret_cast<T*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

}  // namespace kestrine::ui
