// The kept reports against the real file system of the test prefix: the
// folder made with its parents, the entry's exact bytes, two reports in one
// second, and the 51st report removing the oldest and nothing else.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backup/own_folders.h"
#include "platform/folder_listing.h"
#include "platform/text.h"
#include "shell/kept_report_names.h"
#include "shell/kept_reports.h"
#include "shell/log_file_text.h"
#include "test_support.h"

namespace kestrine {
namespace {

constexpr const wchar_t* kSystemLine = L"Windows 10.0.19045, 64-bit, run as administrator";
LogFile::EntryStamp FixedStamp() {
    return LogFile::EntryStamp{[] { return L"3:04:05 PM"; }, [] { return L"1/2/2026"; }, [] { return kSystemLine; }};
}

const std::wstring kReport = L"-- Scan 1 ---------------------------\r\nRemoved! : C:\\windows\\caf\u00e9.exe\r\n"
                             L"Pages Reset... Done!";

std::vector<std::wstring> Names(const std::wstring& folder) {
    std::vector<std::wstring> names;
    for (const auto& entry : platform::ListFolder(folder).entries) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(KeptReports, EachReportIsANewFileInTheSaveLogFormat) {
    testing::ScratchFolder scratch(L"kept");
    const std::wstring folder = scratch / L"Kestrine\\Logs";
    KeptReports kept(folder, FixedStamp());

    kept.KeepReport(kReport);
    ASSERT_FALSE(kept.LastWritten().empty()) << "no report kept; the folder's parents were not made?";
    const std::wstring first = kept.LastWritten();
    EXPECT_EQ(testing::ReadFileBytes(first), platform::WideToAnsi(LogEntryText(L"3:04:05 PM", L"1/2/2026", kSystemLine, kReport)));

    // A second run, perhaps in the same second: a file of its own, the first untouched.
    kept.KeepReport(L"second");
    const std::wstring second = kept.LastWritten();
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second, first);
    EXPECT_EQ(testing::ReadFileBytes(first), platform::WideToAnsi(LogEntryText(L"3:04:05 PM", L"1/2/2026", kSystemLine, kReport)));
    EXPECT_EQ(Names(folder).size(), 2u);
}

TEST(KeptReports, TheFiftyFirstRemovesTheOldestAndLeavesOtherFiles) {
    testing::ScratchFolder scratch(L"kept");
    const std::wstring folder = scratch / L"Logs";
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    std::vector<std::wstring> older;
    for (int day = 1; day <= 50; ++day) {
        older.push_back(KeptReportName(2020, 1, day > 28 ? 28 : day, day > 28 ? day - 28 : 0, 0, 0));
        testing::WriteFileBytes(folder + L"\\" + older.back(), "old");
    }
    for (const wchar_t* other : {L"KS LogFile.txt", L"readme.txt"})
        testing::WriteFileBytes(folder + L"\\" + other, "not a kept report");
    // A folder named like a report is not one.
    const std::wstring folderLikeAReport = KeptReportName(2000, 1, 1, 0, 0, 0);
    ASSERT_TRUE(::CreateDirectoryW((folder + L"\\" + folderLikeAReport).c_str(), nullptr));

    KeptReports kept(folder, FixedStamp());
    kept.KeepReport(kReport);
    ASSERT_FALSE(kept.LastWritten().empty());

    std::vector<std::wstring> expected(older.begin() + 1, older.end());
    expected.push_back(kept.LastWritten().substr(folder.size() + 1));
    expected.push_back(L"KS LogFile.txt");
    expected.push_back(L"readme.txt");
    expected.push_back(folderLikeAReport);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(folder), expected);
}

// A logs folder planted as a link to a folder of files named like kept
// reports: no report goes there and none of its files goes.
TEST(KeptReports, ALinkedFolderGetsNoReportAndLosesNoFile) {
    testing::ScratchFolder scratch(L"keptlink");
    const std::wstring canary = scratch / L"canary";
    ASSERT_TRUE(::CreateDirectoryW(canary.c_str(), nullptr));
    for (int day = 1; day <= 55; ++day)
        testing::WriteFileBytes(canary + L"\\" + KeptReportName(2020, 1, day > 28 ? 28 : day, day > 28 ? day - 28 : 0, 0, 0),
                                "someone's file");
    const std::vector<std::wstring> before = Names(canary);
    const std::wstring folder = scratch / L"Logs";
    ASSERT_TRUE(testing::PlantFolderLink(canary, folder));

    KeptReports kept(folder, FixedStamp());
    kept.KeepReport(kReport);
    EXPECT_TRUE(kept.LastWritten().empty());
    EXPECT_EQ(Names(canary), before);
    EXPECT_TRUE(testing::RemoveFolderLink(folder));
}

// The same link moved aside as the link (the host's mv stands in for what
// Wine cannot do): the report goes into a fresh Logs and its last line says
// where the squatter went; the folder the link led to keeps every file.
TEST(KeptReports, ALinkMovedAsideLeavesItsFolderAsItWasAndTheReportSaysSo) {
    testing::ScratchFolder scratch(L"keptmoved");
    const std::wstring canary = scratch / L"canary";
    ASSERT_TRUE(::CreateDirectoryW(canary.c_str(), nullptr));
    for (int day = 1; day <= 55; ++day)
        testing::WriteFileBytes(canary + L"\\" + KeptReportName(2020, 1, day > 28 ? 28 : day, day > 28 ? day - 28 : 0, 0, 0),
                                "someone's file");
    const std::vector<std::wstring> before = Names(canary);
    ASSERT_TRUE(::CreateDirectoryW((scratch / L"Kestrine").c_str(), nullptr));
    const std::wstring folder = scratch / L"Kestrine\\Logs";
    ASSERT_TRUE(testing::PlantFolderLink(canary, folder));

    OwnFolders owners(scratch.path(), testing::RenameLinksOnTheHost);
    KeptReports kept(folder, FixedStamp(), 0, &owners);
    kept.KeepReport(kReport);
    ASSERT_EQ(kept.LastWritten().rfind(folder + L"\\", 0), 0u);
    EXPECT_EQ(Names(canary), before);
    EXPECT_EQ(Names(folder).size(), 1u);
    const std::vector<std::wstring> moved = testing::NamesMatching(scratch / L"Kestrine\\Logs.untrusted-*");
    ASSERT_EQ(moved.size(), 1u);
    const std::wstring movedTo = scratch / (L"Kestrine\\" + moved[0]);
    const std::wstring line = L"Moved Aside (not Kestrine's own) : " + folder + L" to " + movedTo;
    EXPECT_EQ(testing::ReadFileBytes(kept.LastWritten()),
              platform::WideToAnsi(LogEntryText(L"3:04:05 PM", L"1/2/2026", kSystemLine, kReport + L"\r\n" + line)));
    EXPECT_TRUE(testing::RemoveFolderLink(movedTo));
}

// Pruning deletes a plain file of the folder only: a report-named second
// name of a file elsewhere stays, and so does that file.
TEST(KeptReports, PruningLeavesASecondNameOfAnotherFile) {
    testing::ScratchFolder scratch(L"keptname");
    const std::wstring folder = scratch / L"Logs";
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring outside = scratch / L"outside.txt";
    testing::WriteFileBytes(outside, "someone's file");
    const std::wstring oldest = KeptReportName(2019, 1, 1, 0, 0, 0);
    ASSERT_TRUE(::CreateHardLinkW((folder + L"\\" + oldest).c_str(), outside.c_str(), nullptr));
    for (int day = 1; day <= 50; ++day)
        testing::WriteFileBytes(folder + L"\\" + KeptReportName(2020, 1, day > 28 ? 28 : day, day > 28 ? day - 28 : 0, 0, 0),
                                "old");

    KeptReports kept(folder, FixedStamp());
    kept.KeepReport(kReport);
    ASSERT_FALSE(kept.LastWritten().empty());
    const std::vector<std::wstring> names = Names(folder);
    EXPECT_NE(std::find(names.begin(), names.end(), oldest), names.end()) << "the second name went";
    EXPECT_EQ(testing::ReadFileBytes(outside), "someone's file");
    // The oldest plain report still went: 50 plain reports and the second name are left.
    EXPECT_EQ(names.size(), 51u);
}

}  // namespace
}  // namespace kestrine
