// The report kept in ProgramData\Kestrine\Logs without a click: after a GUI
// run of two scans, and after a run aborted in scan 1; and File > Open Logs
// Folder, which opens that folder in the shell.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "ui/control_ids.h"
#include "test_support.h"
#include "ui_driver.h"

namespace kestrine {
namespace {

namespace ui = ui_driver;

// Checks when a report file appears in the logs folder and what it holds. SetUp lists the files
// already there, launches a copy of the program and steps through to the report form, so each test
// begins with form2 open and no scan started. The two scan tests run to the end or abort, collect
// the files whose names are not in before, and compare the single new one with the text box. The
// menu test needs only the open form.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

std::wstring LogsFolder() { return platform::ProgramDataFolder() + L"\\Kestrine\\Logs"; }

// Gives bare file names, so LogsFolder() has to be put in front again to open one.
std::vector<std::wstring> KeptFiles() { return testing::NamesMatching(LogsFolder() + L"\\KS *.txt"); }

class KeptReportsTest : public ::testing::Test {
protected:
    testing::ScratchFolder folder{L"keptreports"};
    // A scan cleans the temporary folder, so the session gets one of its own. As a member it is in
    // place before SetUp launches the program.
    testing::SessionTempFolder temp;
    std::wstring exe = folder / L"kestrine.exe";
    // Optional so that SetUp can construct it after GetDesktopWindow; a plain member would be
    // constructed before SetUp runs, when the desktop may not be up yet.
    std::optional<testing::PutAside> prefixShell;
    std::vector<std::wstring> before;
    ui::Program program;
    HWND form2 = nullptr;

    void SetUp() override {
        ASSERT_NE(::GetDesktopWindow(), nullptr);
        prefixShell.emplace(platform::SystemFolder() + L"\\explorer.exe");
        ASSERT_TRUE(testing::CopyFileTo(std::wstring(KESTRINE_BUILD_DIR) + L"\\kestrine.exe", exe));
        // One entry is enough for a usable list, since these tests look at how the report is kept
        // and not at removals.
        testing::WriteFileBytes(folder / L"reflist.dll",
                                testing::ScrambledList({"/57", "*1024", "~0123456789abcdef0123456789abcdef"}));
        // Taken before the launch, so a file the program writes at any later moment counts as new.
        before = KeptFiles();
        program = ui::Program::Launch(exe);
        ASSERT_TRUE(program.started());
        const auto instructions = ui::WaitForMessageBox(program.pid(), L"Read: Important!");
        ASSERT_TRUE(instructions);
        ASSERT_TRUE(ui::Answer(instructions, IDOK));
        HWND form1 = ui::WaitForWindow(program.pid(), L"Kestrine");
        ASSERT_NE(form1, nullptr);
        ASSERT_TRUE(ui::Click(form1, ids::kStartCommand1));
        form2 = ui::WaitForWindow(program.pid(), L"Kestrine Report");
        ASSERT_NE(form2, nullptr);
    }

    void TearDown() override {
        // SetUp may have stopped before the launch; then there is no process id to look for
        // children of.
        if (program.started()) ui::EndChildProcesses(program.pid(), L"explorer.exe");
    }

    // The reports kept since the test began; waits a little for the last.
    std::vector<std::string> NewReports(std::size_t count) {
        std::vector<std::wstring> added;
        testing::WaitUntil([&] {
            // Every poll lists the folder afresh, so the names from the last poll are dropped or
            // they would be added twice.
            added.clear();
            for (const std::wstring& name : KeptFiles())
                if (std::find(before.begin(), before.end(), name) == before.end()) added.push_back(name);
            // The count is a minimum. On a time-out the function still returns what it found,
            // which is why callers check the size themselves.
            return added.size() >= count;
        }, 10000);
        std::vector<std::string> reports;
        for (const std::wstring& name : added) {
            const auto entries = testing::LogFileReports(testing::ReadFileBytes(LogsFolder() + L"\\" + name));
            // A file without exactly one entry becomes a text that names it, so there is still one
            // string per file and the caller's comparison fails with a readable message.
            reports.push_back(entries.size() == 1 ? entries[0] : "(not one entry: " + Narrow(name) + ")");
        }
        return reports;
    }

