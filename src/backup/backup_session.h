#pragma once
// The backups of one pass: a folder under the backups folder named for the
// pass's start, made when the first item is saved, so a pass that removes
// nothing leaves none. Each item gets the next number; backup.txt lists them
// all. An item whose names a .reg file cannot carry is not saved.
#include <cstddef>
#include <optional>
#include <string>

#include "backup/backup_text.h"
#include "core/backups.h"
#include "platform/hashing.h"

namespace kestrine {

class BackupSession final : public Backups {
public:
    // backupsFolder: made when needed, with the folders above it, all with
    // an access list that only SYSTEM and the Administrators may change.
    explicit BackupSession(std::wstring backupsFolder) : base_(std::move(backupsFolder)) {}
    // Later items go into a new folder named for now.
    void BeginPass() override;

    bool SaveFile(const std::wstring& path) override;
    bool SaveKey(platform::RegistryRoot root, const std::wstring& path) override;
    bool SaveOpenedUpKey(platform::RegistryRoot root, const std::wstring& path,
                         const std::wstring& accessListBefore) override;
    bool SaveValue(platform::RegistryRoot root, const std::wstring& keyPath, const std::wstring& name) override;
    std::wstring Folder() const override { return folder_; }
    // Lines of <backupsFolder>\..\Journal\<pass>.txt, each flushed.
    void JournalBegin(const JournalEntry& entry) override;
    void JournalDone(const JournalEntry& entry) override;
    // The journal's file once a line is in it; empty before.
    std::wstring JournalFile() const { return journalFile_; }

private:
    bool MakeFolder();
    bool StoreKey(platform::RegistryRoot root, const std::wstring& path, const std::wstring& accessList);
    // Writes the item and its manifest line; false when either fails.
    bool Store(ManifestEntry entry, const std::string& bytes);
    // Acquired for the first file and kept: acquiring costs more than
    // hashing a small file. One that failed is tried again next time.
    const platform::Md5Provider& Md5();

    std::wstring base_;
    std::wstring folderName_;
    std::wstring folder_;
    bool manifestStarted_ = false;  // backup.txt of this folder holds its mark
    std::size_t next_ = 1;
    std::optional<platform::Md5Provider> md5_;
    void AppendJournal(const std::wstring& line);
    std::wstring journalFile_;
};

// "<ProgramData>\Kestrine", where the program keeps what it acts on later;
// empty when the machine does not tell where ProgramData is.
std::wstring ProgramDataKestrineFolder();
// Its "Backups" folder, which holds a folder for each pass.
std::wstring ProgramBackupsFolder();
// The journals' folder beside a backups folder: its parent's "Journal".
std::wstring JournalFolderBeside(const std::wstring& backupsFolder);

}  // namespace kestrine
