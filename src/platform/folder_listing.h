#pragma once
// What a folder holds, and removing the folders and links found in it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace kestrine::platform {

namespace file_attribute {
inline constexpr std::uint32_t Directory = 0x10;
inline constexpr std::uint32_t ReparsePoint = 0x400;  // a junction or symbolic link
}  // namespace file_attribute

struct FolderEntry {
    std::wstring name;
    std::uint32_t attributes = 0;
    std::uint64_t length = 0;  // as the listing gave it
    bool IsFolder() const { return (attributes & file_attribute::Directory) != 0; }
    bool IsLink() const { return (attributes & file_attribute::ReparsePoint) != 0; }
};

struct FolderListing {
    Win32Result result;
    std::vector<FolderEntry> entries;  // in the order the system lists them, without "." and ".."
};
// Everything directly in the folder (FindFirstFile / FindNextFile on folder\*).
FolderListing ListFolder(const std::wstring& folder);

// RemoveDirectory: fails unless the folder is empty.
Win32Result RemoveEmptyFolder(const std::wstring& path);

// Removes a junction or symbolic link, file or folder, and nothing behind it:
// the path is opened as the link itself and deleted through that handle only
// when the opened object is a reparse point. Wine opens what a Unix symbolic
// link points to, so there it fails with ERROR_NOT_A_REPARSE_POINT.
Win32Result RemoveLink(const std::wstring& path);

}  // namespace kestrine::platform
