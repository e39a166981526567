/*
 * Reads owners and access lists into plain text and numbers, and writes a registry key's DACL from
 * SDDL text. The system hands back pointers into memory that it or this code allocated, so each
 * function keeps that memory in an owner object until the text has been copied out. Failures come
 * back as an empty string or a failed result, never as an exception of this code's own.
 */
#include "platform/access_lists.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "platform/handles.h"
#include "platform/security.h"

namespace kestrine::platform {
namespace {

// The returned string is built from the system's buffer before the owner object frees it. A null
// SID gives the same empty text as one that cannot be converted.
std::wstring SidText(PSID sid) {
    if (sid == nullptr) return std::wstring();
    LPWSTR text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text)) return std::wstring();
    const LocalMemory owned(text);
    return text;
}

// Any other type, denying entries included, counts as not allowing.
bool IsAllowingType(BYTE type) {
    return type == ACCESS_ALLOWED_ACE_TYPE || type == ACCESS_ALLOWED_OBJECT_ACE_TYPE ||
           type == ACCESS_ALLOWED_CALLBACK_ACE_TYPE || type == ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE;
}

// Where the SID of an entry starts: object entries carry up to two GUIDs first.
PSID EntrySid(void* ace, BYTE type) {
    if (type == ACCESS_ALLOWED_OBJECT_ACE_TYPE || type == ACCESS_DENIED_OBJECT_ACE_TYPE ||
        type == ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE || type == ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE) {
        auto* object = static_cast<ACCESS_ALLOWED_OBJECT_ACE*>(ace);
        // Absent GUIDs take no room, so the SID moves: with both flags set it starts 32 bytes
        // after this point, with one 16, and with none right here.
        BYTE* at = reinterpret_cast<BYTE*>(&object->ObjectType);
        if (object->Flags & ACE_OBJECT_TYPE_PRESENT) at += sizeof(GUID);
        if (object->Flags & ACE_INHERITED_OBJECT_TYPE_PRESENT) at += sizeof(GUID);
        return at;
    }
    return &static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;
}

// The owner and entries of a descriptor that GetSecurityInfo returned with this status.
FolderAccessList AccessOf(DWORD status, PSID owner, PACL dacl) {
    FolderAccessList out;
    if (status != ERROR_SUCCESS) {
        out.result = Win32Result::Failure(status);
        return out;
    }
    out.owner = SidText(owner);
    // A missing DACL grants everyone full access, while one without entries grants nobody any.
    // Both leave the entry list empty, so this flag alone tells them apart.
    out.nullDacl = dacl == nullptr;
    if (dacl != nullptr) {
        for (DWORD i = 0; i < dacl->AceCount; ++i) {
            void* ace = nullptr;
            // Entries read before the failure stay in the list, so a caller must check the result
            // before relying on it.
            if (!::GetAce(dacl, i, &ace)) {
                out.result = Win32Result::Failure(::GetLastError());
                return out;
            }
            const auto* header = static_cast<ACE_HEADER*>(ace);
            FolderAccessEntry entry;
            entry.allows = IsAllowingType(header->AceType);
            // The mask directly follows the header in plain and object entries alike, so this cast
            // serves both; only the SID's place differs.
            entry.mask = static_cast<ACCESS_ALLOWED_ACE*>(ace)->Mask;
            entry.sid = SidText(EntrySid(ace, header->AceType));
            out.entries.push_back(std::move(entry));
        }
    }
    out.result = Win32Result::Success();
    return out;
}

}  // namespace

FolderAccessList ReadHandleAccess(void* handle) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD status = ::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                           &owner, nullptr, &dacl, nullptr, &descriptor);
    // The owner and DACL point into this one block, which must therefore outlive the call to
    // AccessOf.
    const LocalMemory owned(descriptor);
    return AccessOf(status, owner, dacl);
}

std::wstring CurrentUserSid() {
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) return std::wstring();
    const KernelHandle token(raw);
    DWORD size = 0;
    ::GetTokenInformation(raw, TokenUser, nullptr, 0, &size);  // learns the size; fails by design
    // A size still at zero means the first call failed for some reason other than the missing
    // buffer.
    if (size == 0) return std::wstring();
    LocalMemory buffer = AllocateZeroed(size);
    if (!buffer || !::GetTokenInformation(raw, TokenUser, buffer.get(), size, &size)) return std::wstring();
    return SidText(static_cast<TOKEN_USER*>(buffer.get())->User.Sid);
}

std::wstring DaclText(const void* descriptor) {
    LPWSTR text = nullptr;
    if (!::ConvertSecurityDescriptorToStringSecurityDescriptorW(const_cast<void*>(descriptor), SDDL_REVISION_1,
                                                                DACL_SECURITY_INFORMATION, &text, nullptr))
        return std::wstring();
    const LocalMemory owned(text);
    return text;
}

Win32Result WriteKeyAccessText(RegistryRoot root, const std::wstring& path, const std::wstring& sddl) {
    PSECURITY_DESCRIPTOR raw = nullptr;
    // The text is converted before the key is opened, so malformed SDDL fails without touching the
    // registry.
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &raw, nullptr))
        return Win32Result::Failure(::GetLastError());
    const LocalMemory descriptor(raw);
    const OpenedKey opened = OpenKeyWithAccess(root, path, key_access::WriteDac);
    if (!opened.result.ok) return opened.result;
    return WriteKeySecurity(opened.key, DACL_SECURITY_INFORMATION, raw);
}

}  // namespace kestrine::platform
