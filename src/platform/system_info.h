#pragma once
// What a result file says of the machine and the run: the computer, the
// account, whether it runs elevated, the Windows version, the time in UTC.
#include <string>

namespace kestrine::platform {

std::wstring ComputerName();  // empty when the system does not say
std::wstring UserName();      // the account the program runs as
// True when the process token is elevated (or the account is SYSTEM).
bool RunsElevated();
// "10.0.19045", from the kernel's own version (not the compatibility shim's).
std::wstring WindowsVersionText();
// The current time in UTC as ISO 8601: "2026-12-26T06:10:00Z".
std::wstring CurrentUtcTimeText();

}  // namespace kestrine::platform
