/*
 * Wraps the Win32 file calls so that each outcome comes back as a value: a result with the error
 * code, an optional or a bool. The writers share WriteAll and differ in how they open the file and
 * what they do on failure: appends cut the file back to its old length, new and durable files are
 * deleted, and a replacement is built in a temporary file and then moved into place. Handles close
 * at scope end, and several functions depend on that happening before they delete or move by path.
 */
#include "platform/files.h"

#include <windows.h>

#include <string_view>

#include "platform/handles.h"
#include "platform/held_folder.h"

namespace kestrine::platform {

bool FileExists(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // The invalid value has all bits set, the folder bit included, so it must be ruled out before
    // the bits are tested.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool PathIsGone(const std::wstring& path) {
    if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = ::GetLastError();
    // Other errors, such as access denied, leave open whether something is there, so they count as
    // not gone.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::optional<std::uint64_t> FileLength(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
    // High half 1 and low half 10 give 4294967306 bytes.
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

FileBytes ReadWholeFile(const std::wstring& path) {
    FileBytes out;
    // Others may read and write meanwhile, so the length can change during the read; they cannot
    // delete or rename the file until the handle closes.
    KernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        out.result = Win32Result::Failure(::GetLastError());
        return out;
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) {
        out.result = Win32Result::Failure(::GetLastError());
        return out;
    }
    // The limit is 2147483647 bytes, which also keeps each read request within a DWORD. Nothing is
    // allocated before this check.
    if (size.QuadPart > 0x7FFFFFFF) {
        out.result = Win32Result::Failure(ERROR_FILE_TOO_LARGE);
        return out;
    }
    out.bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < out.bytes.size()) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), out.bytes.data() + done, static_cast<DWORD>(out.bytes.size() - done), &got,
                        nullptr)) {
            out.result = Win32Result::Failure(::GetLastError());
            // A failed read gives back no partial content.
            out.bytes.clear();
            return out;
        }
        if (got == 0) break;  // shrank while we read
        done += got;
    }
    // Trims the unread tail: 100 bytes expected but 80 read leaves 80, and still counts as
    // success. Growth past the first length is not read.
    out.bytes.resize(done);
    out.result = Win32Result::Success();
    return out;
}

namespace {

// Writes from the current file position and continues after short writes. Empty input succeeds
// without a write.
Win32Result WriteAll(HANDLE file, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD wrote = 0;
        if (!::WriteFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &wrote, nullptr))
            return Win32Result::Failure(::GetLastError());
        // Without this a write that reports success but moves no bytes would loop for ever.
        if (wrote == 0) return Win32Result::Failure(ERROR_WRITE_FAULT);
        done += wrote;
    }
    return Win32Result::Success();
}

// Writes the bytes at the end of the opened file, all or nothing.
Win32Result AppendThrough(HANDLE file, const std::string& bytes) {
    // The rollback point: if a 100-byte file takes 30 of 50 new bytes and then fails, it is cut
    // back to 100.
    LARGE_INTEGER oldEnd{};
    if (!::SetFilePointerEx(file, LARGE_INTEGER{}, &oldEnd, FILE_END)) return Win32Result::Failure(::GetLastError());
    Win32Result written = WriteAll(file, bytes);
    // A failed flush is treated like a failed write, so the appended bytes are taken off again.
    if (written.ok && !::FlushFileBuffers(file)) written = Win32Result::Failure(::GetLastError());
    if (!written.ok) {
        // Leave no partial entry behind.
        ::SetFilePointerEx(file, oldEnd, nullptr, FILE_BEGIN);
        ::SetEndOfFile(file);
    }
    return written;
}

// The last part of a path, after its last backslash or slash.
std::wstring_view LastPart(std::wstring_view path) {
    // "C:\data\a.txt" gives "a.txt"; a path ending in a separator gives an empty part. The result
    // views the caller's string, which must outlive it.
    const std::size_t at = path.find_last_of(L"\\/");
    return at == std::wstring_view::npos ? path : path.substr(at + 1);
}

