#pragma once
// Emptying the temporary folder.
#include <string>
#include <vector>

#include "shell/report_sink.h"
#include "shell/scan_state.h"

namespace kestrine {

// Empties the folder tree: every file (its attributes reset first) and every
// subfolder, going on past what cannot be removed (a file in use, a folder
// that still holds one). A junction or symbolic link is never entered: the
// link alone is removed. The folder given itself stays. Reports nothing.
void FindFilesInSubdirectory(const std::wstring& directory);

// False for a folder that must never be emptied: a drive root, one of the
// system folders given, or a folder that holds one of them. Paths are
// compared in full, without regard to case or a trailing backslash.
bool IsTemporaryFolder(const std::wstring& folder, const std::vector<std::wstring>& systemFolders);

// The pass's temporary-folder step: TempDir emptied and
// "Attempted Clean Of Temp folder.", or, when TempDir is the Windows folder,
// the System folder, the user's profile, a drive root or holds one of them,
// the line that says it was not cleaned.
void CleanTempFolder(const ScanState& state, ReportSink& report);

}  // namespace kestrine
