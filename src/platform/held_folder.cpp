/*
 * Opens folders and files by handle and checks on that handle what was opened before it reads,
 * deletes or renames. A HeldFolder is opened by path or, through Child, relative to its parent's
 * handle, and Check sets valid_ only when the handle resolves to path_. The file methods require
 * valid_ and a bare entry name, open the file with OpenRelative, and compare its resolved path
 * with the folder's resolved path plus the name. RenameAsItself makes a similar comparison for a
 * path without a held folder.
 */
#include "platform/held_folder.h"

#include <windows.h>
#include <winternl.h>

#include <vector>

#include "platform/paths.h"

namespace kestrine::platform {
namespace {

// Stops at three characters so that a drive root keeps its backslash: "C:\Data\" becomes
// "C:\Data", while "C:\" stays.
std::wstring WithoutTrailingSeparators(std::wstring path) {
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

// The path asked for, as the system would resolve a real folder's handle to it.
std::wstring AskedPath(const std::wstring& path) { return WithoutTrailingSeparators(LongPath(FullPath(path))); }

// A separator would lead into another folder, and a colon can name a drive or a stream inside a
// file, so "a\b" and "a.txt:s" are both refused.
bool IsEntryName(const std::wstring& name) {
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/:") == std::wstring::npos;
}

// Opens the entry of that name directly in the folder, relative to the
// folder's handle and without following a reparse point; options add
// FILE_DIRECTORY_FILE or FILE_NON_DIRECTORY_FILE.
KernelHandle OpenRelative(void* folder, const std::wstring& name, ACCESS_MASK access, ULONG share, ULONG options) {
    // UNICODE_STRING counts bytes in 16 bits: 32767 characters make 65534 (0xFFFE), the longest
    // name that fits.
    if (name.size() * sizeof(wchar_t) > 0xFFFE) return KernelHandle();
    UNICODE_STRING text{static_cast<USHORT>(name.size() * sizeof(wchar_t)),
                        static_cast<USHORT>(name.size() * sizeof(wchar_t)), const_cast<PWSTR>(name.c_str())};
    OBJECT_ATTRIBUTES attributes;
    // With the folder's handle as root, the name is looked up in the folder that was opened,
    // whatever its path leads to now.
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK status{};
    HANDLE opened = nullptr;
    // FILE_OPEN takes only an existing entry and creates nothing. Synchronous I/O requires
    // SYNCHRONIZE access and lets ReadFile work without an OVERLAPPED.
    const NTSTATUS result = ::NtCreateFile(&opened, access | SYNCHRONIZE, &attributes, &status, nullptr, 0, share,
                                           FILE_OPEN, options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT,
                                           nullptr, 0);
    // Native calls return a status instead of setting the last error; translating it lets callers
    // use GetLastError as after CreateFileW.
    if (result < 0) {
        ::SetLastError(::RtlNtStatusToDosError(result));
        return KernelHandle();
    }
    return KernelHandle(opened);
}

}  // namespace

// A failed call returns 0, which is below the buffer size, so the text is cut to nothing and comes
// back empty.
std::wstring ResolvedPathOf(void* handle) {
    std::wstring resolved(MAX_PATH + 1, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(handle, resolved.data(), static_cast<DWORD>(resolved.size()),
                                               FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    // When the buffer is too small, the return value is the size needed. There is one retry; a
    // path that has outgrown that buffer too gives an empty result.
    if (length >= resolved.size()) {
        resolved.resize(length + 1);
        length = ::GetFinalPathNameByHandleW(handle, resolved.data(), static_cast<DWORD>(resolved.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length >= resolved.size()) return {};
    }
    resolved.resize(length);
    // The longer prefix is tested first: "\\?\UNC\server\share" must become "\\server\share", but
    // the shorter test would match it too and leave "UNC\server\share".
    if (resolved.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\" + resolved.substr(8);
    if (resolved.compare(0, 4, L"\\\\?\\") == 0) return resolved.substr(4);
    return resolved;
}

// READ_CONTROL is requested for Access, which reads the owner and access list from this same
// handle.
HeldFolder::HeldFolder(const std::wstring& path) : path_(path) {
    // No delete sharing: while held, the folder cannot be renamed or removed.
    handle_.reset(::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | READ_CONTROL,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    Check();
}

HeldFolder HeldFolder::Child(const std::wstring& name) const {
    HeldFolder child;
    if (!valid_ || !IsEntryName(name)) return child;
    // Set before Check runs, because Check compares the opened handle with path_.
    child.path_ = path_ + L"\\" + name;
    child.handle_ = OpenRelative(handle_.get(), name, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | READ_CONTROL,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_DIRECTORY_FILE);
    child.Check();
    return child;
}

// Starts from false, so an early return leaves the folder invalid and the methods that use its
// handle refuse to work.
void HeldFolder::Check() {
    valid_ = false;
    if (!handle_) return;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(handle_.get(), FileAttributeTagInfo, &tag, sizeof tag)) return;
    if ((tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return;
    const std::wstring resolved = ResolvedPathOf(handle_.get());
    valid_ = !resolved.empty() && SameTextIgnoringCase(resolved, AskedPath(path_));
}

FileBytes HeldFolder::ReadPlainFile(const std::wstring& name) const {
    FileBytes out;
    // The answer for the checks below that return without setting a result of their own.
    out.result = Win32Result::Failure(ERROR_CANT_ACCESS_FILE);
    if (!valid_ || !IsEntryName(name)) return out;
    // Sharing only reads keeps others from opening the file to write or delete while it is read;
    // if a writer already has it open, this open fails.
    const KernelHandle file = OpenRelative(handle_.get(), name, FILE_READ_DATA | FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ, FILE_NON_DIRECTORY_FILE);
    if (!file) {
        out.result = Win32Result::Failure(::GetLastError());
        return out;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(file.get(), &information)) return out;
    // A second hard link would give the same file another path, perhaps outside this folder, so a
    // link count of 2 is refused.
    const bool plain = (information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0 &&
                       information.nNumberOfLinks == 1;
    // Resolved from the handle, not taken from path_: for a folder at "C:\Data" and the name
    // "a.txt", the file must resolve to "C:\Data\a.txt", ignoring case.
    const std::wstring folder = ResolvedPathOf(handle_.get());
    if (!plain || folder.empty() || !SameTextIgnoringCase(ResolvedPathOf(file.get()), folder + L"\\" + name)) return out;
    const std::uint64_t size = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    // Keeps the size within the DWORD that ReadFile takes: 2147483647 bytes pass, one more is
    // refused.
    if (size > 0x7FFFFFFF) {
        out.result = Win32Result::Failure(ERROR_FILE_TOO_LARGE);
        return out;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    // A read may deliver less than was asked, so each one continues at done; 0 bytes mean the file
    // ended early.
    while (done < bytes.size()) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, nullptr)) {
            out.result = Win32Result::Failure(::GetLastError());
            return out;
        }
        if (got == 0) break;
        done += got;
    }
    // A file cut short meanwhile is read as far as it goes; one grown is read as it was checked.
    bytes.resize(done);
    out.bytes = std::move(bytes);
    out.result = Win32Result::Success();
    return out;
}

FolderAccessList HeldFolder::Access() const {
    if (!valid_) {
        FolderAccessList none;
        none.result = Win32Result::Failure(ERROR_INVALID_HANDLE);
        return none;
    }
    return ReadHandleAccess(handle_.get());
}

Win32Result HeldFolder::DeletePlainFile(const std::wstring& name) const {
    if (!valid_ || !IsEntryName(name)) return Win32Result::Failure(ERROR_CANT_ACCESS_FILE);
    const std::wstring folder = ResolvedPathOf(handle_.get());
    // Opened through the folder's handle: a folder put in its place by name is never reached.
    const KernelHandle file = OpenRelative(handle_.get(), name, DELETE | FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_NON_DIRECTORY_FILE);
    if (!file) return Win32Result::Failure(::GetLastError());
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(file.get(), &information)) return Win32Result::Failure(::GetLastError());
    const bool plain = (information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0 &&
                       information.nNumberOfLinks == 1;
    // The file that opened must be this folder's entry of that name, not what a link leads to.
    if (!plain || folder.empty() || !SameTextIgnoringCase(ResolvedPathOf(file.get()), folder + L"\\" + name))
        return Win32Result::Failure(ERROR_CANT_ACCESS_FILE);
    // Only marks the file: it goes when its last handle closes, so another program that still has
    // it open can delay that beyond this method's return.
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!::SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition, sizeof disposition))
        return Win32Result::Failure(::GetLastError());
    return Win32Result::Success();
}

Win32Result RenameAsItself(const std::wstring& path, const std::wstring& newName) {
    if (!IsEntryName(newName)) return Win32Result::Failure(ERROR_INVALID_NAME);
    const KernelHandle entry(::CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!entry) return Win32Result::Failure(::GetLastError());
    // The handle must be the entry of that name: a link opened as the link
    // resolves to its own path, one that was followed to its target does not.
    const std::wstring asked = AskedPath(path);
    if (!SameTextIgnoringCase(ResolvedPathOf(entry.get()), asked)) return Win32Result::Failure(ERROR_CANT_ACCESS_FILE);
    const std::size_t cut = asked.find_last_of(L"\\");
    if (cut == std::wstring::npos) return Win32Result::Failure(ERROR_INVALID_NAME);
    // For "C:\Data\old.txt" and "new.txt", cut is 7 and the target is "C:\Data\new.txt". The
    // parent comes from the checked path, so the entry stays in its folder.
    const std::wstring to = asked.substr(0, cut + 1) + newName;
    // The structure already holds one character of the name, so the zeroed buffer has room for a
    // NUL after the text.
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    // Counted in bytes, not characters: the 15 characters of "C:\Data\new.txt" give 30.
    rename->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
    to.copy(rename->FileName, to.size());
    if (!::SetFileInformationByHandle(entry.get(), FileRenameInfo, rename, static_cast<DWORD>(buffer.size())))
        return Win32Result::Failure(::GetLastError());
    return Win32Result::Success();
}

}  // namespace kestrine::platform
