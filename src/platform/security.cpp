/*
 * Wraps the Win32 calls that read, take apart, build and write back a registry key's security
 * descriptor, turning their outcomes into Win32Result. An edit runs from KeySecuritySize and
 * AllocateZeroed to ReadKeySecurity, then through DescriptorDacl and AceAt to the entries. A
 * replacement is built with InitializeAclIn, AppendAce, InitializeDescriptor and AttachDacl before
 * WriteKeySecurity stores it. No state is kept between calls: ACL and entry pointers point into
 * the caller's buffers, which must outlive them.
 */
#include "platform/security.h"

#include <windows.h>

namespace kestrine::platform {
namespace {

// Must take the call's result directly: another Win32 call in between could overwrite the last
// error read here.
Win32Result FromBool(BOOL ok) { return ok ? Win32Result::Success() : Win32Result::Failure(::GetLastError()); }

// The registry functions return their error code instead of setting the last error, so
// GetLastError would be the wrong source here.
Win32Result FromStatus(LONG status) {
    return status == ERROR_SUCCESS ? Win32Result::Success() : Win32Result::Failure(static_cast<std::uint32_t>(status));
}

HKEY Handle(const RegistryKey& key) { return static_cast<HKEY>(key.get()); }

}  // namespace

void BuiltSidTag::Close(void* sid) { ::FreeSid(sid); }

BuiltSid BuildWorldSid() {
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID sid = nullptr;
    if (!::AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &sid)) return BuiltSid();
    return BuiltSid(sid);
}

BuiltSid BuildAdministratorsSid() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID sid = nullptr;
    // The 2 is the number of sub-authorities in use, the built-in domain and then the group within
    // it; the zeros after them only fill the parameter list.
    if (!::AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                    &sid))
        return BuiltSid();
    return BuiltSid(sid);
}

// Asks twice, first for the SID's size and then for the SID itself in a block of that size. The
// domain name is received because the call insists on returning it, and is then dropped.
LocalMemory LookUpAccountSid(const std::wstring& accountName) {
    wchar_t domain[256];
    for (wchar_t& c : domain) c = L' ';
    DWORD domainLength = 256;
    SID_NAME_USE use = SidTypeUnknown;
    DWORD sidSize = 0;
    // The first call only learns the size; it fails by design.
    ::LookupAccountNameW(nullptr, accountName.c_str(), nullptr, &sidSize, domain, &domainLength, &use);
    // A size still at zero means the lookup failed for a reason other than the missing buffer,
    // such as an unknown name.
    if (sidSize == 0) return LocalMemory();
    LocalMemory sid = AllocateZeroed(sidSize);
    if (!sid) return LocalMemory();
    // The first call may have changed the length, so it is set back to the buffer's 256
    // characters.
    domainLength = 256;
    if (!::LookupAccountNameW(nullptr, accountName.c_str(), sid.get(), &sidSize, domain, &domainLength, &use))
        return LocalMemory();
    return sid;
}

// The SID must be a valid one: GetLengthSid reads its sub-authority count to work out the length
// and cannot report a failure.
std::uint32_t SidLength(const void* sid) { return ::GetLengthSid(const_cast<void*>(sid)); }

bool SidsEqual(const void* first, const void* second) {
    return ::EqualSid(const_cast<void*>(first), const_cast<void*>(second)) != 0;
}

LocalMemory AllocateZeroed(std::size_t bytes) { return LocalMemory(::LocalAlloc(LMEM_ZEROINIT, bytes)); }

// With no buffer and a size of 0 the call fails but writes the size it needs, which is the value
// wanted here.
std::uint32_t KeySecuritySize(const RegistryKey& key, std::uint32_t information) {
    DWORD size = 0;
    ::RegGetKeySecurity(Handle(key), information, nullptr, &size);
    return size;
}

Win32Result ReadKeySecurity(const RegistryKey& key, std::uint32_t information, void* buffer, std::uint32_t size) {
    // The call writes the needed size back through this pointer. The copy takes it, so a caller
    // whose buffer was too small learns only the error and has to ask KeySecuritySize again.
    DWORD length = size;
    return FromStatus(::RegGetKeySecurity(Handle(key), information, buffer, &length));
}

