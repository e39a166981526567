#pragma once
// The program's own folders in ProgramData (Kestrine, its Logs and its
// Backups): anyone may make folders there, so what is found under those names
// is used only when it is really the program's, and a squatter is moved aside.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/scan_records.h"
#include "platform/errors.h"
#include "platform/held_folder.h"

namespace kestrine {

// Renames what is at the path, as itself, to newName in the same folder.
using RenameAsItself = std::function<platform::Win32Result(const std::wstring& path, const std::wstring& newName)>;

// The folders held by OwnFolders::Hold, the topmost first.
struct HeldOwnFolders {
    bool ok = false;
    std::vector<platform::HeldFolder> held;
    std::vector<OwnFolderNote> notes;  // squatters moved aside, or why no folder could be had
};

class OwnFolders {
public:
    // dataFolder: the folder the program's own folders lie in (ProgramData),
    // where the owner probe is made. rename: how a squatter is moved aside;
    // platform::RenameAsItself unless given.
    explicit OwnFolders(std::wstring dataFolder, RenameAsItself rename = {});

    // The owner, besides SYSTEM and the Administrators, that a folder of ours
    // may have: the running user only when a folder the program has just made
    // with the protected access list reads back with that owner (Wine keeps
    // no owners and reports the user for every folder; an elevated program
    // on Windows makes the Administrators the owner). Probed at the first
    // call, with a folder made and removed again in the data folder; empty
    // when the probe cannot be made.
    const std::wstring& AcceptedOwner();

    // The folder is a real one (held as itself) that only SYSTEM, the
    // Administrators or the accepted owner may change, by the owner and
    // access list read from its handle.
    bool IsOurs(const platform::HeldFolder& folder);

    // Holds each folder from the one directly in the data folder down to
    // folder, each made with the protected access list when missing. One that
    // is not ours (a file, a link, a folder others may change) is first
    // renamed aside, as itself (a link as the link, never entered), to
    // "<name>.untrusted-<date time>", and a fresh folder is made in its place
    // with the protected access list in the same call, so a handle a
    // squatter still holds leads to the folder moved aside. Not ok, with a
    // note saying why, when that cannot be done.
    HeldOwnFolders Hold(const std::wstring& folder);

    const std::wstring& DataFolder() const { return dataFolder_; }

private:
    std::wstring dataFolder_;
    RenameAsItself rename_;
    std::optional<std::wstring> acceptedOwner_;
};

// The folder two levels above this one (ProgramData for Kestrine\Backups);
// empty when that is a drive's root or there is none.
std::wstring DataFolderAbove(const std::wstring& folder);

// The names of the folders from the one directly in baseFolder down to
// folder ("Kestrine", "Backups"); none when folder is not below baseFolder
// or a name is "." or "..".
std::vector<std::wstring> FolderNamesBelow(const std::wstring& baseFolder, const std::wstring& folder);

}  // namespace kestrine
