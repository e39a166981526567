#pragma once
// The "Restore Backups" dialogue of the report form: the pass folders,
// newest first with their item counts, and the outcome of each restore.
#include <functional>
#include <string>
#include <vector>

#include "backup/backup_restore.h"

namespace kestrine {

struct RestoreFormParts {
    std::vector<BackupFolderInfo> folders;
    // Asked first, over the dialogue; the folder is restored only on true.
    std::function<bool(void* owner, const BackupFolderInfo&)> confirm;
    // Restores one folder and returns its outcome lines.
    std::function<std::vector<std::wstring>(const BackupFolderInfo&)> restore;
};

// Shows the dialogue over the owner window, which is disabled until it is
// closed, and returns then.
void ShowRestoreForm(void* owner, RestoreFormParts parts);

}  // namespace kestrine
