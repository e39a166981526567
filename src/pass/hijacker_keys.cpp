#include "pass/hijacker_keys.h"

#include <string>

#include "core/item_places.h"
#include "core/registry_views.h"
#include "removal/registry_helpers.h"
#include "services/opened_up_key_removal.h"

namespace kestrine {

std::vector<ScanItem> FindHijackerKey(platform::RegistryRoot root, const HijackerKey& key, int number) {
    std::vector<ScanItem> found;
    const std::wstring tested = std::wstring(key.parent) + L"\\" + key.subkey;
    for (const platform::RegistryView view : RegistryViewsOf(root, key.parent)) {
        // Still there: a link at the tested place, even when what it points to
        // is not, and a key that cannot be opened.
        if (KeyIsGone(root, tested, view)) continue;
        ScanItem item;
        // The kind says whether the key is opened up first.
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
        const std::wstring parentPath = named.substr(0, slash);
        const std::wstring subkey = named.substr(slash + 1);
        if (item.kind == ItemKind::FixedKey) {
            // Locked against deletion: opened up for the Administrators only, after its backup.
            const OpenedUpRemoval removal = RemoveOpenedUpKey(backups, root, parentPath, subkey);
            item.backup = BackupStateOf(removal.backedUp);
            item.outcome = removal.gone ? Outcome::Removed : Outcome::Left;
            continue;
        }
        item.backup = BackupStateOf(backups.SaveKey(root, named));
        {
            const platform::OpenedKey parent =
                platform::OpenKeyWithAccess(root, parentPath, platform::key_access::AllKeyRights);
            if (parent.result.ok) platform::DeleteKeyTree(parent.key, subkey);
        }
        item.outcome = KeyIsGone(root, named) ? Outcome::Removed : Outcome::Left;
    }
    return done;
}

}  // namespace kestrine
