#pragma once
// The backups of one pass: a folder under the backups folder named for the
// pass's start, made when the first item is saved, so a pass that removes
// nothing leaves none. Each item gets the next number; backup.txt lists them
// all. An item whose names a .reg file cannot carry is not saved. A file's
// copy may be made ahead under a name of its own and take its number when
// it is listed, so that copies are made at once on several threads.
#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "backup/backup_text.h"
#include "backup/own_folders.h"
#include "core/backups.h"
#include "platform/hashing.h"
#include "platform/held_folder.h"

namespace kestrine {

class BackupSession final : public Backups {
public:
    // backupsFolder: made when needed, with the folder above it, both with
    // an access list that only SYSTEM and the Administrators may change, and
    // held as the program's own by owners (one of the session's own, for the
    // folder two levels up, unless given): a squatter in place of either is
    // moved aside first.
    explicit BackupSession(std::wstring backupsFolder, OwnFolders* owners = nullptr);
    // Holds a pointer to its own OwnFolders: neither copied nor moved.
    BackupSession(const BackupSession&) = delete;
    BackupSession& operator=(const BackupSession&) = delete;
    // Later items go into a new folder named for now.
    void BeginPass() override;

    bool SaveFile(const std::wstring& path) override;
    bool SaveKey(platform::RegistryRoot root, const std::wstring& path) override;
    bool SaveOpenedUpKey(platform::RegistryRoot root, const std::wstring& path,
                         const std::wstring& accessListBefore) override;
    bool SaveValue(platform::RegistryRoot root, const std::wstring& keyPath, const std::wstring& name) override;
    std::wstring Folder() const override { return folder_; }
    std::vector<OwnFolderNote> TakeFolderNotes() override;

    // The pass's folder is made first, so that copies made ahead go into it.
    bool ReadyCopies() override { return MakeFolder(); }
    std::unique_ptr<FileCopy> CopyAhead(const std::wstring& path, const platform::Md5Provider& md5) const override;
    bool ListCopy(const std::wstring& path, std::unique_ptr<FileCopy> copy) override;
    // Lines of <backupsFolder>\..\Journal\<pass>.txt, each flushed.
    void JournalBegin(const JournalEntry& entry) override;
    void JournalDone(const JournalEntry& entry) override;
    // The journal's file once a line is in it; empty before.
    std::wstring JournalFile() const { return journalFile_; }

private:
    // Makes the backups folder and its parent when missing and holds them as
    // the program's own; false when that cannot be had, and then for the
    // rest of the pass (its one note says why).
    bool HoldBase();
    bool MakeFolder();
    bool StoreKey(platform::RegistryRoot root, const std::wstring& path, const std::wstring& accessList);
    // Writes the item and its manifest line; false when either fails.
    bool Store(ManifestEntry entry, const std::string& bytes);
    // Appends the manifest line of the item written at itemPath, which is
    // removed when the line cannot be written.
    bool List(const ManifestEntry& entry, const std::wstring& itemPath);
    // Acquired for the first file and kept: acquiring costs more than
    // hashing a small file. One that failed is tried again next time.
    const platform::Md5Provider& Md5();

    std::wstring base_;
    std::wstring folderName_;
    std::wstring folder_;
    bool manifestStarted_ = false;  // backup.txt of this folder holds its mark
    std::size_t next_ = 1;
    std::optional<platform::Md5Provider> md5_;
    // Kestrine, Backups and this pass's folder, held while the pass writes into them.
    std::vector<platform::HeldFolder> held_;
    std::optional<OwnFolders> ownOwners_;  // when none was given
    OwnFolders* owners_;
    bool baseFailed_ = false;  // this pass cannot have its folders
    std::vector<OwnFolderNote> notes_;
    mutable std::atomic<std::size_t> copiesAhead_{0};  // names the copies made ahead
    void AppendJournal(const std::wstring& line);
    std::wstring journalFile_;
    std::vector<platform::HeldFolder> journalHeld_;  // the journal's folders, held while a pass writes into them
};

// "<ProgramData>\Kestrine", where the program keeps what it acts on later;
// empty when the machine does not tell where ProgramData is.
std::wstring ProgramDataKestrineFolder();
// Its "Backups" folder, which holds a folder for each pass.
std::wstring ProgramBackupsFolder();
// The journals' folder beside a backups folder: its parent's "Journal".
std::wstring JournalFolderBeside(const std::wstring& backupsFolder);

}  // namespace kestrine
