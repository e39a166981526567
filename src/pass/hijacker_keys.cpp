#include "pass/hijacker_keys.h"

#include <optional>
#include <string>

#include "core/registry_views.h"
#include "removal/registry_helpers.h"
#include "services/key_access_grant.h"
#include "services/saved_key_access.h"

namespace kestrine {

namespace {

void RemoveInView(platform::RegistryRoot root, const HijackerKey& key, platform::RegistryView view,
                  ReportSink& report, Backups& backups) {
    const std::wstring tested = std::wstring(key.parent) + L"\\" + key.subkey;
    // Still there: a link at the tested place, even when what it points to is
    // not, and a key that cannot be opened.
    if (KeyIsGone(root, tested, view)) return;
    const platform::OpenedKey parent =
        platform::OpenKeyWithAccess(root, key.parent, platform::key_access::AllKeyRights, view);
    // The grant and the backup reach the key of this view by the path that names it from the native view.
    const std::wstring named = NativeKeyPath(root, tested, view);
    std::optional<SavedKeyAccess> before;
    if (key.grantFirst) {
        before = SaveKeyAccess(root, named);
        GrantKeyAccess(root, named, L"everyone");
    }
    const bool saved = key.grantFirst ? backups.SaveOpenedUpKey(root, named, AccessListText(before))
                                      : backups.SaveKey(root, named);
    // The parent's handle is in the view, so the tree deleted below it is too.
    if (parent.result.ok) platform::DeleteKeyTree(parent.key, key.subkey);
    const std::wstring what = std::wstring(key.what) + ViewSuffix(view);
    if (KeyIsGone(root, tested, view)) {
        report.AppendReport(L"Removed " + what + L"\r\n");
    } else {
        // Not left writable by every user when it could not be removed.
        if (before) RestoreKeyAccess(*before);
        report.AppendReport(L"Error Removing " + what + L"\r\n");
    }
    ReportBackupOutcome(saved, KeyPlace(root, named), report);
}

}  // namespace

void RemoveHijackerKey(platform::RegistryRoot root, const HijackerKey& key, ReportSink& report, Backups& backups) {
    for (const platform::RegistryView view : RegistryViewsOf(root, key.parent))
        RemoveInView(root, key, view, report, backups);
}

}  // namespace kestrine
