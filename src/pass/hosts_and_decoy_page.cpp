#include "pass/hosts_and_decoy_page.h"

#include "core/item_places.h"
#include "platform/files.h"

namespace kestrine {

namespace {

ScanItem FileItem(ItemKind kind, const std::wstring& path) {
    ScanItem item;
    item.kind = kind;
    item.place = FileItemPlace(path);
    item.name = path;
    return item;
}

}  // namespace

std::vector<ScanItem> FindHostsAndDecoyPage(const std::wstring& winDir, bool fakeFileFound) {
    // Without a Windows folder the names alone would point at the current drive's root.
    if (winDir.empty()) return {};
    std::vector<ScanItem> found;
    if (fakeFileFound) {
        for (const std::wstring& hosts : {winDir + L"\\SYSTEM32\\DRIVERS\\ETC\\hosts", winDir + L"\\hosts"}) {
            ScanItem item = FileItem(ItemKind::Hosts, hosts);
            if (!platform::FileExists(hosts)) item.outcome = Outcome::Gone;
            found.push_back(std::move(item));
        }
    }
    const std::wstring decoy = winDir + L"\\secure.html";
    if (platform::FileExists(decoy)) found.push_back(FileItem(ItemKind::DecoyPage, decoy));
    return found;
}

std::vector<ScanItem> CleanHostsAndDecoyPage(const std::vector<ScanItem>& found, Backups& backups) {
    std::vector<ScanItem> done = found;
    for (ScanItem& item : done) {
        if (item.outcome == Outcome::Gone) continue;
        const std::wstring& path = item.place.path;
        if (item.kind == ItemKind::Hosts && !platform::FileExists(path)) {
            item.outcome = Outcome::Gone;
            continue;
        }
        const bool saved = backups.SaveFile(path);
        item.backup = BackupStateOf(saved);
        if (item.kind == ItemKind::Hosts && !saved) {
            item.outcome = Outcome::Kept;
            continue;
        }
        // The hosts file's copy is whole before the journal names it; the
        // file is deleted, never rewritten, so it is there or gone, never half.
        const JournalEntry change{JournalKind::HostsFile, path, backups.Folder()};
        if (item.kind == ItemKind::Hosts) backups.JournalBegin(change);
        platform::DeleteFilePath(path);
        item.outcome = platform::PathIsGone(path) ? Outcome::Removed : Outcome::Left;
        if (item.kind == ItemKind::Hosts) backups.JournalDone(change);
    }
    return done;
}

}  // namespace kestrine
