#pragma once
// Time: waits, the current time and date as the user's settings write them,
// a monotonic millisecond count, and the system beep.
#include <cstdint>
#include <string>

namespace kestrine::platform {

void SleepMilliseconds(std::uint32_t milliseconds);
std::wstring CurrentTimeText();       // the system's time format
std::wstring CurrentShortDateText();  // the system's short date format
std::uint64_t MonotonicMilliseconds();
struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
LocalTime CurrentLocalTime();
void SystemBeep();

}  // namespace kestrine::platform
