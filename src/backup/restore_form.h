#pragma once
// The "Restore Backups" window of the report form: the pass folders, newest
// first with what each holds; the chosen pass's items, each with a tick box;
// the restore of the ticked ones with its progress, and each outcome.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "backup/backup_restore.h"

namespace kestrine {

// Told before each item is put back: how many are done, of how many, and the item's place.
using RestoreProgress = std::function<void(std::size_t done, std::size_t total, const std::wstring& place)>;

struct RestoreFormParts {
    std::vector<BackupFolderInfo> folders;
    // Asked first, over the window; the items are restored only on true.
    std::function<bool(void* owner, const BackupFolderInfo&)> confirm;
    // Restores the chosen items of one folder (by their place in its
    // manifest) and returns the outcome lines.
    std::function<std::vector<std::wstring>(const BackupFolderInfo&, const std::vector<std::size_t>& chosen,
                                            const RestoreProgress& progress)>
        restore;
};

// Shows the window over the owner window, which is disabled until it is
// closed, and returns then.
void ShowRestoreForm(void* owner, RestoreFormParts parts);

}  // namespace kestrine
