#pragma once
// Key security: a key's security descriptor, the discretionary access list
// (DACL) in it, its entries and the SIDs they name. Descriptors, ACLs, entries
// and SIDs are held as opaque pointers into memory that an RAII owner holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/registry.h"

namespace kestrine::platform {

// A SID built by AllocateAndInitializeSid: FreeSid.
struct BuiltSidTag {
    static void Close(void* sid);
    static void* Invalid() { return nullptr; }
};
using BuiltSid = OwnedHandle<BuiltSidTag>;

inline constexpr std::uint32_t kDaclSecurityInformation = 0x00000004;

// Descriptor control bits.
inline constexpr std::uint16_t kDaclAutoInheritRequested = 0x0100;
inline constexpr std::uint16_t kDaclAutoInherited = 0x0400;
inline constexpr std::uint16_t kDaclProtected = 0x1000;

// Entry header flag: the entry came from the parent.
inline constexpr std::uint8_t kInheritedAce = 0x10;

// S-1-1-0, the world ("everyone"); empty when it cannot be built.
BuiltSid BuildWorldSid();
// S-1-5-32-544, the local Administrators group, built rather than looked up
// by a name that differs with the language of Windows; empty when it cannot
// be built.
BuiltSid BuildAdministratorsSid();

// The SID of an account of the local machine, looked up by name, in memory
// from LocalAlloc; empty when the name is unknown or the lookup fails.
LocalMemory LookUpAccountSid(const std::wstring& accountName);

std::uint32_t SidLength(const void* sid);
bool SidsEqual(const void* first, const void* second);

// Zero-filled fixed memory from LocalAlloc; empty when none is left.
LocalMemory AllocateZeroed(std::size_t bytes);

// The buffer size the key's descriptor needs for these parts, or 0 when the
// key does not tell (the call's own result is not looked at).
std::uint32_t KeySecuritySize(const RegistryKey& key, std::uint32_t information);
// Reads the key's descriptor (self-relative) into the buffer.
Win32Result ReadKeySecurity(const RegistryKey& key, std::uint32_t information, void* buffer, std::uint32_t size);
Win32Result WriteKeySecurity(const RegistryKey& key, std::uint32_t information, void* descriptor);

// The size of an absolute security descriptor on this platform (20 bytes on
// 32-bit Windows, 40 on 64-bit: it holds four pointers).
std::size_t AbsoluteDescriptorSize();
// Makes an empty absolute descriptor, revision 1, in the buffer.
Win32Result InitializeDescriptor(void* descriptor);

struct DaclView {
    Win32Result result;
    bool present = false;
    void* acl = nullptr;  // null for a null DACL
    bool defaulted = false;
};
DaclView DescriptorDacl(void* descriptor);

struct ControlBits {
    Win32Result result;
    std::uint16_t bits = 0;
};
ControlBits DescriptorControl(void* descriptor);
Win32Result SetDescriptorControl(void* descriptor, std::uint16_t bitsOfInterest, std::uint16_t bitsToSet);
// Attaches the ACL as the descriptor's DACL: present, not defaulted.
Win32Result AttachDacl(void* descriptor, void* acl);

struct AclSizes {
    Win32Result result;
    std::uint32_t aceCount = 0;
    std::uint32_t bytesInUse = 0;
    std::uint32_t bytesFree = 0;
};
AclSizes AclSizesOf(void* acl);
// Makes an empty ACL of this size, revision 2, in the buffer.
Win32Result InitializeAclIn(void* acl, std::uint32_t size);

struct AceView {
    Win32Result result;
    void* ace = nullptr;  // the header; an access entry's SID starts at byte 8
    std::uint8_t type = 0;
    std::uint8_t flags = 0;
    std::uint16_t size = 0;
};
AceView AceAt(void* acl, std::uint32_t index);
// Appends the entry, as it is, at the end of the ACL (revision 2).
Win32Result AppendAce(void* acl, const void* ace, std::uint32_t size);

}  // namespace kestrine::platform
