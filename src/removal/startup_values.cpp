/*
 * Finds the registry values of one name that start programs, and deletes those found. The finding
 * half walks a fixed table of keys through the views of each and records every hit as a place:
 * root, native key path and value name. The acting half works from those records alone, on a copy,
 * so the list passed in keeps its items without outcomes.
 */
#include "removal/startup_values.h"

#include "core/item_places.h"
#include "core/registry_views.h"
#include "platform/registry.h"
#include "removal/registry_helpers.h"

namespace kestrine {
namespace {

struct StartupKey {
    platform::RegistryRoot root;
    const wchar_t* path;
};

// In the order they are visited.
constexpr StartupKey kStartupKeys[] = {
    {platform::RegistryRoot::CurrentUser, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"},
    {platform::RegistryRoot::CurrentUser, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce"},
    {platform::RegistryRoot::LocalMachine, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"},
    {platform::RegistryRoot::LocalMachine, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce"},
    {platform::RegistryRoot::LocalMachine, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunServices"},
};

}  // namespace

std::vector<ScanItem> FindStartupValues(const std::wstring& valueName) {
    std::vector<ScanItem> found;
    for (const StartupKey& startup : kStartupKeys) {
        for (const platform::RegistryView view : RegistryViewsOf(startup.root, startup.path)) {
            if (!ValueExists(startup.root, startup.path, valueName, view)) continue;
            ScanItem item;
            item.kind = ItemKind::StartupValue;
            // The path is stored in its native form because the acting half opens the key again
            // without naming a view.
            item.place = ValueItemPlace(startup.root, NativeKeyPath(startup.root, startup.path, view), valueName, view);
            item.name = valueName;
            found.push_back(std::move(item));
        }
    }
    return found;
}

std::vector<ScanItem> RemoveStartupValues(const std::vector<ScanItem>& found, Backups& backups) {
    std::vector<ScanItem> done = found;
    for (ScanItem& item : done) {
        // The native view reaches the key of either view by this path.
        const platform::RegistryRoot root = RegistryRootOf(item.place);
        const platform::OpenedKey opened =
            platform::OpenKeyWithAccess(root, item.place.key, platform::key_access::AllKeyRights);
        if (!opened.result.ok) {
            // A failed open does not tell a missing key from a refused one, so the value itself is
            // looked up. Gone here means that this pass deleted nothing; no backup has been made
            // at this point.
            item.outcome = ValueIsGone(root, item.place.key, item.place.value) ? Outcome::Gone : Outcome::Left;
            continue;
        }
        // It goes even unsaved, as the file it starts does.
        item.backup = BackupStateOf(backups.SaveValue(root, item.place.key, item.place.value));
        // The call's own result is dropped, since the check after it decides the outcome.
        platform::DeleteValue(opened.key, item.place.value);
        item.outcome = ValueIsGone(root, item.place.key, item.place.value) ? Outcome::Removed : Outcome::Left;
    }
    return done;
}

}  // namespace kestrine
