/*
 * Thin wrappers over the system's time functions and its beep, with an empty text when a time or
 * date cannot be formatted.
 */
#include "platform/clock.h"

#include <windows.h>

namespace kestrine::platform {

void SleepMilliseconds(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

std::wstring CurrentTimeText() {
    wchar_t buffer[128] = {};
    const int n = ::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, buffer, 128);
    // The count includes the closing null: "9:41:05" gives 8, of which 7 characters are kept.
    return n > 0 ? std::wstring(buffer, static_cast<size_t>(n - 1)) : std::wstring();
}

LocalTime CurrentLocalTime() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

std::wstring CurrentShortDateText() {
    wchar_t buffer[128] = {};
    const int n = ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, buffer, 128);
    return n > 0 ? std::wstring(buffer, static_cast<size_t>(n - 1)) : std::wstring();
}

// Counts from system start, so changing the clock does not disturb measured intervals.
std::uint64_t MonotonicMilliseconds() { return ::GetTickCount64(); }

void SystemBeep() { ::MessageBeep(MB_OK); }

}  // namespace kestrine::platform
