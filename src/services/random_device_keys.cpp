#include "services/random_device_keys.h"

#include "core/item_places.h"
#include "removal/registry_helpers.h"
#include "services/opened_up_key_removal.h"
#include "services/key_reading.h"

namespace kestrine {
namespace {

using platform::RegistryRoot;

const std::vector<std::wstring> kControlSets = {
    L"SYSTEM\\CurrentControlSet",
    L"SYSTEM\\ControlSet001",
    L"SYSTEM\\ControlSet002",
};

constexpr const wchar_t* kMarkingDescriptions[] = {
    L"Network Security Service (NSS)",
    L"Workstation NetLogon Service",
    L"Remote Procedure Call (RPC) Helper",
    L"Network Security Service",
};

constexpr int kDeviceLevel = 0;

ScanItem DeviceKeyItem(const std::wstring& path, int level) {
    ScanItem item;
    item.kind = ItemKind::DeviceKey;
    item.place = KeyItemPlace(RegistryRoot::LocalMachine, path);
    item.name = path;
    item.number = level;
    return item;
}

std::wstring ParentOf(const std::wstring& path) {
    const auto slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}
std::wstring LastNameOf(const std::wstring& path) {
    const auto slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool IsMarkingDescription(const std::wstring& description) {
    for (const wchar_t* marking : kMarkingDescriptions)
        if (description == marking) return true;
    return false;
}

std::vector<ScanItem> FindRandomKeyEntries() {
    std::vector<ScanItem> found;
    for (const std::wstring& set : kControlSets) {
        // A set that is another's link would show the same keys twice.
        if (IsLinkToAnotherControlSet(set, kControlSets)) continue;
        for (ScanItem& item : FindRootDeviceKeys(set + L"\\Enum\\Root")) found.push_back(std::move(item));
    }
    return found;
}

std::vector<ScanItem> FindRootDeviceKeys(const std::wstring& rootPath) {
    std::vector<ScanItem> found;
    // The whole list is read, and the key closed, before anything else.
    const std::vector<std::wstring> names = EnumSubkeyNames(RegistryRoot::LocalMachine, rootPath);
    for (const std::wstring& name : names) {
        const std::wstring device = rootPath + L"\\" + name;
        const std::wstring instance = device + L"\\0000";
        const std::wstring control = instance + L"\\Control";
        if (!IsMarkingDescription(QueryValueText(RegistryRoot::LocalMachine, instance, L"DeviceDesc"))) continue;
        // What lies behind a registry link is another key's: the link alone goes.
        const bool instanceReached = !IsRegistryLink(RegistryRoot::LocalMachine, device);
        const bool controlReached = instanceReached && !IsRegistryLink(RegistryRoot::LocalMachine, instance);
        // A key its parent lists is there even when it cannot be opened.
        if (controlReached && !KeyIsGone(RegistryRoot::LocalMachine, control)) found.push_back(DeviceKeyItem(control, 2));
        if (instanceReached && !KeyIsGone(RegistryRoot::LocalMachine, instance))
            found.push_back(DeviceKeyItem(instance, 1));
        found.push_back(DeviceKeyItem(device, kDeviceLevel));
    }
    return found;
}

std::vector<ScanItem> RemoveRandomKeyEntries(const std::vector<ScanItem>& found, Backups& backups) {
    std::vector<ScanItem> done;
    // Deepest first, one key at a time: each is opened up only just before
    // it goes, so at most one is ever open at once.
    for (const ScanItem& key : found) {
        const std::wstring& path = key.place.key;
        ScanItem item = DeleteDeviceKey(backups, RegistryRoot::LocalMachine, ParentOf(path), LastNameOf(path));
        item.number = key.number;
        done.push_back(std::move(item));
    }
    return done;
}

ScanItem DeleteDeviceKey(Backups& backups, platform::RegistryRoot root, const std::wstring& parentPath,
                         const std::wstring& subkeyName) {
    const std::wstring path = parentPath + L"\\" + subkeyName;
    ScanItem item = DeviceKeyItem(path, kDeviceLevel);
    item.place.root = PlaceRootOf(root);
    if (KeyIsGone(root, path)) {
        item.outcome = Outcome::Gone;
        return item;
    }
    const OpenedUpRemoval removal = RemoveOpenedUpKey(backups, root, parentPath, subkeyName);
    item.backup = BackupStateOf(removal.backedUp);
    item.outcome = removal.gone ? Outcome::Removed : Outcome::Left;
    return item;
}

}  // namespace kestrine
