#pragma once
// A folder of the program's own, opened as itself and held: checked on its
// handle, and kept open without delete sharing, so that while it is held its
// name cannot be moved away and given to another folder or a link.
#include <string>

#include "platform/errors.h"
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

private:
    KernelHandle handle_;
    std::wstring path_;
    bool valid_ = false;
};

// The path the system resolves an open file or folder handle to, without
// the "\\?\" form ("C:\...", "\\server\share\..."); empty when it cannot tell.
std::wstring ResolvedPathOf(void* handle);

}  // namespace kestrine::platform
