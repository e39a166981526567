#pragma once
// A file's attributes and its creation and last-write times, read and set, so
// that a file put back looks as it did.
#include <cstdint>
#include <string>

#include "platform/errors.h"

namespace kestrine::platform {

struct FileStamp {
    Win32Result result;
    std::uint32_t attributes = 0;
    std::uint64_t created = 0;  // FILETIME: 100 ns since 1601, UTC
    std::uint64_t written = 0;
};

FileStamp ReadFileStamp(const std::wstring& path);
// Sets the two times, then the attributes.
Win32Result WriteFileStamp(const std::wstring& path, std::uint32_t attributes, std::uint64_t created,
                           std::uint64_t written);

}  // namespace kestrine::platform
