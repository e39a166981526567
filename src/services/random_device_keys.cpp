#include "services/random_device_keys.h"

#include "removal/registry_helpers.h"
#include "services/key_access_grant.h"
#include "services/key_reading.h"

namespace kestrine {
namespace {

using platform::RegistryRoot;

constexpr const wchar_t* kRootPaths[] = {
    L"SYSTEM\\CurrentControlSet\\Enum\\Root",
    L"SYSTEM\\ControlSet001\\Enum\\Root",
    L"SYSTEM\\ControlSet002\\Enum\\Root",
};

constexpr const wchar_t* kMarkingDescriptions[] = {
    L"Network Security Service (NSS)",
    L"Workstation NetLogon Service",
    L"Remote Procedure Call (RPC) Helper",
    L"Network Security Service",
};

// Saves the key's access list, then gives everyone full control of it.
std::optional<SavedKeyAccess> OpenUp(const std::wstring& path) {
    std::optional<SavedKeyAccess> saved = SaveKeyAccess(RegistryRoot::LocalMachine, path);
    GrantKeyAccess(RegistryRoot::LocalMachine, path, L"everyone");
    return saved;
}

}  // namespace

bool IsMarkingDescription(const std::wstring& description) {
    for (const wchar_t* marking : kMarkingDescriptions)
        if (description == marking) return true;
    return false;
}

void RemoveRandomKeyEntries(ScanState& state, ReportSink& report, Backups& backups) {
    state.RandomKeysRemoved = 0;
    for (const wchar_t* root : kRootPaths) CleanRootDeviceKeys(state, report, backups, root);
    if (state.RandomKeysRemoved != 0)
        report.AppendReport(L"Removed " + std::to_wstring(state.RandomKeysRemoved) + L" Random Key Entries\r\n");
}

void CleanRootDeviceKeys(ScanState& state, ReportSink& report, Backups& backups, const std::wstring& rootPath) {
    // The whole list is read, and the key closed, before anything is deleted.
    const std::vector<std::wstring> names = EnumSubkeyNames(RegistryRoot::LocalMachine, rootPath);
    for (const std::wstring& name : names) {
        const std::wstring device = rootPath + L"\\" + name;
        const std::wstring instance = device + L"\\0000";
        const std::wstring control = instance + L"\\Control";
        if (!IsMarkingDescription(QueryValueText(RegistryRoot::LocalMachine, instance, L"DeviceDesc"))) continue;

        // What lies behind a registry link is another key's: the link alone goes.
        const bool deviceIsLink = IsRegistryLink(RegistryRoot::LocalMachine, device);
        const bool instanceReached = !deviceIsLink;
        const bool controlReached = instanceReached && !IsRegistryLink(RegistryRoot::LocalMachine, instance);

        std::optional<SavedKeyAccess> controlAccess, instanceAccess;
        if (controlReached) controlAccess = OpenUp(control);
        if (instanceReached) instanceAccess = OpenUp(instance);
        const std::optional<SavedKeyAccess> deviceAccess = OpenUp(device);

        if (controlReached)
            DeleteKeyTree(state, report, backups, RegistryRoot::LocalMachine, instance, L"Control", controlAccess);
        if (instanceReached)
            DeleteKeyTree(state, report, backups, RegistryRoot::LocalMachine, device, L"0000", instanceAccess);
        DeleteKeyTree(state, report, backups, RegistryRoot::LocalMachine, rootPath, name, deviceAccess);
    }
}

void DeleteKeyTree(ScanState& state, ReportSink& report, Backups& backups, platform::RegistryRoot root,
                   const std::wstring& parentPath, const std::wstring& subkeyName,
                   const std::optional<SavedKeyAccess>& accessBeforeGrant) {
    const std::wstring path = parentPath + L"\\" + subkeyName;
    // A key its parent lists is there even when it cannot be opened.
    if (KeyIsGone(root, path)) return;
    const bool saved = backups.SaveOpenedUpKey(root, path, AccessListText(accessBeforeGrant));
    {
        const platform::OpenedKey parent =
            platform::OpenKeyWithAccess(root, parentPath, platform::key_access::AllKeyRights);
        if (parent.result.ok) platform::DeleteKeyTree(parent.key, subkeyName);
    }
    if (KeyIsGone(root, path)) {
        ++state.RandomKeysRemoved;
    } else {
        report.AppendReport(L"Failed to Delete Random Key " + path + L"\r\n");
        // The key stays: it must not stay open to everyone.
        if (accessBeforeGrant) RestoreKeyAccess(*accessBeforeGrant);
    }
    ReportBackupOutcome(saved, KeyPlace(root, path), report);
}

}  // namespace kestrine
