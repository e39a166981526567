#include "platform/folders.h"

#include <windows.h>
#include <shlobj.h>

#include <functional>

namespace kestrine::platform {
namespace {

// Calls a "fill this buffer" folder function: it returns the characters
// written, or, when the buffer is too small, the size it needs.
std::wstring ReadFolder(UINT firstBuffer, const std::function<UINT(wchar_t*, UINT)>& call) {
    std::wstring buffer(firstBuffer, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const UINT n = call(buffer.data(), static_cast<UINT>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.assign(n + 1, L'\0');  // the path grew or did not fit: try with what was asked for
    }
    return {};
}

std::wstring KnownFolder(const KNOWNFOLDERID& id) {
    PWSTR path = nullptr;
    std::wstring out;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, 0, nullptr, &path))) out = path;
    ::CoTaskMemFree(path);  // the call may set it on failure too
    return out;
}

}  // namespace

std::wstring WindowsFolder() {
    return ReadFolder(255, [](wchar_t* b, UINT n) { return ::GetWindowsDirectoryW(b, n); });
}

std::wstring SystemFolder() {
    return ReadFolder(255, [](wchar_t* b, UINT n) { return ::GetSystemDirectoryW(b, n); });
}

std::wstring TempFolder() {
    return ReadFolder(100, [](wchar_t* b, UINT n) { return static_cast<UINT>(::GetTempPathW(n, b)); });
}

std::wstring SystemWow64Folder() {
    return ReadFolder(255, [](wchar_t* b, UINT n) { return ::GetSystemWow64DirectoryW(b, n); });
}

std::wstring ProgramDataFolder() {
    wchar_t buffer[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer))) return {};
    return buffer;
}

std::wstring UsersFolder() { return KnownFolder(FOLDERID_UserProfiles); }
std::wstring ProgramFilesFolder() { return KnownFolder(FOLDERID_ProgramFiles); }
std::wstring ProgramFilesX86Folder() { return KnownFolder(FOLDERID_ProgramFilesX86); }
std::wstring LocalAppDataFolder() { return KnownFolder(FOLDERID_LocalAppData); }

std::wstring UserProfileFolder() {
    wchar_t buffer[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, buffer))) return {};
    return buffer;
}

std::wstring ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.assign(path.size() * 2, L'\0');
    }
    const auto slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    if (slash == 2 && path[1] == L':') return path.substr(0, 3);  // a drive root keeps its backslash
    return path.substr(0, slash);
}

}  // namespace kestrine::platform
