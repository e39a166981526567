#pragma once
// Putting a pass's backups back: the folders there are, and the restore of
// one of them with a line for each item.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backup/backup_text.h"
#include "backup/own_folders.h"
#include "backup/restore_places.h"
#include "core/report_sink.h"

namespace kestrine {

// One item of a pass's manifest, as the restore window lists it.
struct BackupItemInfo {
    BackupKind kind = BackupKind::File;
    std::wstring place;  // the file's path, or the key's (and value's) full name
};

struct BackupFolderInfo {
    std::wstring name;  // the pass's date and time
    std::wstring path;
    std::size_t items = 0;
    std::size_t files = 0, keys = 0, values = 0;
    std::vector<BackupItemInfo> entries;  // in the manifest's order
};

// The pass folders under the backups folder that hold a manifest, newest
// first (their names are their dates).
std::vector<BackupFolderInfo> ListBackupFolders(const std::wstring& backupsFolder);

struct RestoreRequest {
    std::wstring folder;     // the pass folder
    std::wstring ownFolder;  // the program's data folder the pass folder lies in
    FileRestoreFolders places;
    // Whose owner probe decides what is ours; the restore's own, probed in
    // the folder above ownFolder, unless given.
    OwnFolders* owners = nullptr;
    // The items to put back, by their place in the manifest's order; none:
    // every item. A number the manifest has no item for is passed over.
    std::optional<std::vector<std::size_t>> chosen;
    // Told before each item is put back: how many are done, of how many, and
    // the item's place.
    std::function<void(std::size_t done, std::size_t total, const std::wstring& place)> progress;
};

// Restores the items of the folder's manifest, or the chosen ones. The
// lines, each ending with CR LF, begin with "Restored N of M items" (M: the
// items asked for). ownFolder and each folder below it down to the pass
// folder are opened once, each relative to the one above and without
// following a reparse point, and held; nothing at all is restored when one
// of them is not a real folder or, by the owner and access list read from
// its handle, can be changed by other users. The manifest and every saved
// item are read relative to the held pass folder, never by path. Otherwise
// each item gets a line, in the manifest's order
// (a key saved below another key of the pass is put back after it, and
// access lists are written last, deepest first): it is put back only to a
// place of a kind the pass cleans, only when nothing is there again, and
// only from a saved copy that is whole (a file with its recorded MD5, a .reg
// file exactly as the program writes it that writes nothing but its own
// place). Files get their attributes and times back, keys their access list;
// keys and values are written through the registry itself, a saved link as
// a link, never by importing the file.
std::vector<std::wstring> RestoreBackupFolder(const RestoreRequest& request);

// True when the folder lies below ownFolder and it and each folder above it
// up to ownFolder, each opened as itself relative to the one above, are
// ours by owners (only SYSTEM, the Administrators or the accepted owner may
// change them, read from their handles).
bool FolderChainIsOurs(const std::wstring& folder, const std::wstring& ownFolder, OwnFolders& owners);

// The folder as the restore window lists it (BackupPassLine).
std::wstring BackupFolderLine(const BackupFolderInfo& info);

// Restores the folder and writes "Restoring Backups from <folder>" and each
// outcome to the report as lines of their own (after a line break when the
// report's last line is open); returns the outcome lines.
std::vector<std::wstring> RestoreIntoReport(const RestoreRequest& request, bool reportLineOpen, ReportSink& report);

}  // namespace kestrine