// Whether the opened file is the file its name named: no reparse point, one
// name only, and (for the links Wine follows even when asked not to, where
// the handle shows a plain file) the name the system resolved is the name asked.
bool IsThePlainFileNamed(HANDLE file, const std::wstring& path) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(file, &information)) return false;
    if (information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) return false;
    // A second hard link would mean the same content is reachable under another name.
    if (information.nNumberOfLinks != 1) return false;
    const std::wstring resolved = ResolvedPathOf(file);
    // No resolved name to compare is no evidence of a link: the handle's own checks stand.
    if (resolved.empty()) return true;
    // Only the last parts are compared, so a link that resolves to the same name in another folder
    // is not caught by this comparison.
    const std::wstring_view asked = LastPart(path), got = LastPart(resolved);
    // Ignores case, as Windows file names do, and does not depend on the locale.
    return ::CompareStringOrdinal(asked.data(), static_cast<int>(asked.size()), got.data(),
                                  static_cast<int>(got.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

// Opens or creates the file in one call. Other writers are shut out while it is open, so the old
// end used for the rollback stays valid.
Win32Result AppendToFile(const std::wstring& path, const std::string& bytes) {
    KernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return Win32Result::Failure(::GetLastError());
    return AppendThrough(file.get(), bytes);
}

// The file is opened first and judged through its handle, so the file checked is the file written,
// even if the name changes hands in between.
Win32Result AppendToPlainFile(const std::wstring& path, const std::string& bytes) {
    constexpr DWORD kAccess = GENERIC_READ | GENERIC_WRITE;
    // Opens a reparse point itself instead of its target, which lets the check see and refuse it.
    constexpr DWORD kFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    KernelHandle file(::CreateFileW(path.c_str(), kAccess, FILE_SHARE_READ, nullptr, OPEN_EXISTING, kFlags, nullptr));
    bool made = false;
    // Only a missing file leads to creation; a missing folder or a denied open keeps its error and
    // fails below.
    if (!file && ::GetLastError() == ERROR_FILE_NOT_FOUND) {
        // A new file may be taken away again, so it is opened with the right to delete it.
        file.reset(::CreateFileW(path.c_str(), kAccess | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW, kFlags,
                                 nullptr));
        // Remembers that this call created the file, since only then may a refusal delete it.
        made = file.valid();
        // Made by someone else in the meantime: it is looked at like any other.
        if (!file && ::GetLastError() == ERROR_FILE_EXISTS)
            file.reset(::CreateFileW(path.c_str(), kAccess, FILE_SHARE_READ, nullptr, OPEN_EXISTING, kFlags, nullptr));
    }
    if (!file) return Win32Result::Failure(::GetLastError());
    if (!IsThePlainFileNamed(file.get(), path)) {
        if (made) {
            // Wine makes a link's missing target: what was made through it goes again.
            FILE_DISPOSITION_INFO disposition{TRUE};
            ::SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition, sizeof disposition);
        }
        return Win32Result::Failure(ERROR_CANT_ACCESS_FILE);
    }
    return AppendThrough(file.get(), bytes);
}

// Truncates an existing file at once, so a failed write leaves it partial. Nothing is flushed;
// WriteDurableFile does that.
Win32Result WriteWholeFile(const std::wstring& path, const std::string& bytes) {
    KernelHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
    if (!file) return Win32Result::Failure(::GetLastError());
    return WriteAll(file.get(), bytes);
}

Win32Result WriteDurableFile(const std::wstring& path, const std::string& bytes) {
    // Declared outside the block so that the handle, which shares nothing, is closed before the
    // delete by path.
    Win32Result written;
    {
        KernelHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                        nullptr));
        if (!file) return Win32Result::Failure(::GetLastError());
        written = WriteAll(file.get(), bytes);
        if (written.ok && !::FlushFileBuffers(file.get())) written = Win32Result::Failure(::GetLastError());
        LARGE_INTEGER length{};
        if (written.ok && !::GetFileSizeEx(file.get(), &length)) written = Win32Result::Failure(::GetLastError());
        // The file was emptied on opening, so its length must equal the bytes given.
        if (written.ok && static_cast<std::uint64_t>(length.QuadPart) != bytes.size())
            written = Win32Result::Failure(ERROR_WRITE_FAULT);
    }
    if (!written.ok) ::DeleteFileW(path.c_str());
    return written;
}

