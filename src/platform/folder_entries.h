#pragma once
// Folder listings: FindFirstFileW / FindNextFileW / FindClose.
#include <cstdint>
#include <functional>
#include <string>

namespace kestrine::platform {

struct FolderEntryInfo {
    std::wstring name;            // cFileName up to its first NUL
    std::uint32_t attributes = 0;  // dwFileAttributes
};

// Calls each for every entry the pattern lists ("C:\WINDOWS\*.*"), the first
// included, until the next fetch fails; false when the listing cannot start.
bool ForEachFolderEntry(const std::wstring& pattern, const std::function<void(const FolderEntryInfo&)>& each);

}  // namespace kestrine::platform
