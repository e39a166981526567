#include "pass/fake_system_files.h"

#include "core/item_places.h"
#include "platform/files.h"
#include "removal/restart_removal.h"

namespace kestrine {

// Only the System folder is looked at: the 32-bit System folder (SysWOW64)
// of 64-bit Windows holds a genuine explorer.exe. A 32-bit build would be
// redirected from System32 to SysWOW64 and delete that genuine shell.
static_assert(sizeof(void*) == 8, "Kestrine must be built as a 64-bit program");

std::vector<ScanItem> FindFakeSystemFile(const std::wstring& sysDir, const FakeSystemFileTarget& target) {
    // Without a System folder the name alone would point at the current drive's root.
    if (sysDir.empty()) return {};
    const std::wstring path = sysDir + target.name;
    if (!platform::FileExists(path)) return {};
    ScanItem item;
    item.kind = ItemKind::FakeFile;
    item.place = FileItemPlace(path);
    item.name = path;
    item.number = target.number;
    return {item};
}

std::vector<ScanItem> RemoveFakeSystemFiles(const std::vector<ScanItem>& found, Backups& backups) {
    std::vector<ScanItem> done = found;
    for (ScanItem& item : done) {
        const std::wstring& path = item.place.path;
        item.backup = BackupStateOf(backups.SaveFile(path));
        platform::DeleteFilePath(path);
        if (platform::PathIsGone(path))
            item.outcome = Outcome::Removed;
        else
            item.outcome = MarkForRemovalAtRestart(path) ? Outcome::RemovedAtRestart : Outcome::Left;
    }
    return done;
}

}  // namespace kestrine
