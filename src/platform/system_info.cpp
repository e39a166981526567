/*
 * Reads facts about the machine, the account, the process and the clock straight from Windows.
 * Each function stands alone, keeps no state and asks afresh on every call. Failures carry no
 * error code: the name and version functions give an empty string, and the elevation check gives
 * false.
 */
#include "platform/system_info.h"

#include <windows.h>

#include <cstdio>

#include "platform/handles.h"

namespace kestrine::platform {

std::wstring ComputerName() {
    wchar_t buffer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!::GetComputerNameW(buffer, &size)) return std::wstring();
    // On success the size counts the characters without the terminating null, unlike GetUserNameW
    // below.
    return std::wstring(buffer, size);
}

std::wstring UserName() {
    wchar_t buffer[257] = {};
    DWORD size = 257;
    if (!::GetUserNameW(buffer, &size) || size == 0) return std::wstring();
    // Here the size includes the terminating null, hence the minus one; the test for 0 above keeps
    // it from wrapping.
    return std::wstring(buffer, size - 1);
}

bool RunsElevated() {
    HANDLE opened = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &opened)) return false;
    const KernelHandle token(opened);
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    return ::GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size) != 0 &&
           elevation.TokenIsElevated != 0;
}

std::wstring WindowsVersionText() {
    // GetVersionEx answers what the manifest lets it; the kernel's own call does not.
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    // ntdll is loaded in every Win32 process, so this takes no reference and nothing has to be
    // freed.
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr) return std::wstring();
    const auto getVersion =
        reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")));
    if (getVersion == nullptr) return std::wstring();
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (getVersion(&info) != 0) return std::wstring();
    return std::to_wstring(info.dwMajorVersion) + L"." + std::to_wstring(info.dwMinorVersion) + L"." +
           std::to_wstring(info.dwBuildNumber);
}

std::wstring CurrentUtcTimeText() {
    SYSTEMTIME now{};
    ::GetSystemTime(&now);
    wchar_t text[32] = {};
    std::swprintf(text, 32, L"%04u-%02u-%02uT%02u:%02u:%02uZ", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                  now.wSecond);
    return text;
}

}  // namespace kestrine::platform
