#pragma once
// Putting a pass's backups back: the folders there are, and the restore of
// one of them with a line for each item.
#include <cstddef>
#include <string>
#include <vector>

#include "core/report_sink.h"

namespace kestrine {

struct BackupFolderInfo {
    std::wstring name;  // the pass's date and time
    std::wstring path;
    std::size_t items = 0;
};

// The pass folders under the backups folder that hold a manifest, newest
// first (their names are their dates).
std::vector<BackupFolderInfo> ListBackupFolders(const std::wstring& backupsFolder);

// Restores every item of the folder's manifest and returns one line per
// item, each ending with CR LF: a file goes back to its place unless a file
// is there already and only when its bytes still have their recorded MD5;
// keys and values are imported with the reg.exe of sysDir, by its full path.
std::vector<std::wstring> RestoreBackupFolder(const std::wstring& folder, const std::wstring& sysDir);

// The folder as the restore dialogue lists it: "<name>  (<n> items)".
std::wstring BackupFolderLine(const BackupFolderInfo& info);

// Restores the folder and writes "Restoring Backups from <folder>" and each
// outcome to the report as lines of their own (after a line break when the
// report's last line is open); returns the outcome lines.
std::vector<std::wstring> RestoreIntoReport(const std::wstring& folder, const std::wstring& sysDir,
                                            bool reportLineOpen, ReportSink& report);

}  // namespace kestrine
