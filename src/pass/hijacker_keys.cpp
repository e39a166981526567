#include "pass/hijacker_keys.h"

#include <optional>
#include <string>

#include "core/item_places.h"
#include "core/registry_views.h"
#include "removal/registry_helpers.h"
#include "services/key_access_grant.h"
#include "services/saved_key_access.h"

namespace kestrine {

std::vector<ScanItem> FindHijackerKey(platform::RegistryRoot root, const HijackerKey& key, int number) {
    std::vector<ScanItem> found;
    const std::wstring tested = std::wstring(key.parent) + L"\\" + key.subkey;
    for (const platform::RegistryView view : RegistryViewsOf(root, key.parent)) {
        // Still there: a link at the tested place, even when what it points to
        // is not, and a key that cannot be opened.
        if (KeyIsGone(root, tested, view)) continue;
        ScanItem item;
        // The kind says whether everyone is given full access first.
        item.kind = key.grantFirst ? ItemKind::FixedKey : ItemKind::UninstallKey;
        // The grant and the backup reach the key of this view by the path that names it from the native view.
        item.place = KeyItemPlace(root, NativeKeyPath(root, tested, view), view);
        item.name = key.what;
        item.number = number;
        found.push_back(std::move(item));
    }
    return found;
}

std::vector<ScanItem> RemoveHijackerKeys(const std::vector<ScanItem>& found, Backups& backups) {
    std::vector<ScanItem> done = found;
    for (ScanItem& item : done) {
        const platform::RegistryRoot root = RegistryRootOf(item.place);
        // The native view reaches the key of either view by the path that names it.
        const std::wstring& named = item.place.key;
        const auto slash = named.rfind(L'\\');
        if (slash == std::wstring::npos || KeyIsGone(root, named)) {
            item.outcome = Outcome::Gone;
            continue;
        }
        const platform::OpenedKey parent =
            platform::OpenKeyWithAccess(root, named.substr(0, slash), platform::key_access::AllKeyRights);
        const bool grantFirst = item.kind == ItemKind::FixedKey;
        std::optional<SavedKeyAccess> before;
        if (grantFirst) {
            before = SaveKeyAccess(root, named);
            GrantKeyAccess(root, named, L"everyone");
        }
        const bool saved = grantFirst ? backups.SaveOpenedUpKey(root, named, AccessListText(before))
                                      : backups.SaveKey(root, named);
        item.backup = BackupStateOf(saved);
        if (parent.result.ok) platform::DeleteKeyTree(parent.key, named.substr(slash + 1));
        if (KeyIsGone(root, named)) {
            item.outcome = Outcome::Removed;
        } else {
            item.outcome = Outcome::Left;
            // Not left writable by every user when it could not be removed.
            if (before) RestoreKeyAccess(*before);
        }
    }
    return done;
}

}  // namespace kestrine
