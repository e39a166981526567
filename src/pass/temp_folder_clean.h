#pragma once
// Emptying the temporary folder.
#include <functional>
#include <string>
#include <vector>

#include "core/backups.h"
#include "core/scan_records.h"
#include "core/scan_state.h"

namespace kestrine {

// Called with a subfolder's path after the walk has seen it listed as a
// real folder and before it opens it: the moment a swap would have to land.
using BetweenCheckAndOpen = std::function<void(const std::wstring& subfolder)>;

// Empties the folder tree: every file (its attributes reset first) and every
// subfolder, going on past what cannot be removed (a file in use, a folder
// that still holds one). The walk holds each folder open as itself and
// lists, opens and deletes what it holds through that handle, so a name
// swapped after it was listed reaches only what was listed, or nothing: a
// folder that is a link by then is neither entered nor removed. A junction
// or symbolic link listed is never entered: the link alone is removed. A file
// that has other names (hard links) loses only this name and keeps its
// attributes, so a read-only one stays. The folder given itself stays (and
// nothing is done when it is a link or is reached through one), and so does
// every path in kept (a file, or a folder with all it holds). Reports
// nothing.
void FindFilesInSubdirectory(const std::wstring& directory, const std::vector<std::wstring>& kept = {},
                             const BetweenCheckAndOpen& betweenCheckAndOpen = {});

// True only for one of the temporary folders given, or an all-digit folder
// in one (a session's), with no junction, symbolic link or mount point
// anywhere on its path, that is not a drive root and neither is nor holds
// one of the system folders given. Paths are compared in full, without
// regard to case or a trailing backslash.
bool IsTemporaryFolder(const std::wstring& folder, const std::vector<std::wstring>& temporaryFolders,
                       const std::vector<std::wstring>& systemFolders);

// The folders the pass may empty, whatever TMP says: the running account's
// local application data folder's Temp (as the shell reports it) and the
// Windows folder's Temp.
std::vector<std::wstring> TemporaryFolders(const ScanState& state);

// The finding half of the pass's temporary-folder step: TempDir, or, when
// it is not a temporary folder (above, with TemporaryFolders; the folders
// kept are the Windows, System and 32-bit System folders, the profile, the
// Users folder, both Program Files and ProgramData), an item that failed.
// Reads only.
std::vector<ScanItem> FindTempFolder(const ScanState& state);

// The acting half: the folder found is emptied (its outcome is not checked).
// The program's own files (kept: its list, log and backups) stay when the
// program runs from inside TempDir, as it does when started from a zip file
// without unpacking it. The clean is begun and done in the pass's journal.
std::vector<ScanItem> CleanTempFolder(const std::vector<ScanItem>& found, const std::vector<std::wstring>& kept,
                                      Backups& backups);

}  // namespace kestrine
