#include "platform/events.h"

#include <windows.h>

namespace kestrine::platform {
namespace {
constexpr ULONGLONG kPumpIntervalMs = 15;
ULONGLONG g_lastPump = 0;  // the pump's own throttle, not program state
}  // namespace

namespace {
// Lets the active window handle Tab and Enter like a dialog.
bool HandledByActiveWindow(MSG& msg) {
    HWND active = ::GetActiveWindow();
    return active != nullptr && ::IsDialogMessageW(active, &msg);
}
}  // namespace

void PumpPendingEventsNow() {
    g_lastPump = ::GetTickCount64();
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for the main loop
            return;
        }
        if (HandledByActiveWindow(msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

int RunMessageLoop() {
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (HandledByActiveWindow(msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

void PumpPendingEvents() {
    if (::GetTickCount64() - g_lastPump < kPumpIntervalMs) return;
    PumpPendingEventsNow();
}

}  // namespace kestrine::platform
