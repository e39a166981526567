/*
 * Fits the platform's folder listing to the FolderLister interface, passing on each entry's name
 * and whether it is a folder.
 */
#include "streams/system_folder_lister.h"

#include "platform/folder_entries.h"

namespace kestrine {

namespace {
constexpr std::uint32_t kDirectoryBit = 0x10;  // FILE_ATTRIBUTE_DIRECTORY
}  // namespace

bool SystemFolderLister::ForEachEntry(const std::wstring& pattern,
                                      const std::function<void(const FolderEntry&)>& each) {
    return platform::ForEachFolderEntry(pattern, [&](const platform::FolderEntryInfo& info) {
        // Other attribute bits are ignored: 0x11 is a directory, 0x20 is not.
        each(FolderEntry{info.name, (info.attributes & kDirectoryBit) != 0});
    });
}

}  // namespace kestrine
