#include "platform/folder_listing.h"

#include <windows.h>

namespace kestrine::platform {

static_assert(FolderListing::kNoMoreEntries == ERROR_NO_MORE_FILES);

FolderListing::FolderListing(const std::wstring& pattern) {
    WIN32_FIND_DATAW data{};
    find_.reset(::FindFirstFileW(pattern.c_str(), &data));
    if (!find_) {
        result_ = Win32Result::Failure(::GetLastError());
        return;
    }
    result_ = Win32Result::Success();
    Take(&data);
}

bool FolderListing::Next() {
    hasEntry_ = false;
    if (!find_) return false;
    WIN32_FIND_DATAW data{};
    if (!::FindNextFileW(find_.get(), &data)) {
        result_ = Win32Result::Failure(::GetLastError());
        return false;
    }
    Take(&data);
    return true;
}

void FolderListing::Take(const void* findData) {
    const auto& data = *static_cast<const WIN32_FIND_DATAW*>(findData);
    std::size_t length = 0;
    while (length < MAX_PATH && data.cFileName[length] != L'\0') ++length;
    name_.assign(data.cFileName, length);
    folder_ = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    hasEntry_ = true;
}

}  // namespace kestrine::platform
