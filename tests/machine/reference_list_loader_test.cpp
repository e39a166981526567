// The program's list load through the real file API, and the folders it reads.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/folders.h"
#include "reflist/reference_list_loader.h"
#include "shell/scan_state.h"
#include "shell/system_folders.h"
#include "test_support.h"

namespace kestrine {
namespace {

TEST(ReferenceListLoader, FillsListsAndKeepsOldNumberWithoutVersionLine) {
    testing::ScratchFolder folder(L"loader");
    const std::wstring path = folder / L"reflist.dll";
    std::vector<std::string> sizes{"stale"}, digests{"stale"};
    std::int32_t version = 0;

    testing::WriteFileBytes(path, testing::ScrambledList({"/57", "*1024", "~AB", "*2048"}));
    ASSERT_EQ(LoadReferenceListFrom(path, sizes, digests, version).problem, ListProblem::None);
    EXPECT_EQ(sizes, (std::vector<std::string>{"1024", "2048"}));
    EXPECT_EQ(digests, std::vector<std::string>{"AB"});
    EXPECT_EQ(version, 57);

    // A newer list without a version line replaces the entries but keeps the number.
    testing::WriteFileBytes(path, testing::ScrambledList({"*7"}));
    ASSERT_EQ(LoadReferenceListFrom(path, sizes, digests, version).problem, ListProblem::None);
    EXPECT_EQ(sizes, std::vector<std::string>{"7"});
    EXPECT_TRUE(digests.empty());
    EXPECT_EQ(version, 57);
}

TEST(ReferenceListLoader, FailureChangesNothing) {
    testing::ScratchFolder folder(L"loader");
    std::vector<std::string> sizes{"1"}, digests{"d"};
    std::int32_t version = 9;
    struct Case { const char* name; std::wstring path; std::string bytes; ListProblem problem; };
    const Case cases[] = {
        {"missing", folder / L"absent.dll", "", ListProblem::Missing},
        {"a folder of that name", folder / L"folder.dll", "", ListProblem::Missing},
        {"damaged after good lines", folder / L"bad.dll",
         testing::ScrambledList({"/99", "*5"}) + "\r\n", ListProblem::EmptyLine},
    };
    ::CreateDirectoryW((folder / L"folder.dll").c_str(), nullptr);
    testing::WriteFileBytes(folder / L"bad.dll", cases[2].bytes);
    for (const auto& c : cases) {
        EXPECT_EQ(LoadReferenceListFrom(c.path, sizes, digests, version).problem, c.problem) << c.name;
        EXPECT_EQ(sizes, std::vector<std::string>{"1"}) << c.name;
        EXPECT_EQ(digests, std::vector<std::string>{"d"}) << c.name;
        EXPECT_EQ(version, 9) << c.name;
    }
}

TEST(ReferenceListLoader, ListPathIsBesideTheProgram) {
    const std::wstring path = ReferenceListPath();
    wchar_t exe[MAX_PATH];
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring expected(exe);
    expected = expected.substr(0, expected.find_last_of(L'\\')) + L"\\reflist.dll";
    EXPECT_EQ(path, expected);
}

TEST(SystemFolders, ReadAsTheSystemReportsThem) {
    ScanState state;
    GetSystemFolders(state);
    GetTempFolder(state);
    wchar_t buffer[MAX_PATH];
    ::GetWindowsDirectoryW(buffer, MAX_PATH);
    EXPECT_EQ(state.WinDir, buffer);
    ::GetSystemDirectoryW(buffer, MAX_PATH);
    EXPECT_EQ(state.SysDir, buffer);
    ASSERT_FALSE(state.TempDir.empty());
    EXPECT_EQ(state.TempDir.back(), L'\\');
    EXPECT_NE(state.WinDir.back(), L'\\');
}

TEST(SystemFolders, TempPathLongerThanFirstBufferIsReadWhole) {
    // GetTempPath reports TMP; a path past 100 characters needs the second read.
    testing::ScratchFolder folder(L"longtemp");
    std::wstring longPath = folder.path() + L"\\" + std::wstring(120, L't');
    ASSERT_TRUE(::CreateDirectoryW(longPath.c_str(), nullptr));
    wchar_t old[MAX_PATH] = {};
    const DWORD hadOld = ::GetEnvironmentVariableW(L"TMP", old, MAX_PATH);
    ::SetEnvironmentVariableW(L"TMP", longPath.c_str());
    const std::wstring temp = platform::TempFolder();
    ::SetEnvironmentVariableW(L"TMP", hadOld ? old : nullptr);
    EXPECT_EQ(temp, longPath + L"\\");
}

}  // namespace
}  // namespace kestrine
