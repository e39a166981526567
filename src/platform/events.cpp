#include "platform/events.h"

#include <windows.h>

namespace kestrine::platform {
namespace {
constexpr ULONGLONG kPumpIntervalMs = 15;
ULONGLONG g_lastPump = 0;  // the pump's own throttle, not program state
}  // namespace

namespace {
// Lets the active window handle Tab, Enter, Esc and access keys like a
// dialog. Esc is the form's Cancel (its Exit or Close) also where the control
// with the focus takes every key, as the report box does.
bool HandledByActiveWindow(MSG& msg) {
    HWND active = ::GetActiveWindow();
    if (active == nullptr) return false;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE &&
        (msg.hwnd == active || ::IsChild(active, msg.hwnd))) {
        ::SendMessageW(active, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return true;
    }
    return ::IsDialogMessageW(active, &msg);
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

void WaitRepaintingOnly(std::uint32_t milliseconds) {
    const ULONGLONG end = ::GetTickCount64() + milliseconds;
    for (;;) {
        // A window that never validates would hand out WM_PAINT for ever;
        // the budget keeps each round short.
        MSG msg;
        for (int budget = 64; budget > 0 && ::PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); --budget)
            ::DispatchMessageW(&msg);
        const ULONGLONG now = ::GetTickCount64();
        if (now >= end) return;
        // Messages sent from other threads and processes are answered
        // while waiting; they are not user input.
        ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(end - now), QS_PAINT | QS_SENDMESSAGE, 0);
    }
}

void PumpPendingEvents() {
    if (::GetTickCount64() - g_lastPump < kPumpIntervalMs) return;
    PumpPendingEventsNow();
}

}  // namespace kestrine::platform
