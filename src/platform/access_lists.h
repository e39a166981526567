#pragma once
// Access lists as text: a folder's owner and entries with their SIDs written
// out ("S-1-5-18"), and DACLs in SDDL form.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/registry.h"

namespace kestrine::platform {

struct FolderAccessEntry {
    bool allows = false;  // an allowing entry of any kind (plain, object or callback)
    std::uint32_t mask = 0;
    std::wstring sid;
};

struct FolderAccessList {
    Win32Result result;
    std::wstring owner;
    bool nullDacl = false;
    std::vector<FolderAccessEntry> entries;
};

// The owner and the DACL of a folder (or file), read from an open handle
// (with READ_CONTROL): of the very object that was checked, never by name.
FolderAccessList ReadHandleAccess(void* handle);

// The SID of the user the program runs as; empty when it cannot be read.
std::wstring CurrentUserSid();

// The DACL of a self-relative descriptor, with its protected and inheritance
// bits, as SDDL ("D:P(A;;KA;;;SY)..."); empty when it cannot be converted.
std::wstring DaclText(const void* descriptor);

// Sets the key's DACL from SDDL, protected bit included.
Win32Result WriteKeyAccessText(RegistryRoot root, const std::wstring& path, const std::wstring& sddl);

}  // namespace kestrine::platform
