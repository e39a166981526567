// Rewriting a key's DACL, against real keys of the prefix whose descriptors
// the test plants. Descriptors are written and compared as SDDL text: each
// entry's type, flags, rights and SID, in order, and the DACL's control bits
// (P protected, AI auto-inherited, AR auto-inherit requested).
#include "services/key_access_grant.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "registry_test_keys.h"

namespace kestrine {
namespace {

using platform::RegistryRoot;
using testing::DaclText;
using testing::TestKey;

// A null DACL is planted by hand: Wine's SDDL parser makes an empty ACL of
// "D:NO_ACCESS_CONTROL", and writes it back as "D:" like an empty one. A
// descriptor without any DACL cannot be planted: Wine stores it as a null DACL.
void PlantNullDacl(RegistryRoot root, const std::wstring& path) {
    SECURITY_DESCRIPTOR descriptor;
    ASSERT_TRUE(::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(::SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE));
    HKEY key = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(testing::RootHandle(root), path.c_str(), 0, WRITE_DAC, &key), ERROR_SUCCESS);
    EXPECT_EQ(::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor), ERROR_SUCCESS);
    ::RegCloseKey(key);
}

struct AclHeader {
    bool nullDacl = false;
    WORD aclSize = 0;
};

AclHeader ReadAclHeader(RegistryRoot root, const std::wstring& path) {
    AclHeader out;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(testing::RootHandle(root), path.c_str(), 0, READ_CONTROL, &key) != ERROR_SUCCESS) return out;
    DWORD size = 0;
    ::RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
    if (void* descriptor = ::LocalAlloc(LPTR, size)) {
        BOOL present = FALSE, defaulted = FALSE;
        PACL acl = nullptr;
        if (::RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor, &size) == ERROR_SUCCESS &&
            ::GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted)) {
            out.nullDacl = present && acl == nullptr;
            if (acl != nullptr) out.aclSize = acl->AclSize;
        }
        ::LocalFree(descriptor);
    }
    ::RegCloseKey(key);
    return out;
}

struct GrantCase {
    const char* label;
    RegistryRoot root;
    const wchar_t* before;  // null: a null DACL
    const wchar_t* account;
    int grants;
    const wchar_t* after;
};

// WD is the world SID (everyone), BA Administrators, BU Users, SY the system;
// the new entry reads (A;CI;GA;;;WD) for everyone.
const GrantCase kGrantCases[] = {
    {"null DACL", RegistryRoot::CurrentUser, nullptr, L"everyone", 1, L"D:(A;CI;GA;;;WD)"},
    {"empty DACL", RegistryRoot::CurrentUser, L"D:", L"everyone", 1, L"D:(A;CI;GA;;;WD)"},
    {"explicit entries only: the account's stay, the others go", RegistryRoot::CurrentUser,
     L"D:(A;;KR;;;WD)(A;;KA;;;BA)(D;;KW;;;BU)(A;;KW;;;WD)", L"everyone", 1, L"D:(A;;KR;;;WD)(A;;KW;;;WD)(A;CI;GA;;;WD)"},
    {"inherited entry first: all old entries follow the new one", RegistryRoot::CurrentUser,
     L"D:(A;CIID;KR;;;BA)(A;;KA;;;BU)(A;OICIID;KA;;;SY)", L"everyone", 1,
     L"D:(A;CI;GA;;;WD)(A;CIID;KR;;;BA)(A;;KA;;;BU)(A;OICIID;KA;;;SY)"},
    {"mix: explicit part filtered, everything from the first inherited entry kept", RegistryRoot::LocalMachine,
     L"D:(A;;KR;;;WD)(A;;KA;;;BA)(A;CIID;KR;;;BA)(A;;KW;;;BU)(A;CIID;KA;;;WD)", L"everyone", 1,
     L"D:(A;;KR;;;WD)(A;CI;GA;;;WD)(A;CIID;KR;;;BA)(A;;KW;;;BU)(A;CIID;KA;;;WD)"},
    {"granting twice adds a second identical entry", RegistryRoot::CurrentUser, L"D:(A;;KR;;;BA)", L"everyone", 2,
     L"D:(A;CI;GA;;;WD)(A;CI;GA;;;WD)"},
    {"capital first letter", RegistryRoot::CurrentUser, L"D:(A;;KA;;;BA)", L"Everyone", 1, L"D:(A;CI;GA;;;WD)"},
    {"all capitals", RegistryRoot::CurrentUser, L"D:(A;;KA;;;BA)", L"EVERYONE", 1, L"D:(A;CI;GA;;;WD)"},
    {"a looked-up account", RegistryRoot::LocalMachine, L"D:(A;;KR;;;WD)(A;;KR;;;BA)(A;CIID;KR;;;SY)",
     L"Administrators", 1, L"D:(A;;KR;;;BA)(A;CI;GA;;;BA)(A;CIID;KR;;;SY)"},
    {"auto-inherited", RegistryRoot::CurrentUser, L"D:AI(A;;KR;;;BA)", L"everyone", 1, L"D:ARAI(A;CI;GA;;;WD)"},
    {"protected", RegistryRoot::CurrentUser, L"D:P(A;;KR;;;BA)", L"everyone", 1, L"D:P(A;CI;GA;;;WD)"},
    {"protected and auto-inherited: no longer protected", RegistryRoot::CurrentUser, L"D:PAI(A;CIID;KR;;;BA)",
     L"everyone", 1, L"D:ARAI(A;CI;GA;;;WD)(A;CIID;KR;;;BA)"},
    {"auto-inherit requested alone is not carried", RegistryRoot::CurrentUser, L"D:AR(A;;KR;;;BA)", L"everyone", 1,
     L"D:(A;CI;GA;;;WD)"},
};

