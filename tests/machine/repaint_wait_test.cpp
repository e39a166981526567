// The wait that lets windows repaint while a step waits for a service: paint
// runs, clicks and commands stay queued for the events that run after it.
#include "platform/events.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace kestrine {
namespace {

int g_paints = 0;
int g_inputs = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            ::BeginPaint(window, &paint);
            ::EndPaint(window, &paint);
            ++g_paints;
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_COMMAND:
        case WM_TIMER:
            ++g_inputs;
            return 0;
        default:
            return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

TEST(WaitRepaintingOnly, RepaintsButLeavesClicksCommandsAndTimersQueued) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = CountingProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KestrineRepaintWaitTest";
    ASSERT_NE(::RegisterClassW(&windowClass), 0);
    HWND window = ::CreateWindowW(windowClass.lpszClassName, L"repaint", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                  100, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    platform::PumpPendingEventsNow();  // what showing the window brought

    g_paints = 0;
    g_inputs = 0;
    ::InvalidateRect(window, nullptr, TRUE);
    ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ::PostMessageW(window, WM_COMMAND, 1, 0);
    ::SetTimer(window, 1, 10, nullptr);
    platform::WaitRepaintingOnly(200);
    EXPECT_GE(g_paints, 1);
    EXPECT_EQ(g_inputs, 0);

    ::KillTimer(window, 1);
    platform::PumpPendingEventsNow();
    EXPECT_EQ(g_inputs, 2);  // both were still waiting
    ::DestroyWindow(window);
    ::UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
}

}  // namespace
}  // namespace kestrine
