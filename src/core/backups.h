#pragma once
// What a cleaner calls before it deletes or changes anything: one call per
// item, saving it into the pass's backup folder. False when the backup could
// not be made; the item's record then says so.
#include <memory>
#include <string>
#include <vector>

#include "core/scan_records.h"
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
};

// "HKEY_LOCAL_MACHINE\" and the path, as the report and the .reg files name keys.
std::wstring KeyPlace(platform::RegistryRoot root, const std::wstring& path);
std::wstring ValuePlace(platform::RegistryRoot root, const std::wstring& keyPath, const std::wstring& name);

}  // namespace kestrine
