// Marking a locked file for deletion at the next restart, read back from the
// value the system keeps for it.
#include "removal/restart_removal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "registry_test_keys.h"
#include "test_support.h"
#include "recorded_report.h"

namespace kestrine {
namespace {

using testing::RecordedReport;

using platform::RegistryRoot;

const std::wstring kSessionManager = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";

TEST(MarkForRemovalAtRestart, AHeldFileIsMarked) {
    testing::ScratchFolder folder(L"restart");
    const std::wstring path = folder / L"locked.dll";
    testing::WriteFileBytes(path, "MZ locked");
    testing::HeldOpenFile hold(path);
    ASSERT_TRUE(hold.held());

    EXPECT_TRUE(MarkForRemovalAtRestart(path));
    const auto pending = testing::PendingRestartDeletions();
    testing::ForgetRestartDeletion(path);
    EXPECT_EQ(std::count(pending.begin(), pending.end(), path), 1);
    const auto after = testing::PendingRestartDeletions();
    EXPECT_EQ(std::count(after.begin(), after.end(), path), 0);
}

// The system keeps its marks under a key that a read-only DACL closes to it.
TEST(MarkForRemovalAtRestart, AFailedMarkSaysSo) {
    testing::ScratchFolder folder(L"restart");
    const std::wstring path = folder / L"locked.dll";
    testing::WriteFileBytes(path, "MZ locked");
    const std::wstring saved = testing::DaclText(RegistryRoot::LocalMachine, kSessionManager);
    ASSERT_FALSE(saved.empty());
    ASSERT_TRUE(testing::SetDaclText(RegistryRoot::LocalMachine, kSessionManager, L"D:P(A;;KR;;;WD)"));

    const bool marked = MarkForRemovalAtRestart(path);
    EXPECT_TRUE(testing::SetDaclText(RegistryRoot::LocalMachine, kSessionManager, saved));
    const auto pending = testing::PendingRestartDeletions();
    testing::ForgetRestartDeletion(path);
    EXPECT_FALSE(marked);
    EXPECT_EQ(std::count(pending.begin(), pending.end(), path), 0);
}

}  // namespace
}  // namespace kestrine
