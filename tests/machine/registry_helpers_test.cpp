// The shared registry tests and writes, against the prefix's real registry.
#include "removal/registry_helpers.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "registry_test_keys.h"

namespace kestrine {
namespace {

using platform::RegistryRoot;
using testing::TestKey;

// Checks the shared registry helpers by planting keys and values under a TestKey, calling the
// helper, and comparing its answer or the stored bytes with what was planted. Written values are
// read back through the test's own registry functions, so a helper is not judged by another
// helper. TestKey clears its key when built and removes it when it goes, so leftovers from an
// earlier run do not count.
TEST(ValueExists, CountsStringBinaryAndNumberValuesOnly) {
    TestKey key(RegistryRoot::CurrentUser, L"types");
    const wchar_t text[] = L"C:\\a.exe";
    const BYTE oneByte[1] = {7};
    const BYTE sixteen[16] = {1, 2, 3};
    const DWORD number = 42;
    const unsigned long long wide = 42;
    // The literal adds its own NUL after the two written ones, giving the five characters a, NUL,
    // b, NUL, NUL; a multi string needs that double ending.
    const wchar_t multi[] = L"a\0b\0";
    struct Case {
        const wchar_t* name;
        DWORD type;
        const void* data;
        DWORD size;
        bool exists;
    };
    const Case cases[] = {
        {L"string", REG_SZ, text, sizeof text, true},
        {L"empty string", REG_SZ, L"", sizeof(wchar_t), true},
        {L"string without data", REG_SZ, nullptr, 0, true},
        {L"binary of one byte", REG_BINARY, oneByte, sizeof oneByte, true},
        {L"binary of sixteen bytes", REG_BINARY, sixteen, sizeof sixteen, true},
        {L"binary without data", REG_BINARY, nullptr, 0, true},
        {L"dword", REG_DWORD, &number, sizeof number, true},
        {L"expandable string", REG_EXPAND_SZ, text, sizeof text, false},
        {L"multi string", REG_MULTI_SZ, multi, sizeof multi, false},
        {L"qword", REG_QWORD, &wide, sizeof wide, false},
        {L"none", REG_NONE, oneByte, sizeof oneByte, false},
        {L"", REG_SZ, text, sizeof text, true},  // the key's default value
    };
    // All values are planted before the first check, so every lookup has to pick its value by name
    // from a full key.
    for (const Case& c : cases) testing::PlantValue(key.root(), key.path(), c.name, c.type, c.data, c.size);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ValueExists(key.root(), key.path(), c.name), c.exists);
    }
}

TEST(ValueExists, IsFalseForAMissingValueOrKey) {
    TestKey key(RegistryRoot::LocalMachine, L"missing");
    // Two characters, the x and its NUL. This value is the control: it shows that the false
    // answers below come from the wrong name or key.
    testing::PlantValue(key.root(), key.path(), L"present", REG_SZ, L"x", 2 * sizeof(wchar_t));
    EXPECT_TRUE(ValueExists(key.root(), key.path(), L"present"));
    EXPECT_FALSE(ValueExists(key.root(), key.path(), L"absent"));
    EXPECT_FALSE(ValueExists(key.root(), key / L"nothing here", L"present"));
}

TEST(KeyExists, IsTrueExactlyForKeysThatOpen) {
    TestKey key(RegistryRoot::LocalMachine, L"exists");
    const std::wstring child = key.Plant(L"child");
    EXPECT_TRUE(KeyExists(key.root(), key.path()));
    EXPECT_TRUE(KeyExists(key.root(), child));
    EXPECT_FALSE(KeyExists(key.root(), key / L"absent"));
    // Here two levels are missing below an existing key, not just the last one.
    EXPECT_FALSE(KeyExists(key.root(), child + L"\\absent\\deeper"));
    // The same path was created under HKLM only, so a helper that ignored its root argument would
    // answer true.
    EXPECT_FALSE(KeyExists(RegistryRoot::CurrentUser, key.path()));  // the other root
}

TEST(WriteStringValue, StoresTheTextWithItsTerminatingNul) {
    TestKey key(RegistryRoot::CurrentUser, L"write");
    struct Case {
        const wchar_t* name;
        std::wstring text;
    };
    // Besides an ordinary value, these cover an empty text and an empty name, which stands for the
    // key's default value.
    const Case cases[] = {{L"Start Page", L"http://www.google.com/"}, {L"empty", L""}, {L"", L"default"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteStringValue(key.root(), key.path(), c.name, c.text);
        const testing::StoredValue stored = testing::ReadValue(key.root(), key.path(), c.name);
        ASSERT_TRUE(stored.exists);
        EXPECT_EQ(stored.type, static_cast<DWORD>(REG_SZ));
        // The added NUL counts in size(), so L"" must be stored as one character and L"default" as
        // eight. Comparing whole buffers catches a missing NUL as well as an extra one.
        const std::wstring withNul = c.text + L'\0';
        EXPECT_EQ(stored.bytes, std::string(reinterpret_cast<const char*>(withNul.data()),
                                            withNul.size() * sizeof(wchar_t)));
    }
}

// A write to a missing key must leave no trace, neither the key itself nor a value in the nearest
// parent that exists.
TEST(WriteStringValue, CreatesNoMissingKey) {
    TestKey key(RegistryRoot::CurrentUser, L"nocreate");
    WriteStringValue(key.root(), key / L"absent", L"page", L"http://www.google.com/");
    WriteStringValue(key.root(), key / L"absent\\deeper", L"page", L"http://www.google.com/");
    // This covers the deeper path too, because a subkey cannot exist without its parent.
    EXPECT_FALSE(testing::KeyIsThere(key.root(), key / L"absent"));
    HKEY handle = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, key.path().c_str(), 0, KEY_QUERY_VALUE, &handle), ERROR_SUCCESS);
    // Starting at 99 keeps a failed query from passing as a count of zero.
    DWORD subkeys = 99, values = 99;
    ::RegQueryInfoKeyW(handle, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                       nullptr, nullptr);
    ::RegCloseKey(handle);
    EXPECT_EQ(subkeys, 0u);
    EXPECT_EQ(values, 0u);
}

}  // namespace
}  // namespace kestrine
