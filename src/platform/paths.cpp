/*
 * Wraps Win32 path calls that report the length they need, growing or sizing a buffer to fit.
 * FullPath answers a failure with an empty string, while LongPath and ExpandEnvironmentText give
 * the input back.
 */
#include "platform/paths.h"

#include <windows.h>

namespace kestrine::platform {

std::wstring FullPath(const std::wstring& path) {
    if (path.empty()) return {};
    std::wstring buffer(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD n = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (n == 0) return {};
        // On success the count leaves out the NUL; otherwise it is the size needed with it. A
        // 259-character result fits the first 260, while a 300-character one returns 301 and is
        // retried with 302.
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.assign(n + 1, L'\0');
    }
    return {};
}

std::wstring LongPath(const std::wstring& path) {
    if (path.empty()) return path;
    const DWORD needed = ::GetLongPathNameW(path.c_str(), nullptr, 0);
    if (needed == 0) return path;
    std::wstring buffer(needed, L'\0');
    const DWORD n = ::GetLongPathNameW(path.c_str(), buffer.data(), needed);
    // The path may change between the two calls, so a name that no longer fits gives the input
    // back.
    if (n == 0 || n >= needed) return path;
    buffer.resize(n);
    return buffer;
}

std::wstring ExpandEnvironmentText(const std::wstring& text) {
    std::wstring expanded(text.size() + 1, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD needed = ::ExpandEnvironmentStringsW(text.c_str(), expanded.data(), static_cast<DWORD>(expanded.size()));
        if (needed == 0) return text;
        if (needed <= expanded.size()) {
            expanded.resize(needed - 1);  // the count holds the terminating NUL
            return expanded;
        }
        expanded.assign(needed, L'\0');
    }
    return text;
}

bool SameTextIgnoringCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    // An empty view may hold a null pointer, which CompareStringOrdinal rejects.
    if (a.empty()) return true;
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

}  // namespace kestrine::platform
