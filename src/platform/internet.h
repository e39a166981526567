#pragma once
// WinINet: the root session, opened addresses, their HTTP answer and reads.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/errors.h"
#include "platform/handles.h"

namespace kestrine::platform {

struct OpenedInternet {
    InternetHandle handle;
    Win32Result result;
};

// InternetOpenA with direct access (no proxy), no proxy names and flags 0.
OpenedInternet OpenInternetSession(const std::string& userAgent);

// InternetOpenUrlA with no extra headers, INTERNET_FLAG_RELOAD (always from
// the server, never from a cache) and context 0.
OpenedInternet OpenInternetAddress(const InternetHandle& session, const std::string& url);

// The HTTP status of an opened address, or nothing when it has none.
std::optional<std::uint32_t> HttpStatusCode(const InternetHandle& address);
// The Content-Length the server gave, or nothing when it gave none.
std::optional<std::uint64_t> HttpContentLength(const InternetHandle& address);

// WinINet's text for one of its error codes (12001 to 12175), or the
// system's for any other, followed by the code: "... (WinINet error 12029)".
std::wstring InternetErrorText(std::uint32_t code);

struct InternetRead {
    Win32Result result;
    std::size_t bytes = 0;  // 0 with a good result: the end of the body
};
// One InternetReadFile into the buffer.
InternetRead ReadInternet(const InternetHandle& address, char* buffer, std::size_t size);

}  // namespace kestrine::platform
