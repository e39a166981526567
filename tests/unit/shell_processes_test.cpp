// Which processes are the shell the program may end: the Windows folder's
// explorer.exe in the program's own session, and nothing else of that name.
#include "removal/shell_processes.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

constexpr std::uint32_t kOwnSession = 1;
constexpr std::uint32_t kSelf = 50;

TEST(OwnSessionShells, OnlyTheWindowsFoldersExplorerInTheOwnSession) {
    const std::vector<ProcessFacts> processes = {
        {10, L"C:\\Windows\\explorer.exe", kOwnSession},
        {11, L"C:\\WINDOWS\\EXPLORER.EXE", kOwnSession},                // case does not matter
        {20, L"C:\\Windows\\explorer.exe", 2},                          // another user's shell on a terminal server
        {21, L"C:\\Windows\\explorer.exe", std::nullopt},               // session unknown
        {30, L"C:\\Windows\\System32\\explorer.exe", kOwnSession},      // another folder's
        {31, L"C:\\Users\\u\\Downloads\\explorer.exe", kOwnSession},    // named like the shell
        {32, L"C:\\Windows\\explorer.exe.bak", kOwnSession},
        {33, L"", kOwnSession},                                         // image unknown
        {kSelf, L"C:\\Windows\\explorer.exe", kOwnSession},             // the program itself
        {12, L"C:\\Windows\\explorer.exe", kOwnSession},
    };
    EXPECT_EQ(OwnSessionShells(processes, L"C:\\Windows", kOwnSession, kSelf),
              (std::vector<std::uint32_t>{10, 11, 12}));
    // In the other session the same list gives that session's shell only.
    EXPECT_EQ(OwnSessionShells(processes, L"C:\\Windows", 2, kSelf), std::vector<std::uint32_t>{20});
    // Without a Windows folder there is no shell to end.
    EXPECT_TRUE(OwnSessionShells(processes, L"", kOwnSession, kSelf).empty());
}

TEST(OwnSessionShells, TheShellIsStartedFromTheSameImage) {
    EXPECT_EQ(ShellImagePath(L"C:\\Windows"), L"C:\\Windows\\explorer.exe");
    EXPECT_EQ(ShellImagePath(L""), L"");
}

}  // namespace
}  // namespace kestrine
