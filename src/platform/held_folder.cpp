#include "platform/held_folder.h"

#include <windows.h>

#include "platform/paths.h"

namespace kestrine::platform {
namespace {

std::wstring WithoutTrailingSeparators(std::wstring path) {
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

// The path asked for, as the system would resolve a real folder's handle to it.
std::wstring AskedPath(const std::wstring& path) { return WithoutTrailingSeparators(LongPath(FullPath(path))); }

}  // namespace

std::wstring ResolvedPathOf(void* handle) {
    std::wstring resolved(MAX_PATH + 1, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(handle, resolved.data(), static_cast<DWORD>(resolved.size()),
                                               FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length >= resolved.size()) {
        resolved.resize(length + 1);
        length = ::GetFinalPathNameByHandleW(handle, resolved.data(), static_cast<DWORD>(resolved.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length >= resolved.size()) return {};
    }
    resolved.resize(length);
    if (resolved.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\" + resolved.substr(8);
    if (resolved.compare(0, 4, L"\\\\?\\") == 0) return resolved.substr(4);
    return resolved;
}

HeldFolder::HeldFolder(const std::wstring& path) : path_(path) {
    // No delete sharing: while held, the folder cannot be renamed or removed.
    handle_.reset(::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle_) return;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(handle_.get(), FileAttributeTagInfo, &tag, sizeof tag)) return;
    if ((tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return;
    const std::wstring resolved = ResolvedPathOf(handle_.get());
    valid_ = !resolved.empty() && SameTextIgnoringCase(resolved, AskedPath(path));
}

Win32Result HeldFolder::DeletePlainFile(const std::wstring& name) const {
    if (!valid_ || name.empty() || name.find_first_of(L"\\/:") != std::wstring::npos)
        return Win32Result::Failure(ERROR_CANT_ACCESS_FILE);
    const std::wstring folder = ResolvedPathOf(handle_.get());
    KernelHandle file(::CreateFileW((path_ + L"\\" + name).c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return Win32Result::Failure(::GetLastError());
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(file.get(), &information)) return Win32Result::Failure(::GetLastError());
    const bool plain = (information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0 &&
                       information.nNumberOfLinks == 1;
    // The file that opened must be this folder's entry of that name, not what a link leads to.
    if (!plain || folder.empty() || !SameTextIgnoringCase(ResolvedPathOf(file.get()), folder + L"\\" + name))
        return Win32Result::Failure(ERROR_CANT_ACCESS_FILE);
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!::SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition, sizeof disposition))
        return Win32Result::Failure(::GetLastError());
    return Win32Result::Success();
}

}  // namespace kestrine::platform
