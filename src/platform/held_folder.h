#pragma once
// A folder of the program's own, opened as itself and held: checked on its
// handle, and kept open without delete sharing, so that while it is held its
// name cannot be moved away and given to another folder or a link.
#include <string>

#include "platform/access_lists.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/handles.h"

namespace kestrine::platform {

class HeldFolder {
public:
    // Opens the folder without following a reparse point. valid() only when
    // what opened is a real folder: its handle shows a folder and no reparse
    // point, and the system resolves the handle to the path asked (Wine
    // follows a Unix link even when asked not to, but resolves it to its
    // target's path).
    explicit HeldFolder(const std::wstring& path);
    bool valid() const { return valid_; }
    const std::wstring& path() const { return path_; }

    // Deletes the file of that name directly in the folder, through the
    // handle it was checked on, only when it is a plain file (no reparse
    // point, not a folder) with one name, which the system resolves to this
    // folder and that name. Anything else: ERROR_CANT_ACCESS_FILE, and
    // nothing is deleted.
    Win32Result DeletePlainFile(const std::wstring& name) const;

    // The folder's owner and access list, read from the handle it was checked on.
    FolderAccessList Access() const;

    // The whole content of the file of that name directly in the folder,
    // opened relative to the folder's handle (so a folder put in its place
    // by name is never read), only when it is a plain file with one name
    // that the system resolves to this folder and that name. Anything else:
    // ERROR_CANT_ACCESS_FILE.
    FileBytes ReadPlainFile(const std::wstring& name) const;

    // The folder named name directly in this one, opened relative to this
    // folder's handle and held as HeldFolder(path) holds one.
    HeldFolder Child(const std::wstring& name) const;

    HeldFolder(HeldFolder&&) = default;
    HeldFolder& operator=(HeldFolder&&) = default;

private:
    HeldFolder() = default;
    // Checks an opened handle: a folder, no reparse point, resolved to path.
    void Check();

    KernelHandle handle_;
    std::wstring path_;
    bool valid_ = false;
};

// The path the system resolves an open file or folder handle to, without
// the "\\?\" form ("C:\...", "\\server\share\..."); empty when it cannot tell.
std::wstring ResolvedPathOf(void* handle);

// Renames what is at the path, as itself, to a new name in the same folder
// (failing when something has that name): the file, the folder, or on
// Windows the junction or symbolic link itself. It is opened without
// following a reparse point and renamed through that handle only when the
// system resolves the handle to the path asked; a handle that leads
// anywhere else (Wine opens a Unix link's target, whatever it is asked) is
// never renamed: ERROR_CANT_ACCESS_FILE.
Win32Result RenameAsItself(const std::wstring& path, const std::wstring& newName);

}  // namespace kestrine::platform
