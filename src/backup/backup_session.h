#pragma once
// The backups of one pass: a folder under "KS Backups" named for the pass's
// start, made when the first item is saved, so a pass that removes nothing
// leaves none. Each item gets the next number; backup.txt lists them all.
#include <cstddef>
#include <string>

#include "backup/backup_text.h"
#include "core/backups.h"

namespace kestrine {

class BackupSession final : public Backups {
public:
    // backupsFolder: the "KS Backups" folder; it is made when needed.
    explicit BackupSession(std::wstring backupsFolder) : base_(std::move(backupsFolder)) {}
    // Later items go into a new folder named for now.
    void BeginPass() override;

    bool SaveFile(const std::wstring& path) override;
    bool SaveKey(platform::RegistryRoot root, const std::wstring& path) override;
    bool SaveValue(platform::RegistryRoot root, const std::wstring& keyPath, const std::wstring& name) override;
    std::wstring Folder() const override { return folder_; }

private:
    bool MakeFolder();
    // Writes the item and its manifest line; false when either fails.
    bool Store(ManifestEntry entry, const std::string& bytes);

    std::wstring base_;
    std::wstring folderName_;
    std::wstring folder_;
    std::wstring manifest_;
    std::size_t next_ = 1;
};

// "KS Backups" beside the running program.
std::wstring ProgramBackupsFolder();

}  // namespace kestrine
