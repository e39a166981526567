#pragma once
// Emptying the temporary folder.
#include <string>
#include <vector>

#include "core/backups.h"
#include "core/scan_records.h"
#include "core/scan_state.h"

namespace kestrine {

// Empties the folder tree: every file (its attributes reset first) and every
// subfolder, going on past what cannot be removed (a file in use, a folder
// that still holds one). A junction or symbolic link is never entered: the
// link alone is removed. A file that has other names (hard links) loses only
// this name and keeps its attributes, so a read-only one stays. The folder given itself stays, and so does every
// path in kept (a file, or a folder with all it holds). Reports nothing.
void FindFilesInSubdirectory(const std::wstring& directory, const std::vector<std::wstring>& kept = {});

// True only for a folder named "Temp" or "Tmp" (any case), or an all-digit
// folder in one, with no junction, symbolic link or mount point anywhere on
// its path, that is not a drive root and neither is nor holds one of the
// system folders given. Paths are compared in full, without regard to case
// or a trailing backslash.
bool IsTemporaryFolder(const std::wstring& folder, const std::vector<std::wstring>& systemFolders);

// The finding half of the pass's temporary-folder step: TempDir, or, when
// it is not a temporary folder (above; the folders kept are the Windows,
// System and 32-bit System folders, the profile, the Users folder, both
// Program Files and ProgramData), an item that failed. Reads only.
std::vector<ScanItem> FindTempFolder(const ScanState& state);

// The acting half: the folder found is emptied (its outcome is not checked).
// The program's own files (kept: its list, log and backups) stay when the
// program runs from inside TempDir, as it does when started from a zip file
// without unpacking it. The clean is begun and done in the pass's journal.
std::vector<ScanItem> CleanTempFolder(const std::vector<ScanItem>& found, const std::vector<std::wstring>& kept,
                                      Backups& backups);

}  // namespace kestrine
