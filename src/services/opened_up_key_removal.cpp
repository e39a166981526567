#include "services/opened_up_key_removal.h"

#include <optional>

#include "removal/registry_helpers.h"
#include "services/key_access_grant.h"
#include "services/saved_key_access.h"

namespace kestrine {

OpenedUpRemoval RemoveOpenedUpKey(Backups& backups, platform::RegistryRoot root, const std::wstring& parentPath,
                                  const std::wstring& subkeyName) {
    const std::wstring path = parentPath + L"\\" + subkeyName;
    OpenedUpRemoval out;
    const std::optional<SavedKeyAccess> before = SaveKeyAccess(root, path);
    const std::wstring accessListBefore = AccessListText(before);
    out.backedUp = backups.SaveOpenedUpKey(root, path, accessListBefore);
    // Written down first: a run that dies before the step is done has the
    // key's list put back at the next start.
    const bool journaled = !accessListBefore.empty();
    const JournalEntry change{JournalKind::AccessList, KeyPlace(root, path), accessListBefore};
    if (journaled) backups.JournalBegin(change);
    GrantAdministratorsAccess(root, path);
    if (journaled) backups.JournalChanged(change);
    if (!out.backedUp) out.backedUp = backups.SaveOpenedUpKey(root, path, accessListBefore);
    {
        platform::OpenedKey parent = platform::OpenKeyWithAccess(root, parentPath, platform::key_access::AllKeyRights);
        if (!parent.result.ok) parent = platform::OpenKey(root, parentPath);
        if (parent.result.ok) platform::DeleteKeyTree(parent.key, subkeyName);
    }
    out.gone = KeyIsGone(root, path);
    // A key that stays is not left opened up, not even for the Administrators;
    // one whose list cannot be put back now stays in the journal for the next start.
    const bool finished = out.gone || (before && RestoreKeyAccess(*before));
    if (journaled && finished) backups.JournalDone(change);
    return out;
}

}  // namespace kestrine
