#include "pass/hijacker_keys.h"

#include <optional>
#include <string>

#include "removal/registry_helpers.h"
#include "services/key_access_grant.h"
#include "services/saved_key_access.h"

namespace kestrine {

void RemoveHijackerKey(platform::RegistryRoot root, const HijackerKey& key, ReportSink& report, Backups& backups) {
    const std::wstring tested = std::wstring(key.parent) + L"\\" + key.subkey;
    // Still there: a link at the tested place, even when what it points to is
    // not, and a key that cannot be opened.
    if (KeyIsGone(root, tested)) return;
    const platform::OpenedKey parent =
        platform::OpenKeyWithAccess(root, key.parent, platform::key_access::AllKeyRights);
    std::optional<SavedKeyAccess> before;
    if (key.grantFirst) {
        before = SaveKeyAccess(root, tested);
        GrantKeyAccess(root, tested, L"everyone");
    }
    const bool saved = key.grantFirst ? backups.SaveOpenedUpKey(root, tested, AccessListText(before))
                                      : backups.SaveKey(root, tested);
    if (parent.result.ok) platform::DeleteKeyTree(parent.key, key.subkey);
    if (KeyIsGone(root, tested)) {
        report.AppendReport(L"Removed " + std::wstring(key.what) + L"\r\n");
    } else {
        // Not left writable by every user when it could not be removed.
        if (before) RestoreKeyAccess(*before);
        report.AppendReport(L"Error Removing " + std::wstring(key.what) + L"\r\n");
    }
    ReportBackupOutcome(saved, KeyPlace(root, tested), report);
}

}  // namespace kestrine
