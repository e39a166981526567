#pragma once
// Paths as the system resolves and compares them.
#include <string>
#include <string_view>

namespace kestrine::platform {

// GetFullPathName: the path made absolute, "." and ".." resolved; empty when
// the call fails.
std::wstring FullPath(const std::wstring& path);
// GetLongPathName: every short (8.3) name in an existing path spelled out;
// the path as given when the call fails.
std::wstring LongPath(const std::wstring& path);
// ExpandEnvironmentStrings: every %NAME% of a set variable replaced by its
// value; the text as given when the call fails.
std::wstring ExpandEnvironmentText(const std::wstring& text);

// Ordinal comparison without regard to case, as the file system compares names.
bool SameTextIgnoringCase(std::wstring_view a, std::wstring_view b);

}  // namespace kestrine::platform
