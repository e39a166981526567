#pragma once
// Where a restore may write: only the kinds of place a pass removes from or
// resets, so that a backup folder cannot choose a place of its own.
#include <string>

#include "backup/backup_text.h"

namespace kestrine {

struct FileRestoreFolders {
    std::wstring winDir;       // no trailing backslash
    std::wstring sysDir;       // no trailing backslash
    std::wstring sysWow64Dir;  // empty on a machine that has none
};

// A file directly in the Windows, System or 32-bit System folder (the decoy
// page and the second hosts file among them), or the hosts file under
// SYSTEM32\DRIVERS\ETC.
bool IsFileRestorePlace(const std::wstring& place, const FileRestoreFolders& folders);

// A key or value place ("HKEY_LOCAL_MACHINE\..." as the manifest names it) of
// a kind the pass removes or resets.
bool IsRegistryRestorePlace(BackupKind kind, const std::wstring& place);

}  // namespace kestrine