Win32Result WriteKeySecurity(const RegistryKey& key, std::uint32_t information, void* descriptor) {
    return FromStatus(::RegSetKeySecurity(Handle(key), information, descriptor));
}

std::size_t AbsoluteDescriptorSize() { return SECURITY_DESCRIPTOR_MIN_LENGTH; }

Win32Result InitializeDescriptor(void* descriptor) {
    return FromBool(::InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION));
}

// Tells apart two cases that both leave acl null: present false means the descriptor has no DACL,
// while present true with a null acl is a null DACL, which grants everyone full access. An empty
// ACL is different again: it is not null and grants nothing.
DaclView DescriptorDacl(void* descriptor) {
    DaclView out;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL acl = nullptr;
    out.result = FromBool(::GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted));
    if (out.result.ok) {
        out.present = present != FALSE;
        // The call sets the pointer only when a DACL is present, so it is not passed on otherwise.
        out.acl = out.present ? acl : nullptr;
        out.defaulted = defaulted != FALSE;
    }
    return out;
}

ControlBits DescriptorControl(void* descriptor) {
    ControlBits out;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    out.result = FromBool(::GetSecurityDescriptorControl(descriptor, &control, &revision));
    if (out.result.ok) out.bits = control;
    return out;
}

// Only bits named in bitsOfInterest change. With 0x1000 there, a bitsToSet of 0x1000 protects the
// DACL and 0 removes the protection; the other control bits stay as they are.
Win32Result SetDescriptorControl(void* descriptor, std::uint16_t bitsOfInterest, std::uint16_t bitsToSet) {
    return FromBool(::SetSecurityDescriptorControl(descriptor, bitsOfInterest, bitsToSet));
}

// The descriptor keeps a pointer to the ACL, not a copy, so the ACL's memory must stay alive until
// the descriptor is no longer used. A null acl attaches a null DACL.
Win32Result AttachDacl(void* descriptor, void* acl) {
    return FromBool(::SetSecurityDescriptorDacl(descriptor, TRUE, static_cast<PACL>(acl), FALSE));
}

AclSizes AclSizesOf(void* acl) {
    AclSizes out;
    ACL_SIZE_INFORMATION sizes{};
    out.result = FromBool(::GetAclInformation(static_cast<PACL>(acl), &sizes, sizeof sizes, AclSizeInformation));
    if (out.result.ok) {
        out.aceCount = sizes.AceCount;
        out.bytesInUse = sizes.AclBytesInUse;
        out.bytesFree = sizes.AclBytesFree;
    }
    return out;
}

// The size counts the ACL header as well as the entries to come, and must be a multiple of 4.
Win32Result InitializeAclIn(void* acl, std::uint32_t size) {
    return FromBool(::InitializeAcl(static_cast<PACL>(acl), size, ACL_REVISION));
}

// Valid indexes run from 0 to aceCount - 1; past that GetAce fails and the view stays empty. The
// returned ace lies inside the ACL, so it must not be freed.
AceView AceAt(void* acl, std::uint32_t index) {
    AceView out;
    void* ace = nullptr;
    out.result = FromBool(::GetAce(static_cast<PACL>(acl), index, &ace));
    if (out.result.ok) {
        // Entries of every type begin with this header, so it can be read before the type is
        // known.
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        out.ace = ace;
        out.type = header->AceType;
        out.flags = header->AceFlags;
        out.size = header->AceSize;
    }
    return out;
}

// MAXDWORD as the position means the end of the list. The call fails when the ACL has fewer than
// size bytes free. Windows checks entries in list order, so the caller must append them in the
// order they should apply.
Win32Result AppendAce(void* acl, const void* ace, std::uint32_t size) {
    return FromBool(::AddAce(static_cast<PACL>(acl), ACL_REVISION, MAXDWORD, const_cast<void*>(ace), size));
}

}  // namespace kestrine::platform
