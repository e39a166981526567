#include "services/key_access_grant.h"

#include <cstring>

#include "removal/registry_helpers.h"

namespace kestrine {
namespace {

constexpr std::uint32_t kAclHeaderSize = 8;
constexpr std::uint32_t kAllowedEntryHeaderSize = 8;  // header and mask; the SID follows

bool IsEveryone(const std::wstring& name) {
    std::wstring lower = name;
    for (wchar_t& c : lower)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return lower == L"everyone";
}

const void* EntrySid(const platform::AceView& entry) {
    return static_cast<const unsigned char*>(entry.ace) + kAllowedEntryHeaderSize;
}

// Builds the new access-allowed entry in memory of its own and appends it;
// false when the entry cannot be built. Whether the append worked is not
// looked at.
bool AppendNewEntry(const AccountPermission& permission, void* acl) {
    const std::uint32_t sidLength = platform::SidLength(permission.Sid());
    const std::uint32_t size = sidLength + kAllowedEntryHeaderSize;
    if (size > 0x7FFF) return false;  // the header's size field
    platform::LocalMemory entry = platform::AllocateZeroed(size);
    if (!entry) return false;
    auto* bytes = static_cast<unsigned char*>(entry.get());
    bytes[0] = permission.AceType;
    bytes[1] = permission.AceFlags;
    bytes[2] = static_cast<unsigned char>(size & 0xFF);
    bytes[3] = static_cast<unsigned char>(size >> 8);
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<unsigned char>(permission.AccessMask >> (8 * i));
    std::memcpy(bytes + kAllowedEntryHeaderSize, permission.Sid(), sidLength);
    platform::AppendAce(acl, entry.get(), size);
    return true;
}

// Every owner below releases its buffer or handle on every way out, so a
// failed step simply returns and leaves the key as it was.
void Grant(platform::RegistryRoot root, const std::wstring& keyPath, AccountPermission& permission) {
    // A link's access list says nothing about the key it points to, and that
    // key is someone else's: neither is opened up. Opening the key as itself
    // keeps a link that cannot be recognised from reaching its target.
    if (IsRegistryLink(root, keyPath)) return;
    const platform::OpenedKey opened =
        platform::OpenKeyWithAccess(root, keyPath, platform::key_access::ReadControl | platform::key_access::WriteDac,
                                    platform::RegistryView::Native, platform::LinkOpen::Itself);

    const std::uint32_t oldSize = platform::KeySecuritySize(opened.key, platform::kDaclSecurityInformation);
    if (oldSize == 0) return;
    platform::LocalMemory oldDescriptor = platform::AllocateZeroed(oldSize);
    if (!oldDescriptor) return;
    if (!platform::ReadKeySecurity(opened.key, platform::kDaclSecurityInformation, oldDescriptor.get(), oldSize).ok)
        return;

    platform::LocalMemory newDescriptor = platform::AllocateZeroed(platform::AbsoluteDescriptorSize());
    if (!newDescriptor || !platform::InitializeDescriptor(newDescriptor.get()).ok) return;

    const platform::DaclView oldDacl = platform::DescriptorDacl(oldDescriptor.get());
    if (!oldDacl.result.ok) return;
    const bool hasOldEntries = oldDacl.present && oldDacl.acl != nullptr;
    std::uint32_t newAclSize = kAclHeaderSize;
    std::uint32_t oldCount = 0;
    if (hasOldEntries) {
        const platform::AclSizes sizes = platform::AclSizesOf(oldDacl.acl);
        if (!sizes.result.ok) return;
        newAclSize = sizes.bytesInUse;
        oldCount = sizes.aceCount;
    }

    if (!permission.SidBuiltHere) {
        permission.LookedUpSid = platform::LookUpAccountSid(permission.AccountName);
        if (!permission.LookedUpSid) return;
    }

    newAclSize += platform::SidLength(permission.Sid()) + kAllowedEntryHeaderSize;
    platform::LocalMemory newAcl = platform::AllocateZeroed(newAclSize);
    if (!newAcl || !platform::InitializeAclIn(newAcl.get(), newAclSize).ok) return;

    // The account's own explicit entries come first; the explicit entries of
    // other accounts are dropped.
    std::uint32_t firstInherited = oldCount;
    for (std::uint32_t index = 0; index < oldCount; ++index) {
        const platform::AceView entry = platform::AceAt(oldDacl.acl, index);
        if (!entry.result.ok) return;
        if (entry.flags & platform::kInheritedAce) {
            firstInherited = index;
            break;
        }
        if (platform::SidsEqual(permission.Sid(), EntrySid(entry)) &&
            !platform::AppendAce(newAcl.get(), entry.ace, entry.size).ok)
            return;
    }

    if (!AppendNewEntry(permission, newAcl.get())) return;

    // Everything from the first inherited entry on stays, in its order.
    for (std::uint32_t index = firstInherited; index < oldCount; ++index) {
        const platform::AceView entry = platform::AceAt(oldDacl.acl, index);
        if (!entry.result.ok) return;
        if (!platform::AppendAce(newAcl.get(), entry.ace, entry.size).ok) return;
    }

    const platform::ControlBits control = platform::DescriptorControl(oldDescriptor.get());
    if (control.result.ok) {
        if (control.bits & platform::kDaclAutoInherited) {
            const std::uint16_t bits = platform::kDaclAutoInheritRequested | platform::kDaclAutoInherited;
            if (!platform::SetDescriptorControl(newDescriptor.get(), bits, bits).ok) return;
        } else if (control.bits & platform::kDaclProtected) {
            if (!platform::SetDescriptorControl(newDescriptor.get(), platform::kDaclProtected,
                                                platform::kDaclProtected)
                     .ok)
                return;
        }
    }

    if (!platform::AttachDacl(newDescriptor.get(), newAcl.get()).ok) return;
    permission.LookedUpSid.reset();
    platform::WriteKeySecurity(opened.key, platform::kDaclSecurityInformation, newDescriptor.get());
}

}  // namespace

void GrantKeyAccess(platform::RegistryRoot root, const std::wstring& keyPath, const std::wstring& accountName) {
    AccountPermission permission;
    if (IsEveryone(accountName)) {
        permission.BuiltSid = platform::BuildWorldSid();
        if (!permission.BuiltSid) return;
        permission.SidBuiltHere = true;
    } else {
        permission.AccountName = accountName;
    }
    Grant(root, keyPath, permission);
}

void GrantAdministratorsAccess(platform::RegistryRoot root, const std::wstring& keyPath) {
    AccountPermission permission;
    permission.BuiltSid = platform::BuildAdministratorsSid();
    if (!permission.BuiltSid) return;
    permission.SidBuiltHere = true;
    Grant(root, keyPath, permission);
}

}  // namespace kestrine
