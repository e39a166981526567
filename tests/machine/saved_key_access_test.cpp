// Putting a key's access list back after a grant, and telling a deleted key
// from one that refuses the caller.
#include <gtest/gtest.h>

#include "removal/registry_helpers.h"
#include "registry_test_keys.h"
#include "services/key_access_grant.h"
#include "services/saved_key_access.h"

namespace kestrine::testing {
namespace {

using platform::RegistryRoot;

TEST(SavedKeyAccess, RestoresTheDaclTheKeyHadBeforeTheGrant) {
    const std::wstring dacls[] = {L"D:P(A;;KR;;;WD)", L"D:AI(A;CI;KA;;;BA)(A;CIID;KR;;;WD)", L"D:(D;;SD;;;WD)(A;;KA;;;WD)"};
    for (const std::wstring& dacl : dacls) {
        TestKey key(RegistryRoot::LocalMachine, L"restore");
        const std::wstring target = key.Plant(L"target");
        ASSERT_TRUE(SetDaclText(key.root(), target, dacl)) << dacl.c_str();
        const std::wstring before = DaclText(key.root(), target);
        const auto saved = SaveKeyAccess(key.root(), target);
        ASSERT_TRUE(saved.has_value());
        GrantKeyAccess(key.root(), target, L"everyone");
        ASSERT_NE(DaclText(key.root(), target), before) << "the grant changed nothing for " << dacl.c_str();
        EXPECT_TRUE(RestoreKeyAccess(*saved));
        EXPECT_EQ(DaclText(key.root(), target), before);
    }
}

TEST(SavedKeyAccess, NothingIsSavedForAMissingKey) {
    TestKey key(RegistryRoot::CurrentUser, L"missing");
    EXPECT_FALSE(SaveKeyAccess(key.root(), key / L"absent").has_value());
}

TEST(KeyIsGone, OnlyAKeyThatIsNotFoundIsGone) {
    TestKey key(RegistryRoot::CurrentUser, L"gone");
    const std::wstring present = key.Plant(L"present");
    const std::wstring refusing = key.Plant(L"refusing");
    // An empty DACL: a deletion fails with 5; its owner may still open it.
    ASSERT_TRUE(SetDaclText(key.root(), refusing, L"D:P"));
    EXPECT_FALSE(KeyIsGone(key.root(), present));
    EXPECT_FALSE(KeyIsGone(key.root(), refusing));
    EXPECT_TRUE(KeyIsGone(key.root(), key / L"absent"));
    EXPECT_TRUE(KeyIsGone(key.root(), key / L"absent\\below"));
}

}  // namespace
}  // namespace kestrine::testing
