#include "backup/backup_session.h"

#include "backup/journal_text.h"
#include "backup/key_export.h"
#include "backup/own_folders.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/held_folder.h"
#include "platform/file_stamps.h"
#include "platform/protected_folders.h"
#include "reflist/digest_text.h"
#include "services/saved_key_access.h"

namespace kestrine {
namespace {

std::wstring Joined(const std::wstring& folder, const std::wstring& name) {
    if (!folder.empty() && folder.back() == L'\\') return folder + name;
    return folder + L"\\" + name;
}

std::wstring NowFolderName() {
    const platform::LocalTime now = platform::CurrentLocalTime();
    return BackupFolderName(now.year, now.month, now.day, now.hour, now.minute, now.second);
}

// A file's content and its manifest entry, all but the item's name.
struct FileRead {
    ManifestEntry entry;
    std::string bytes;
};

std::optional<FileRead> ReadForBackup(const std::wstring& path, const platform::Md5Provider& md5) {
    platform::FileBytes read = platform::ReadWholeFile(path);
    if (!read.result.ok) return std::nullopt;
    const auto digest = md5.OfBytes(read.bytes);
    if (!digest) return std::nullopt;
    FileRead out;
    out.entry.kind = BackupKind::File;
    out.entry.place = path;
    out.entry.size = read.bytes.size();
    const std::string digestText = DigestText(*digest);
    out.entry.md5.assign(digestText.begin(), digestText.end());
    const platform::FileStamp stamp = platform::ReadFileStamp(path);
    if (stamp.result.ok) out.entry.stamp = SavedFileStamp{stamp.attributes, stamp.created, stamp.written};
    out.bytes = std::move(read.bytes);
    return out;
}

// A copy that came out short would restore a damaged file: it is removed.
// The copy is on the disk, and its length read back, before its line is
// appended, and both before the caller removes the item: a power cut leaves
// at worst a copy without a line beside an item still there.
bool WriteCopy(const std::wstring& path, const std::string& bytes) {
    if (!platform::WriteDurableFile(path, bytes).ok) {
        platform::DeleteFilePath(path);
        return false;
    }
    return true;
}

class CopyMadeAhead final : public FileCopy {
public:
    ~CopyMadeAhead() override {
        if (!path.empty()) platform::DeleteFilePath(path);
    }
    std::wstring path;  // the copy while it is not listed; empty when none was made
    ManifestEntry entry;
};

}  // namespace

std::wstring ProgramDataKestrineFolder() {
    const std::wstring programData = platform::ProgramDataFolder();
    return programData.empty() ? std::wstring() : Joined(programData, L"Kestrine");
}

std::wstring ProgramBackupsFolder() {
    const std::wstring own = ProgramDataKestrineFolder();
    return own.empty() ? std::wstring() : Joined(own, L"Backups");
}

BackupSession::BackupSession(std::wstring backupsFolder, OwnFolders* owners)
    : base_(std::move(backupsFolder)), owners_(owners) {
    if (!owners_) owners_ = &ownOwners_.emplace(DataFolderAbove(base_));
}

std::vector<OwnFolderNote> BackupSession::TakeFolderNotes() {
    std::vector<OwnFolderNote> taken;
    taken.swap(notes_);
    return taken;
}

std::wstring JournalFolderBeside(const std::wstring& backupsFolder) {
    const auto slash = backupsFolder.find_last_of(L'\\', backupsFolder.size() > 1 ? backupsFolder.size() - 2 : 0);
    return slash == std::wstring::npos ? std::wstring() : backupsFolder.substr(0, slash) + L"\\Journal";
}

void BackupSession::BeginPass() {
    folderName_ = NowFolderName();
    folder_.clear();
    held_.clear();
    baseFailed_ = false;
    journalFile_.clear();
    journalHeld_.clear();
    manifestStarted_ = false;
    next_ = 1;
}

bool BackupSession::HoldBase() {
    // Kestrine and its Backups are held as the program's own before anything
    // is made in them: a link, a file or a folder others may change in their
    // place is moved aside first, so the pass's copies and manifest go nowhere
    // a squatter chose.
    if (baseFailed_) return false;
    HeldOwnFolders own = owners_->Hold(base_);
    for (OwnFolderNote& note : own.notes) notes_.push_back(std::move(note));
    baseFailed_ = !own.ok;
    held_ = std::move(own.held);
    return own.ok;
}

bool BackupSession::MakeFolder() {
    if (!folder_.empty()) return true;
    // Without a base the names alone would point at the current drive's root.
    if (base_.empty()) return false;
    if (!HoldBase()) return false;
    if (folderName_.empty()) folderName_ = NowFolderName();
    // Two passes in the same second get folders of their own.
    for (int copy = 1; copy < 100; ++copy) {
        const std::wstring name = copy == 1 ? folderName_ : folderName_ + L" (" + std::to_wstring(copy) + L")";
        const std::wstring candidate = Joined(base_, name);
        if (!platform::PathIsGone(candidate)) continue;
        // A restore runs as administrator and writes what this folder says:
        // only SYSTEM and the Administrators may change it.
        if (!platform::MakeProtectedFolder(candidate).ok) return false;
        platform::HeldFolder pass = held_.back().Child(name);
        if (!pass.valid()) return false;
        held_.push_back(std::move(pass));
        folder_ = candidate;
        return true;
    }
    return false;
}

bool BackupSession::Store(ManifestEntry entry, const std::string& bytes) {
    if (!MakeFolder()) return false;
    entry.name = BackupItemName(next_, entry.kind);
    const std::wstring itemPath = Joined(folder_, entry.name);
    if (!WriteCopy(itemPath, bytes)) return false;
    return List(entry, itemPath);
}

bool BackupSession::List(const ManifestEntry& entry, const std::wstring& itemPath) {
    // Appended and flushed, one line at a time: a write cut short leaves the
    // lines before it whole, and the manifest reader drops a last line
    // without its line break. Replacing the file whole each time cost three
    // times as much under Wine.
    std::string line = Utf16FileBytes(ManifestLine(entry));
    if (manifestStarted_) line.erase(0, 2);  // the mark begins the file only
    if (!platform::AppendToFile(Joined(folder_, L"backup.txt"), line).ok) {
        platform::DeleteFilePath(itemPath);
        return false;
    }
    manifestStarted_ = true;
    ++next_;
    return true;
}

const platform::Md5Provider& BackupSession::Md5() {
    if (!md5_ || !md5_->Acquired()) md5_.emplace();
    return *md5_;
}

bool BackupSession::SaveFile(const std::wstring& path) {
    const std::optional<FileRead> read = ReadForBackup(path, Md5());
    return read && Store(read->entry, read->bytes);
}

std::unique_ptr<FileCopy> BackupSession::CopyAhead(const std::wstring& path, const platform::Md5Provider& md5) const {
    auto copy = std::make_unique<CopyMadeAhead>();
    std::optional<FileRead> read = ReadForBackup(path, md5);
    if (!read || folder_.empty()) return copy;
    const std::wstring copyPath = Joined(folder_, L"ahead-" + std::to_wstring(++copiesAhead_) + L".tmp");
    if (!WriteCopy(copyPath, read->bytes)) return copy;
    copy->path = copyPath;
    copy->entry = std::move(read->entry);
    return copy;
}

bool BackupSession::ListCopy(const std::wstring& path, std::unique_ptr<FileCopy> copy) {
    auto* made = dynamic_cast<CopyMadeAhead*>(copy.get());
    if (!made) return SaveFile(path);
    // The copy's failure is the backup's: the file is not read a second time.
    if (made->path.empty() || !MakeFolder()) return false;
    ManifestEntry entry = made->entry;
    entry.name = BackupItemName(next_, entry.kind);
    const std::wstring itemPath = Joined(folder_, entry.name);
    if (!platform::RenameFile(made->path, itemPath).ok) return false;
    made->path.clear();
    return List(entry, itemPath);
}

bool BackupSession::SaveKey(platform::RegistryRoot root, const std::wstring& path) {
    return StoreKey(root, path, AccessListText(SaveKeyAccess(root, path)));
}

bool BackupSession::SaveOpenedUpKey(platform::RegistryRoot root, const std::wstring& path,
                                    const std::wstring& accessListBefore) {
    return StoreKey(root, path, accessListBefore);
}

bool BackupSession::StoreKey(platform::RegistryRoot root, const std::wstring& path, const std::wstring& accessList) {
    const auto keys = ReadKeyTree(root, path);
    if (!keys || !NamesFitRegFile(*keys)) return false;
    ManifestEntry entry;
    entry.kind = BackupKind::Key;
    entry.place = KeyPlace(root, path);
    entry.accessList = accessList;
    return Store(entry, Utf16FileBytes(RegFileText(*keys)));
}

bool BackupSession::SaveValue(platform::RegistryRoot root, const std::wstring& keyPath, const std::wstring& name) {
    const auto value = ReadOneValue(root, keyPath, name);
    if (!value) return false;
    const std::vector<RegKeyRecord> keys = {RegKeyRecord{KeyPlace(root, keyPath), {*value}}};
    if (!NamesFitRegFile(keys)) return false;
    ManifestEntry entry;
    entry.kind = BackupKind::Value;
    entry.place = ValuePlace(root, keyPath, name);
    return Store(entry, Utf16FileBytes(RegFileText(keys)));
}

void BackupSession::AppendJournal(const std::wstring& line) {
    if (journalFile_.empty()) {
        const std::wstring folder = JournalFolderBeside(base_);
        if (folder.empty()) return;
        // Held as the program's own like the backups: a squatter is moved aside first.
        HeldOwnFolders own = owners_->Hold(folder);
        for (OwnFolderNote& note : own.notes) notes_.push_back(std::move(note));
        if (!own.ok) return;
        journalHeld_ = std::move(own.held);
        if (folderName_.empty()) folderName_ = NowFolderName();
        for (int copy = 1; copy < 100 && journalFile_.empty(); ++copy) {
            const std::wstring name = copy == 1 ? folderName_ : folderName_ + L" (" + std::to_wstring(copy) + L")";
            const std::wstring candidate = Joined(folder, name + L".txt");
            if (!platform::FileExists(candidate) && !platform::FolderExists(candidate)) journalFile_ = candidate;
        }
        if (journalFile_.empty()) return;
        // The mark begins the file.
        if (!platform::AppendToFile(journalFile_, Utf16FileBytes(line)).ok) journalFile_.clear();
        return;
    }
    platform::AppendToFile(journalFile_, Utf16FileBytes(line).substr(2));
}

void BackupSession::JournalBegin(const JournalEntry& entry) { AppendJournal(JournalLine(entry)); }

void BackupSession::JournalDone(const JournalEntry& entry) {
    if (!journalFile_.empty()) AppendJournal(JournalDoneLine(entry.place));
}

}  // namespace kestrine