    std::string ReportNow() {
        std::wstring text = ui::ControlText(form2, ids::kReportText2);
        return Narrow(text);
    }
};

TEST_F(KeptReportsTest, ARunOfTwoScansIsKeptOnceWhenItEnds) {
    const DWORD pid = program.pid();
    ASSERT_TRUE(ui::Click(form2, ids::kReportCommand1));
    auto box = ui::WaitForMessageBox(pid, L"Kestrine");
    ASSERT_TRUE(box) << "no shell question";
    ASSERT_TRUE(ui::Answer(box, IDNO));
    box = ui::WaitForMessageBox(pid, L"Notification", 120000);
    ASSERT_TRUE(box) << "scan 1 did not end";
    // Nothing is kept while the run goes on.
    EXPECT_EQ(KeptFiles(), before);
    ASSERT_TRUE(ui::Answer(box, IDOK));
    box = ui::WaitForMessageBox(pid, L"Scan Again?");
    ASSERT_TRUE(box);
    ASSERT_TRUE(ui::Answer(box, IDYES));
    ASSERT_TRUE(testing::WaitUntil([&] { return ui::ControlShown(form2, ids::kReportCommand1); }, 120000));

    const std::vector<std::string> kept = NewReports(1);
    ASSERT_EQ(kept.size(), 1u);
    std::string report;
    // The box may be brought up to date a little after the button is back, so it is read again for
    // up to five seconds. The assignment inside the condition leaves the last text read in report,
    // also on a time-out, for the check below to compare and print.
    testing::WaitUntil([&] { return (report = ReportNow()) == kept[0]; }, 5000);
    EXPECT_EQ(kept[0], report);
    // The kept file was just compared with this text, so finding the second heading here shows
    // that one file covers both scans.
    EXPECT_NE(report.find("-- Scan 2 "), std::string::npos) << report;
}

TEST_F(KeptReportsTest, AnAbortedRunIsKeptAsFarAsItWent) {
    const DWORD pid = program.pid();
    ASSERT_TRUE(ui::Click(form2, ids::kReportCommand1));
    const auto box = ui::WaitForMessageBox(pid, L"Kestrine");
    ASSERT_TRUE(box) << "no shell question";
    // Abort Scan is shown from the question on; its click waits in the queue
    // and reaches the pass at its first abort test.
    ASSERT_TRUE(ui::Click(form2, ids::kReportCommand3));
    ASSERT_TRUE(ui::Answer(box, IDNO));
    ASSERT_TRUE(testing::WaitUntil([&] { return ui::ControlShown(form2, ids::kReportCommand1); }, 120000));
    // Half a second without the box that normally ends scan 1 shows that the abort ended the whole
    // run and no second scan is offered.
    EXPECT_TRUE(ui::NoWindow(pid, L"Notification", 500)) << "the aborted scan announced a second one";

    const std::vector<std::string> kept = NewReports(1);
    ASSERT_EQ(kept.size(), 1u);
    std::string report;
    testing::WaitUntil([&] { return (report = ReportNow()) == kept[0]; }, 5000);
    EXPECT_EQ(kept[0], report);
    // A complete pass writes this line near its end, so its absence shows that the abort took
    // effect in time.
    EXPECT_EQ(report.find("Pages Reset... Done!"), std::string::npos) << "the scan was not aborted:\n" << report;
}

TEST_F(KeptReportsTest, OpenLogsFolderShowsTheFolderInTheShell) {
    ASSERT_TRUE(ui::ChooseMenu(form2, ids::kReportMenuOpenLogs));
    // The shell opens the folder in a window of its own process, named for the folder.
    HWND shown = nullptr;
    testing::WaitUntil([&] {
        // Both class and title must match, so some other window that happens to be called "Logs"
        // is not taken for the folder.
        shown = ::FindWindowW(L"ExplorerWClass", L"Logs");
        return shown != nullptr;
    }, 20000);
    EXPECT_NE(shown, nullptr) << "no shell window for the folder";
    EXPECT_NE(::GetFileAttributesW(LogsFolder().c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // The check above does not stop the test, so the window may still be null here.
    if (shown) ui::Screenshot(KESTRINE_BUILD_DIR, L"open-logs-folder");
}

}  // namespace
}  // namespace kestrine
