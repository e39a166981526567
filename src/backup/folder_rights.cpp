#include "backup/folder_rights.h"

namespace kestrine {
namespace {

constexpr const wchar_t* kSystem = L"S-1-5-18";
constexpr const wchar_t* kAdministrators = L"S-1-5-32-544";

// Rights that let someone change the folder or replace what is in it: write
// data (add file), append data (add folder), delete child, delete, write DAC,
// write owner, and the generic and maximum forms that hold them.
constexpr std::uint32_t kChangingRights = 0x00000002 | 0x00000004 | 0x00000040 | 0x00010000 | 0x00040000 |
                                          0x00080000 | 0x02000000 | 0x10000000 | 0x40000000;

}  // namespace

bool FolderIsOnlyOurs(const FolderAccess& access, const std::wstring& acceptedOwner) {
    if (access.nullDacl) return false;
    const std::wstring& owner = access.owner;
    if (owner != kSystem && owner != kAdministrators && (owner.empty() || owner != acceptedOwner)) return false;
    for (const FolderAccessEntry& entry : access.entries) {
        if (!entry.allows || (entry.mask & kChangingRights) == 0) continue;
        if (entry.sid != kSystem && entry.sid != kAdministrators && entry.sid != owner) return false;
    }
    return true;
}

}  // namespace kestrine
