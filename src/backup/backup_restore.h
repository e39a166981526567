#pragma once
// Putting a pass's backups back: the folders there are, and the restore of
// one of them with a line for each item.
#include <cstddef>
#include <string>
#include <vector>

#include "backup/restore_places.h"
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

struct RestoreRequest {
    std::wstring folder;     // the pass folder
    std::wstring ownFolder;  // the program's data folder the pass folder lies in
    FileRestoreFolders places;
};

// Restores the items of the folder's manifest. The lines, each ending with
// CR LF, begin with "Restored N of M items". Nothing at all is restored when
// the pass folder or a folder above it up to ownFolder can be changed by
// other users. Otherwise each item gets a line, in the manifest's order
// (a key saved below another key of the pass is put back after it, and
// access lists are written last, deepest first): it is put back only to a
// place of a kind the pass cleans, only when nothing is there again, and
// only from a saved copy that is whole (a file with its recorded MD5, a .reg
// file exactly as the program writes it that writes nothing but its own
// place). Files get their attributes and times back, keys their access list;
// keys and values are written through the registry itself, a saved link as
// a link, never by importing the file.
std::vector<std::wstring> RestoreBackupFolder(const RestoreRequest& request);

// True when the folder lies inside ownFolder and it and every folder above
// it up to ownFolder can be changed by no one but SYSTEM, the Administrators
// and their owner.
bool FoldersAreOurs(const std::wstring& folder, const std::wstring& ownFolder);

// The folder as the restore dialogue lists it: "<name>  (<n> items)".
std::wstring BackupFolderLine(const BackupFolderInfo& info);

// Restores the folder and writes "Restoring Backups from <folder>" and each
// outcome to the report as lines of their own (after a line break when the
// report's last line is open); returns the outcome lines.
std::vector<std::wstring> RestoreIntoReport(const RestoreRequest& request, bool reportLineOpen, ReportSink& report);

}  // namespace kestrine
