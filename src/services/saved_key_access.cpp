/*
 * Takes a copy of a registry key's DACL and can later write it back to the same key. SaveKeyAccess
 * must run before the list is changed; its result carries root, path and descriptor, so
 * RestoreKeyAccess needs nothing else. Only the DACL is requested, so owner, group and audit list
 * are neither saved nor restored.
 */
#include "services/saved_key_access.h"

#include "platform/access_lists.h"
#include "platform/security.h"

namespace kestrine {

std::optional<SavedKeyAccess> SaveKeyAccess(platform::RegistryRoot root, const std::wstring& keyPath) {
    // Opened as itself: a link's own list, never that of the key it points to.
    const platform::OpenedKey opened = platform::OpenKeyWithAccess(
        root, keyPath, platform::key_access::ReadControl, platform::RegistryView::Native, platform::LinkOpen::Itself);
    if (!opened.result.ok) return std::nullopt;
    // The size is asked first to allocate the buffer; zero means there is nothing to read, so no
    // half-filled record is returned.
    const std::uint32_t size = platform::KeySecuritySize(opened.key, platform::kDaclSecurityInformation);
    if (size == 0) return std::nullopt;
    SavedKeyAccess saved{root, keyPath, std::vector<std::uint8_t>(size)};
    if (!platform::ReadKeySecurity(opened.key, platform::kDaclSecurityInformation, saved.descriptor.data(), size).ok)
        return std::nullopt;
    return saved;
}

std::wstring AccessListText(const std::optional<SavedKeyAccess>& saved) {
    if (!saved || saved->descriptor.empty()) return std::wstring();
    return platform::DaclText(saved->descriptor.data());
}

bool RestoreKeyAccess(const SavedKeyAccess& saved) {
    // An empty descriptor holds no list to write, so the key is left untouched.
    if (saved.descriptor.empty()) return false;
    const platform::OpenedKey opened =
        platform::OpenKeyWithAccess(saved.root, saved.path, platform::key_access::WriteDac,
                                    platform::RegistryView::Native, platform::LinkOpen::Itself);
    if (!opened.result.ok) return false;
    std::vector<std::uint8_t> copy = saved.descriptor;  // the call takes a writable descriptor
    return platform::WriteKeySecurity(opened.key, platform::kDaclSecurityInformation, copy.data()).ok;
}

}  // namespace kestrine