Win32Result WriteNewFile(const std::wstring& path, const std::string& bytes) {
    // The system checks and creates in one step, so a file made by someone else just before is
    // never overwritten.
    KernelHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
    if (!file) return Win32Result::Failure(::GetLastError());
    const Win32Result written = WriteAll(file.get(), bytes);
    if (!written.ok) {
        // Closes the handle first: it does not share deletion, so the delete would fail while it
        // is open.
        file.reset();
        ::DeleteFileW(path.c_str());
    }
    return written;
}

Win32Result ReplaceFileContent(const std::wstring& path, const std::wstring& tempPath, const std::string& bytes) {
    {
        // A leftover temporary file from an earlier run is overwritten.
        KernelHandle file(::CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return Win32Result::Failure(::GetLastError());
        Win32Result written = WriteAll(file.get(), bytes);
        // Flushed before the move, so the new name does not come to stand for content that is not
        // yet on the disk.
        if (written.ok && !::FlushFileBuffers(file.get())) written = Win32Result::Failure(::GetLastError());
        if (!written.ok) {
            file.reset();
            ::DeleteFileW(tempPath.c_str());
            return written;
        }
    }
    // The block above has closed the temporary file, which could not be moved while held open
    // without sharing.
    if (!::MoveFileExW(tempPath.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Saved first, because the delete may overwrite the thread's last error.
        const DWORD error = ::GetLastError();
        ::DeleteFileW(tempPath.c_str());
        return Win32Result::Failure(error);
    }
    return Win32Result::Success();
}

Win32Result DeleteFilePath(const std::wstring& path) {
    if (::DeleteFileW(path.c_str())) return Win32Result::Success();
    return Win32Result::Failure(::GetLastError());
}

Win32Result RenameFile(const std::wstring& from, const std::wstring& to) {
    // Copying is not allowed by the flags, so a move to another volume fails.
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Win32Result::Success();
    return Win32Result::Failure(::GetLastError());
}

Win32Result MakeFolder(const std::wstring& path) {
    // A folder already there is a failure too, with ERROR_ALREADY_EXISTS.
    if (::CreateDirectoryW(path.c_str(), nullptr)) return Win32Result::Success();
    return Win32Result::Failure(::GetLastError());
}

Win32Result MarkForDeletionAtRestart(const std::wstring& path) {
    // The null target means delete. Success says only that the request was recorded; the file
    // stays until the restart.
    if (::MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return Win32Result::Success();
    return Win32Result::Failure(::GetLastError());
}

// Replaces the whole set of attributes, so read-only, hidden and system all go.
Win32Result SetNormalAttributes(const std::wstring& path) { return SetFileAttributesTo(path, FILE_ATTRIBUTE_NORMAL); }

bool HasReadOnlyHiddenOrSystem(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // Unreadable attributes give true, so a caller does not take the file for an ordinary one.
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    return (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
}

std::optional<std::uint32_t> FileAttributes(const std::wstring& path) {
    // Folders are answered too, unlike in FileLength.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return attributes;
}

Win32Result SetFileAttributesTo(const std::wstring& path, std::uint32_t attributes) {
    if (::SetFileAttributesW(path.c_str(), attributes)) return Win32Result::Success();
    return Win32Result::Failure(::GetLastError());
}

}  // namespace kestrine::platform
