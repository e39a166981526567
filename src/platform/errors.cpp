/*
 * Turns Win32 error codes into readable text, with a numbered fallback so the result is never
 * empty.
 */
#include "platform/errors.h"

#include <windows.h>

namespace kestrine::platform {

std::uint32_t LastError() { return ::GetLastError(); }

std::wstring SystemErrorText(std::uint32_t code) {
    wchar_t* buffer = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text;
    // The count leaves out the terminating null, so the text takes exactly the message's
    // characters.
    if (n != 0 && buffer != nullptr) text.assign(buffer, n);
    ::LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
    // Also reached when the message held only blanks.
    if (text.empty()) text = L"Unknown error " + std::to_wstring(code);
    return text;
}

}  // namespace kestrine::platform
