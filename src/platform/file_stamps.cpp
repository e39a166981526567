/*
 * Reads a file's attributes and times in one query and puts them back in two steps, times through
 * a handle and attributes by path. Times travel as single 64-bit tick counts, split into FILETIME
 * halves only at the system calls.
 */
#include "platform/file_stamps.h"

#include <windows.h>

#include "platform/handles.h"

namespace kestrine::platform {
namespace {

std::uint64_t Ticks(const FILETIME& time) {
    // High half 1 and low half 5 give 4294967301.
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME FileTimeOf(std::uint64_t ticks) {
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace

FileStamp ReadFileStamp(const std::wstring& path) {
    FileStamp out;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        out.result = Win32Result::Failure(::GetLastError());
        return out;
    }
    out.result = Win32Result::Success();
    out.attributes = data.dwFileAttributes;
    out.created = Ticks(data.ftCreationTime);
    out.written = Ticks(data.ftLastWriteTime);
    return out;
}

Win32Result WriteFileStamp(const std::wstring& path, std::uint32_t attributes, std::uint64_t created,
                           std::uint64_t written) {
    {
        // Asks only for the right to change attributes and shares everything, so other open
        // handles are less likely to block it.
        const KernelHandle file(::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return Win32Result::Failure(::GetLastError());
        const FILETIME creation = FileTimeOf(created), lastWrite = FileTimeOf(written);
        // The null leaves the last-access time alone.
        if (!::SetFileTime(file.get(), &creation, nullptr, &lastWrite)) return Win32Result::Failure(::GetLastError());
    }
    // A failure here leaves the new times in place.
    if (!::SetFileAttributesW(path.c_str(), attributes)) return Win32Result::Failure(::GetLastError());
    return Win32Result::Success();
}

}  // namespace kestrine::platform
