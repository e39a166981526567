#pragma once
// A folder of a walk, held open as itself, never through a junction, symbolic link or
// mount point, and what it holds reached through that handle: whatever a
// name is swapped for after the folder was listed, a call here reaches only
// the object the listing showed, or nothing.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/folder_listing.h"
#include "platform/handles.h"

namespace kestrine::platform {

// An entry of a held folder's listing.
struct WalkedEntry {
    std::wstring name;
    std::uint32_t attributes = 0;
    std::uint64_t fileId = 0;  // 0 where the file system gives none
    bool IsFolder() const { return (attributes & file_attribute::Directory) != 0; }
    bool IsLink() const { return (attributes & file_attribute::ReparsePoint) != 0; }
};

class WalkedFolder {
public:
    WalkedFolder() = default;
    explicit operator bool() const { return handle_.valid(); }

    struct Opened;
    // Opens the folder at the path as itself. Refused (not opened) when the
    // handle shows a reparse point or no folder.
    static Opened Open(const std::wstring& path);
    // Opens the root ("C:\\", "\\\\server\\share\\") as above, then each
    // folder of names in turn relative to the one before, each refused as
    // above or when the listing of the one before shows it as a link or with
    // another file id: what opens is reached through no reparse point.
    static Opened OpenAlong(const std::wstring& root, const std::vector<std::wstring>& names);

    // Everything the folder holds, "." and ".." left out, in the order the
    // system lists them. On a failure part way, entries keeps what came.
    Win32Result List(std::vector<WalkedEntry>& entries) const;

    // The subfolder of the listing, opened relative to this handle, for
    // listing and removal (for listing only when removal is not allowed
    // now). Refused when what opens shows a reparse point,
    // is no folder, or is another object than the one listed.
    Opened OpenSubfolder(const WalkedEntry& entry) const;

    // Deletes the file of the listing through a handle opened relative to
    // this one. A reparse point is deleted as the link. A file with one name
    // has its read-only, hidden and system attributes reset first; a file
    // with more keeps them, so only an unprotected name goes. Refused when
    // what opens is another object than the one listed.
    Win32Result DeleteFileEntry(const WalkedEntry& entry) const;

    // Deletes the entry only when what opens relative to this handle is
    // itself a reparse point; nothing behind the link is touched.
    Win32Result RemoveLinkEntry(const WalkedEntry& entry) const;

    // Removes this folder (a subfolder opened for removal) through its own
    // handle; fails unless it is empty. The handle is closed either way.
    Win32Result RemoveSelf();

private:
    explicit WalkedFolder(KernelHandle handle) : handle_(std::move(handle)) {}
    // The handle as a folder of the walk: refused when it shows a reparse
    // point, no folder, or (listedId not 0) another file id.
    static Opened Checked(KernelHandle handle, unsigned long openError, std::uint64_t listedId);
    KernelHandle handle_;
};

struct WalkedFolder::Opened {
    Win32Result result;
    WalkedFolder folder;
};

}  // namespace kestrine::platform
