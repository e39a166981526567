#pragma once
// Whether a backup folder is still the program's own: a restore runs as
// administrator and writes what the folder says, so a folder that others
// could have changed is not restored from.
#include <cstdint>
#include <string>
#include <vector>

namespace kestrine {

struct FolderAccessEntry {
    bool allows = false;     // an allowing entry; denying ones take nothing away here
    std::uint32_t mask = 0;
    std::wstring sid;        // "S-1-5-18"
};

struct FolderAccess {
    std::wstring owner;      // SID text
    bool nullDacl = false;   // no list at all: everyone has every right
    std::vector<FolderAccessEntry> entries;
};

// True when the owner is SYSTEM, Administrators or acceptedOwner (when not
// empty), and no entry gives a right to change the folder or what is in it
// to anyone but SYSTEM, Administrators or the owner.
bool FolderIsOnlyOurs(const FolderAccess& access, const std::wstring& acceptedOwner);

}  // namespace kestrine