TEST(GrantKeyAccess, RebuildsTheDaclInTheGrantOrder) {
    for (const GrantCase& c : kGrantCases) {
        SCOPED_TRACE(c.label);
        TestKey key(c.root, L"grant");
        const std::wstring target = key.Plant(L"target");
        if (c.before == nullptr) {
            PlantNullDacl(c.root, target);
            ASSERT_TRUE(ReadAclHeader(c.root, target).nullDacl);
        } else {
            ASSERT_TRUE(testing::SetDaclText(c.root, target, c.before));
            ASSERT_EQ(DaclText(c.root, target), c.before) << "the prefix does not keep the planted descriptor";
        }
        for (int i = 0; i < c.grants; ++i) GrantKeyAccess(c.root, target, c.account);
        EXPECT_EQ(DaclText(c.root, target), c.after);
    }
}

TEST(GrantAdministratorsAccess, GrantsTheAdministratorsAndNeverTheWorld) {
    // BA is S-1-5-32-544 whatever the group is called in this language of
    // Windows; the world's explicit entries go like any other account's.
    struct Case {
        const char* label;
        const wchar_t* before;
        const wchar_t* after;
    };
    const Case cases[] = {
        {"empty and protected, as the hijacker locks its keys", L"D:P", L"D:P(A;CI;GA;;;BA)"},
        {"the world's explicit entries go, the Administrators' stay", L"D:(A;;KA;;;WD)(A;;KR;;;BA)(A;;KA;;;SY)",
         L"D:(A;;KR;;;BA)(A;CI;GA;;;BA)"},
        {"a denial for the Administrators stays in front", L"D:P(D;;KR;;;BA)(A;;KA;;;BA)",
         L"D:P(D;;KR;;;BA)(A;;KA;;;BA)(A;CI;GA;;;BA)"},
        {"inherited entries stay after the new one", L"D:AI(A;;KA;;;WD)(A;CIID;KR;;;WD)",
         L"D:ARAI(A;CI;GA;;;BA)(A;CIID;KR;;;WD)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TestKey key(RegistryRoot::LocalMachine, L"admins");
        const std::wstring target = key.Plant(L"target");
        ASSERT_TRUE(testing::SetDaclText(key.root(), target, c.before));
        GrantAdministratorsAccess(key.root(), target);
        EXPECT_EQ(DaclText(key.root(), target), c.after);
    }
    TestKey key(RegistryRoot::LocalMachine, L"admins-null");
    const std::wstring target = key.Plant(L"target");
    PlantNullDacl(key.root(), target);
    GrantAdministratorsAccess(key.root(), target);
    EXPECT_EQ(DaclText(key.root(), target), L"D:(A;CI;GA;;;BA)") << "a null DACL lets everyone in; the new one does not";
    GrantAdministratorsAccess(key.root(), key / L"absent");
    EXPECT_FALSE(testing::KeyIsThere(key.root(), key / L"absent"));
}

TEST(GrantKeyAccess, SizesANewAclForOneEntryExactly) {
    // No old DACL: the header and the 20-byte entry of the 12-byte world SID.
    TestKey key(RegistryRoot::LocalMachine, L"size");
    const std::wstring target = key.Plant(L"target");
    PlantNullDacl(key.root(), target);
    GrantKeyAccess(key.root(), target, L"everyone");
    const AclHeader header = ReadAclHeader(key.root(), target);
    EXPECT_FALSE(header.nullDacl);
    EXPECT_EQ(header.aclSize, 28);
}

TEST(GrantKeyAccess, LeavesTheKeyAloneWhenTheAccountIsUnknown) {
    TestKey key(RegistryRoot::LocalMachine, L"unknown");
    const std::wstring target = key.Plant(L"target");
    const wchar_t* descriptors[] = {L"D:(A;;KR;;;BA)(A;CIID;KA;;;SY)", L"D:PAI(A;;KA;;;WD)", L"D:"};
    for (const wchar_t* before : descriptors) {
        SCOPED_TRACE(before);
        ASSERT_TRUE(testing::SetDaclText(key.root(), target, before));
        GrantKeyAccess(key.root(), target, L"KestrineNoSuchAccount");
        EXPECT_EQ(DaclText(key.root(), target), before);
    }
    // A null DACL is not turned into anything else either.
    PlantNullDacl(key.root(), target);
    GrantKeyAccess(key.root(), target, L"KestrineNoSuchAccount");
    EXPECT_TRUE(ReadAclHeader(key.root(), target).nullDacl);
}

TEST(GrantKeyAccess, CreatesNothingForAMissingKey) {
    TestKey key(RegistryRoot::LocalMachine, L"absent");
    for (const wchar_t* account : {L"everyone", L"Administrators"}) {
        GrantKeyAccess(key.root(), key / L"absent", account);
        GrantKeyAccess(key.root(), key / L"absent\\deeper", account);
    }
    EXPECT_FALSE(testing::KeyIsThere(key.root(), key / L"absent"));
}

}  // namespace
}  // namespace kestrine
