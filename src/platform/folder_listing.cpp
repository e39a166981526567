/*
 * Lists a folder into memory and removes empty folders and links, with failures returned as a
 * Win32Result. ListFolder can return entries together with a failure, when the listing breaks off
 * partway. A caller therefore has to look at result before taking entries as complete.
 */
#include "platform/folder_listing.h"

#include <windows.h>

#include "platform/handles.h"

namespace kestrine::platform {

FolderListing ListFolder(const std::wstring& folder) {
    FolderListing out;
    WIN32_FIND_DATAW data;
    FindHandle find(::FindFirstFileW((folder + L"\\*").c_str(), &data));
    if (!find) {
        out.result = Win32Result::Failure(::GetLastError());
        return out;
    }
    do {
        const std::wstring name = data.cFileName;
        // In a do-while, continue goes to the condition, so a skipped entry still fetches the next
        // one.
        if (name == L"." || name == L"..") continue;
        // The size comes in two 32-bit halves: high 1 and low 5 give 4294967301.
        const std::uint64_t length = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        out.entries.push_back(FolderEntry{name, data.dwFileAttributes, length});
    } while (::FindNextFileW(find.get(), &data));
    // FindNextFileW returns false both at the end and on an error; only the last error tells them
    // apart, so it is read at once.
    const DWORD error = ::GetLastError();
    out.result = error == ERROR_NO_MORE_FILES ? Win32Result::Success() : Win32Result::Failure(error);
    return out;
}

Win32Result RemoveEmptyFolder(const std::wstring& path) {
    if (::RemoveDirectoryW(path.c_str())) return Win32Result::Success();
    return Win32Result::Failure(::GetLastError());
}

Win32Result RemoveLink(const std::wstring& path) {
    KernelHandle link(::CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!link) return Win32Result::Failure(::GetLastError());
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(link.get(), FileAttributeTagInfo, &tag, sizeof tag))
        return Win32Result::Failure(::GetLastError());
    // What opened must be the link; deleting anything else would reach behind it.
    if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return Win32Result::Failure(ERROR_NOT_A_REPARSE_POINT);
    // The mark takes effect when the last handle to the link closes, not at the call below.
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!::SetFileInformationByHandle(link.get(), FileDispositionInfo, &disposition, sizeof disposition))
        return Win32Result::Failure(::GetLastError());
    return Win32Result::Success();
}

}  // namespace kestrine::platform
