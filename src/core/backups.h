#pragma once
// What a cleaner calls before it deletes or changes anything: one call per
// item, saving it into the pass's backup folder. False when the backup could
// not be made; the item's record then says so.
#include <memory>
#include <string>
#include <vector>

#include "core/scan_records.h"
#include "core/journal_entry.h"
#include "platform/registry.h"

namespace kestrine::platform {
class Md5Provider;
}

namespace kestrine {

// A file's copy made ahead of its backup (Backups::CopyAhead); one never
// listed leaves nothing behind when it goes.
class FileCopy {
public:
    virtual ~FileCopy() = default;
};

class Backups {
public:
    virtual ~Backups() = default;
    // A new pass: its items go into a folder of their own.
    virtual void BeginPass() = 0;
    virtual bool SaveFile(const std::wstring& path) = 0;
    // The key with everything below it, and its access list.
    virtual bool SaveKey(platform::RegistryRoot root, const std::wstring& path) = 0;
    // A key the caller opened up to read or delete it: the access list kept
    // with it is the one from before, in SDDL form (empty when none was read).
    virtual bool SaveOpenedUpKey(platform::RegistryRoot root, const std::wstring& path,
                                 const std::wstring& accessListBefore) = 0;
    virtual bool SaveValue(platform::RegistryRoot root, const std::wstring& keyPath, const std::wstring& name) = 0;
    // The pass's folder once something is saved in it; empty before.
    virtual std::wstring Folder() const = 0;
    // What was found in place of the program's own folders since the last
    // call (a squatter moved aside, or why nothing could be saved), once each.
    virtual std::vector<OwnFolderNote> TakeFolderNotes() { return {}; }

    // A file's backup in two halves, so that the copies of several files can
    // be made at once while their items wait. ReadyCopies, on the caller's
    // thread, before any CopyAhead: false when no copy is made ahead.
    // CopyAhead reads, hashes (with the provider given) and writes the copy;
    // it may run on other threads, alongside other CopyAhead calls and the
    // caller's other calls, BeginPass excepted. ListCopy, on the caller's thread, makes
    // the copy an item of the pass as SaveFile would (its manifest line
    // appended and flushed), and without a copy saves the file as SaveFile
    // does; its answer is SaveFile's. By default no copy is made ahead.
    virtual bool ReadyCopies() { return false; }
    virtual std::unique_ptr<FileCopy> CopyAhead(const std::wstring& path, const platform::Md5Provider& md5) const;
    virtual bool ListCopy(const std::wstring& path, std::unique_ptr<FileCopy> copy);

    // The pass's journal of changes in progress: the change is about to
    // begin, with what to put back; then it has finished (the key is gone or
    // has its list back, the file is gone, the folder emptied, the service's
    // stop rounds over). What a run that dies in between leaves is put back
    // at the next start. Backups that keep no journal ignore both.
    virtual void JournalBegin(const JournalEntry&) {}
    virtual void JournalDone(const JournalEntry&) {}
    // A change of a begun step has been made and another follows before it
    // is done (the key is opened up and not yet deleted, a stop round is
    // over): a moment tests end a run at. Nothing is written.
    virtual void JournalChanged(const JournalEntry&) {}
};

// "HKEY_LOCAL_MACHINE\" and the path, as the report and the .reg files name keys.
std::wstring KeyPlace(platform::RegistryRoot root, const std::wstring& path);
std::wstring ValuePlace(platform::RegistryRoot root, const std::wstring& keyPath, const std::wstring& name);

}  // namespace kestrine
