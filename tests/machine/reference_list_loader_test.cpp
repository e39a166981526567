// The program's list load through the real file API, and the folders it reads.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/folders.h"
#include "reflist/reference_list_loader.h"
#include "core/scan_state.h"
#include "core/system_folders.h"
#include "test_support.h"

namespace kestrine {
namespace {

// Runs the list loader and the folder readers against real files and the live system, then
// compares their results with literal values or with what the Windows API reports. The loader
// tests fill a ReferenceList beforehand, so a load shows both what it replaces and what it leaves
// alone. Scratch folders hold the files, and the last test also redirects the process's TMP
// variable and puts it back.
TEST(ReferenceListLoader, FillsListsAndKeepsOldNumberWithoutVersionLine) {
    testing::ScratchFolder folder(L"loader");
    const std::wstring path = folder / L"reflist.dll";
    ReferenceList list;
    // Old entries go in first so that a load which appended instead of replacing would leave
    // "stale" in the result.
    list.Sizes = {"stale"};
    list.Digests = {"stale"};

    // The first character sorts each line and is not stored: "/57" becomes Number 57, "*1024" a
    // size and "~AB" a digest.
    testing::WriteFileBytes(path, testing::ScrambledList({"/57", "*1024", "~AB", "*2048"}));
    ASSERT_EQ(LoadReferenceListFrom(path, list).problem, ListProblem::None);
    EXPECT_EQ(list.Sizes, (std::vector<std::string>{"1024", "2048"}));
    EXPECT_EQ(list.Digests, std::vector<std::string>{"AB"});
    EXPECT_EQ(list.Number, 57);
    // The sweep matches against the lookup, so every load prepares it anew.
    EXPECT_EQ(list.Lookup.SizeEntriesFor(1024), 1u);
    // The list keeps "AB" as written while the lookup finds it as "ab", so digest matching must
    // not depend on case.
    EXPECT_EQ(list.Lookup.DigestEntriesFor("ab"), 1u);

    // A newer list without a version line replaces the entries but keeps the number.
    testing::WriteFileBytes(path, testing::ScrambledList({"*7"}));
    ASSERT_EQ(LoadReferenceListFrom(path, list).problem, ListProblem::None);
    EXPECT_EQ(list.Sizes, std::vector<std::string>{"7"});
    EXPECT_TRUE(list.Digests.empty());
    EXPECT_EQ(list.Number, 57);
    // A lookup that was only added to would still count 1024 from the first load.
    EXPECT_EQ(list.Lookup.SizeEntriesFor(1024), 0u);
    EXPECT_FALSE(list.Lookup.HasDigests());
}

TEST(ReferenceListLoader, FailureChangesNothing) {
    testing::ScratchFolder folder(L"loader");
    ReferenceList list;
    list.Sizes = {"1"};
    list.Digests = {"d"};
    list.Number = 9;
    struct Case { const char* name; std::wstring path; std::string bytes; ListProblem problem; };
    // Order matters here, because the bytes written below are taken from index 2.
    const Case cases[] = {
        {"missing", folder / L"absent.dll", "", ListProblem::Missing},
        {"a folder of that name", folder / L"folder.dll", "", ListProblem::Missing},
        {"damaged after good lines", folder / L"bad.dll",
         testing::ScrambledList({"/99", "*5"}) + "\r\n", ListProblem::EmptyLine},
    };
    ::CreateDirectoryW((folder / L"folder.dll").c_str(), nullptr);
    testing::WriteFileBytes(folder / L"bad.dll", cases[2].bytes);
    // One list passes through all the cases, so damage done by one failure also shows in the next.
    // For bad.dll, a loader that stored lines as it read them would leave Number 99 and Sizes
    // {"5"}.
    for (const auto& c : cases) {
        EXPECT_EQ(LoadReferenceListFrom(c.path, list).problem, c.problem) << c.name;
        EXPECT_EQ(list.Sizes, std::vector<std::string>{"1"}) << c.name;
        EXPECT_EQ(list.Digests, std::vector<std::string>{"d"}) << c.name;
        EXPECT_EQ(list.Number, 9) << c.name;
    }
}

TEST(ReferenceListLoader, ListPathIsBesideTheProgram) {
    const std::wstring path = ReferenceListPath();
    wchar_t exe[MAX_PATH];
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring expected(exe);
    // Cuts at the last backslash, so C:\app\test.exe gives C:\app and then C:\app\reflist.dll.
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
    // Stops the test here if the text is empty, since back() on an empty string is undefined.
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
    // A result of zero means there was no old value to keep; the restore then passes null, which
    // deletes the variable.
    const DWORD hadOld = ::GetEnvironmentVariableW(L"TMP", old, MAX_PATH);
    ::SetEnvironmentVariableW(L"TMP", longPath.c_str());
    // Read before TMP is restored and checked only afterwards, so a failed check cannot leave the
    // long path set for later tests.
    const std::wstring temp = platform::TempFolder();
    ::SetEnvironmentVariableW(L"TMP", hadOld ? old : nullptr);
    EXPECT_EQ(temp, longPath + L"\\");
}

}  // namespace
}  // namespace kestrine
