// The kept reports against the real file system of the test prefix: the
// folder made with its parents, the entry's exact bytes, two reports in one
// second, and the 51st report removing the oldest and nothing else.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace kestrine
