/*
 * Fetches web addresses through WinINet and turns its answers into results and plain numbers. A
 * caller opens a session, opens an address with it, may query status and length, and then calls
 * ReadInternet until it reports success with 0 bytes. The session has to stay open while the
 * address handle is in use.
 */
#include "platform/internet.h"

#include <windows.h>
#include <wininet.h>

namespace kestrine::platform {

OpenedInternet OpenInternetSession(const std::string& userAgent) {
    OpenedInternet out;
    out.handle.reset(::InternetOpenA(userAgent.c_str(), INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    out.result = out.handle ? Win32Result::Success() : Win32Result::Failure(::GetLastError());
    return out;
}

// Success means that a server answered, not that it had the page: a 404 also gives a handle, so
// HttpStatusCode has to be checked. INTERNET_FLAG_RELOAD fetches from the server instead of the
// cache.
OpenedInternet OpenInternetAddress(const InternetHandle& session, const std::string& url) {
    OpenedInternet out;
    out.handle.reset(::InternetOpenUrlA(static_cast<HINTERNET>(session.get()), url.c_str(), nullptr, 0,
                                        INTERNET_FLAG_RELOAD, 0));
    out.result = out.handle ? Win32Result::Success() : Win32Result::Failure(::GetLastError());
    return out;
}

namespace {

// Asks for text, since WinINet's numeric form holds only 32 bits and would not fit a length such
// as 5000000000. A value too long for the buffer makes the query fail.
std::optional<std::string> QueryHeaderText(const InternetHandle& address, DWORD what) {
    char buffer[64] = {};
    DWORD size = sizeof buffer - 1;
    DWORD index = 0;
    if (!::HttpQueryInfoA(static_cast<HINTERNET>(address.get()), what, buffer, &size, &index)) return std::nullopt;
    return std::string(buffer, size < sizeof buffer ? size : sizeof buffer - 1);
}

// Decimal digits only; nothing for an empty or overlong text.
std::optional<std::uint64_t> DecimalValue(const std::string& text) {
    // Eighteen digits stay below 10^18, so the sum cannot overflow 64 bits.
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // "206" builds up as 2, 20, 206.
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

}  // namespace

std::optional<std::uint32_t> HttpStatusCode(const InternetHandle& address) {
    const auto text = QueryHeaderText(address, HTTP_QUERY_STATUS_CODE);
    if (!text) return std::nullopt;
    const auto value = DecimalValue(*text);
    if (!value || *value > 999) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

// A response without this header gives nothing, which means an unknown length, not 0.
std::optional<std::uint64_t> HttpContentLength(const InternetHandle& address) {
    const auto text = QueryHeaderText(address, HTTP_QUERY_CONTENT_LENGTH);
    if (!text) return std::nullopt;
    return DecimalValue(*text);
}

std::wstring InternetErrorText(std::uint32_t code) {
    constexpr std::uint32_t kFirst = 12000, kLast = 12175;  // INTERNET_ERROR_BASE to INTERNET_ERROR_LAST
    // The base value 12000 itself goes to the system's texts; 12001 to 12175 are looked up in
    // wininet.dll.
    if (code <= kFirst || code > kLast) return SystemErrorText(code);
    std::wstring text;
    wchar_t* buffer = nullptr;
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                         FORMAT_MESSAGE_IGNORE_INSERTS,
                                     ::GetModuleHandleW(L"wininet.dll"), code, 0,
                                     reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (n != 0 && buffer != nullptr) text.assign(buffer, n);
    ::LocalFree(buffer);
    // Trimmed so that the number can follow on the same line: "Text.\r\n" for 12007 becomes "Text
    // (WinINet error 12007)".
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    const std::wstring number = L"WinINet error " + std::to_wstring(code);
    return text.empty() ? number : text + L" (" + number + L")";
}

InternetRead ReadInternet(const InternetHandle& address, char* buffer, std::size_t size) {
    InternetRead out;
    DWORD got = 0;
    if (!::InternetReadFile(static_cast<HINTERNET>(address.get()), buffer, static_cast<DWORD>(size), &got)) {
        out.result = Win32Result::Failure(::GetLastError());
        return out;
    }
    out.result = Win32Result::Success();
    // Fewer bytes than size do not mean the end; only 0 does.
    out.bytes = got;
    return out;
}

}  // namespace kestrine::platform
