#pragma once
// Opening up a registry key before it is deleted: rewriting its access list
// (DACL) so that one account gets full access. The cleaners grant the
// Administrators only: a key the program could not delete, or a run that
// ends between the grant and the deletion, then leaves the key open to no
// one who could not open it anyway.
#include <cstdint>
#include <string>

#include "platform/handles.h"
#include "platform/registry.h"
#include "platform/security.h"

namespace kestrine {

// The entry to add; it lives for one call.
struct AccountPermission {
    std::wstring AccountName;               // empty when the SID is built
    std::uint32_t AccessMask = 0x10000000;  // GENERIC_ALL
    std::uint8_t AceFlags = 0x02;           // CONTAINER_INHERIT_ACE
    std::uint8_t AceType = 0x00;            // ACCESS_ALLOWED_ACE_TYPE
    platform::BuiltSid BuiltSid;            // when SidBuiltHere: the world's or the Administrators'
    platform::LocalMemory LookedUpSid;      // otherwise, once looked up
    bool SidBuiltHere = false;

    void* Sid() const { return SidBuiltHere ? BuiltSid.get() : LookedUpSid.get(); }
};

// Rewrites the key's DACL: first the old entries for the account that come
// before the first inherited entry, then an entry allowing the account
// everything (inherited by subkeys), then every old entry from the first
// inherited one on. "everyone", in any letter case, is the world SID; any
// other name is looked up on this machine. Reports nothing; on any failure
// the key's security stays as it was. A registry link is left as it is, and
// nothing is granted on what it points to.
void GrantKeyAccess(platform::RegistryRoot root, const std::wstring& keyPath, const std::wstring& accountName);

// The same rewrite for the Administrators group (S-1-5-32-544), whose SID is
// built, not looked up: its name is another in other languages.
void GrantAdministratorsAccess(platform::RegistryRoot root, const std::wstring& keyPath);

}  // namespace kestrine
