#pragma once
// Emptying the temporary folder.
#include <string>
#include <vector>

#include "core/report_sink.h"
#include "core/scan_state.h"

namespace kestrine {

// Empties the folder tree: every file (its attributes reset first) and every
// subfolder, going on past what cannot be removed (a file in use, a folder
// that still holds one). A junction or symbolic link is never entered: the
// link alone is removed. The folder given itself stays, and so does every
// path in kept (a file, or a folder with all it holds). Reports nothing.
void FindFilesInSubdirectory(const std::wstring& directory, const std::vector<std::wstring>& kept = {});

// False for a folder that must never be emptied: a drive root, one of the
// system folders given, or a folder that holds one of them. Paths are
// compared in full, without regard to case or a trailing backslash.
bool IsTemporaryFolder(const std::wstring& folder, const std::vector<std::wstring>& systemFolders);

// The pass's temporary-folder step: TempDir emptied and
// "Attempted Clean Of Temp folder.", or, when TempDir is the Windows folder,
// the System folder, the user's profile, a drive root or holds one of them,
// the line that says it was not cleaned. The program's own files (kept: its
// list, log and backups) stay when the program runs from inside TempDir, as it
// does when started from a zip file without unpacking it.
void CleanTempFolder(const ScanState& state, ReportSink& report, const std::vector<std::wstring>& kept);

}  // namespace kestrine
