/*
 * Walks one FindFirstFileW listing and hands its entries, with "." and ".." not filtered out, to a
 * callback while the find handle is open.
 */
#include "platform/folder_entries.h"

#include <windows.h>

#include "platform/handles.h"

namespace kestrine::platform {

bool ForEachFolderEntry(const std::wstring& pattern, const std::function<void(const FolderEntryInfo&)>& each) {
    WIN32_FIND_DATAW data{};
    FindHandle listing(::FindFirstFileW(pattern.c_str(), &data));
    if (!listing) return false;
    do {
        FolderEntryInfo entry;
        // The bound keeps the scan inside the array even without a NUL.
        entry.name.assign(data.cFileName, wcsnlen(data.cFileName, MAX_PATH));
        entry.attributes = data.dwFileAttributes;
        each(entry);
    } while (::FindNextFileW(listing.get(), &data));
    return true;
}

}  // namespace kestrine::platform
