#pragma once
// Conversions between UTF-16 (what crosses the OS boundary), UTF-8 and the
// machine's ANSI code page.
#include <string>
#include <string_view>

namespace kestrine::platform {

std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);
std::wstring AnsiToWide(std::string_view text);
// Characters outside the ANSI code page become the code page's default character.
std::string WideToAnsi(std::wstring_view text);

}  // namespace kestrine::platform
