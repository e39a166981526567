// A scan of the real kestrine.exe on a prefix with the hijacker's files
// planted in the Windows and System folders: the report names each removed
// file, Windows folder first, and the files are gone. A No to the shell
// question holds for both passes: no shell is ended or started.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../fixtures/waiting_process/started_process.h"
#include "platform/folders.h"
#include "sweep/file_fingerprint.h"
#include "ui/control_ids.h"
#include "test_support.h"
#include "ui_driver.h"

namespace kestrine {
namespace {

namespace ui = ui_driver;
using platform::SystemFolder;
using platform::WindowsFolder;

// Drives a copy of the program through its own windows against files planted in the prefix's real
// Windows and System folders. The fixture makes the copy, moves the prefix's own shell file aside
// and records in planted every path that TearDown has to delete. The test writes a reference list
// beside the copy, launches it, answers each message box in turn and checks the report text, the
// disk and the process counts. The process id kept in launched ties these steps together, as the
// window waits and the clean-up of child processes use it.
bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Cuts each wide character to one char, so only ASCII text comes through unchanged; it serves the
// failure messages here.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

class FileSweepGuiTest : public ::testing::Test {
protected:
    testing::ScratchFolder folder{L"sweepgui"};
    // Built from folder, so it must stay declared after it: members are initialised in declaration
    // order.
    std::wstring exe = folder / L"kestrine.exe";
    std::wstring prefixShell = SystemFolder() + L"\\explorer.exe";
    std::wstring prefixShellKept = SystemFolder() + L"\\explorer.exe.kestrine-sweep-test";
    // Set only by a rename that succeeded, so TearDown does not try to put back a file that was
    // never moved.
    bool movedPrefixShell = false;
    std::vector<std::wstring> planted;
    DWORD launched = 0;

    void SetUp() override {
        ASSERT_TRUE(testing::CopyFileTo(std::wstring(KESTRINE_BUILD_DIR) + L"\\kestrine.exe", exe));
        // The prefix's own system32\explorer.exe looks like a fake shell file to
        // the pass: kept aside, after the desktop that runs from it is up.
        ASSERT_NE(::GetDesktopWindow(), nullptr);
        // MoveFileW fails when the target name exists, so a copy left by a run that never reached
        // TearDown is deleted first. A prefix without the file skips the step.
        if (Exists(prefixShell)) {
            ::DeleteFileW(prefixShellKept.c_str());
            movedPrefixShell = ::MoveFileW(prefixShell.c_str(), prefixShellKept.c_str()) != 0;
            ASSERT_TRUE(movedPrefixShell) << "cannot keep the prefix's system32\\explorer.exe aside";
        }
    }

    void TearDown() override {
        if (launched != 0) ui::EndChildProcesses(launched, L"explorer.exe");
        // After a successful scan these files are gone and both calls simply fail. When a test
        // stops early they matter: DeleteFileW refuses a read-only file, so the attributes are
        // reset first.
        for (const auto& path : planted) {
            ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            ::DeleteFileW(path.c_str());
        }
        if (movedPrefixShell) ::MoveFileW(prefixShellKept.c_str(), prefixShell.c_str());
    }

    std::wstring Plant(const std::wstring& path, const std::string& content) {
        testing::WriteFileBytes(path, content);
        planted.push_back(path);
        return path;
    }
};

TEST_F(FileSweepGuiTest, ScanRemovesPlantedFilesAndReportsThemWindowsFolderFirstAndKeepsTheShellAnswer) {
    const std::wstring hidden = Plant(WindowsFolder() + L"\\" + testing::UniqueName(L"hidden.dll"),
                                      "MZ the hijacker's hidden library");
    // Hidden and read-only together: the scan has to list the file in spite of the one and delete
    // it in spite of the other.
    ASSERT_TRUE(::SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    const std::wstring plain = Plant(SystemFolder() + L"\\" + testing::UniqueName(L"helper.dat"),
                                     "the hijacker's settings");
    const std::wstring running = SystemFolder() + L"\\" + testing::UniqueName(L"running.exe");
    // Recorded by hand because this file does not go through Plant, and before the process starts,
    // so that TearDown knows the path however the test ends.
    planted.push_back(running);
    testing::StartedProcess process(running, running);  // runs from the file and holds it open

    // After the heading line each file gives two lines, its length and then its MD5. The text
    // planted in plain has 23 characters, so its pair is "*23" and "~" with the digest.
    std::vector<std::string> lines{"/57"};
    for (const auto& path : {hidden, plain, running}) {
        const std::string bytes = testing::ReadFileBytes(path);
        ASSERT_FALSE(bytes.empty());
        lines.push_back("*" + std::to_string(bytes.size()));
        lines.push_back("~" + FileMD5(path));
    }
    testing::WriteFileBytes(folder / L"reflist.dll", testing::ScrambledList(lines));

    ui::Program program = ui::Program::Launch(exe);
    ASSERT_TRUE(program.started());
    launched = program.pid();
    const auto instructions = ui::WaitForMessageBox(launched, L"Read: Important!");
    ASSERT_TRUE(instructions);
    ui::Answer(instructions, IDOK);
    HWND form1 = ui::WaitForWindow(launched, L"Kestrine");
    ASSERT_NE(form1, nullptr);
    ASSERT_TRUE(ui::Click(form1, ids::kStartCommand1));
    HWND form2 = ui::WaitForWindow(launched, L"Kestrine Report");
    ASSERT_NE(form2, nullptr);
    // Counted before the scan is started, so the last check can show that the number of shells is
    // the same after both passes.
    const int shellsBefore = ui::CountProcesses(L"explorer.exe");
    ASSERT_TRUE(ui::Click(form2, ids::kReportCommand1));
    // The shell question and the start form share the title "Kestrine", so this waits for a
    // message box and not just for a window.
    const auto shell = ui::WaitForMessageBox(launched, L"Kestrine");
    ASSERT_TRUE(shell) << "no shell question";
    ASSERT_TRUE(ui::Answer(shell, IDNO));

    const auto notification = ui::WaitForMessageBox(launched, L"Notification", 120000);
    ASSERT_TRUE(notification) << "scan 1 did not end";
    const std::wstring report = ui::ControlText(form2, ids::kReportText2);
    ui::Screenshot(KESTRINE_BUILD_DIR, L"file-sweep-scan-1");
    // Searches for the whole line with its line end, so a path that merely begins another one
    // cannot match.
    const auto at = [&](const std::wstring& path) { return report.find(L"Removed! : " + path + L"\r\n"); };
    // These three must stop the test before the order is compared: npos is the largest value, so a
    // missing plain or running would pass EXPECT_LT.
    ASSERT_NE(at(hidden), std::wstring::npos) << Narrow(report);
    ASSERT_NE(at(plain), std::wstring::npos) << Narrow(report);
    ASSERT_NE(at(running), std::wstring::npos) << Narrow(report);
    EXPECT_LT(at(hidden), at(plain));
    // Only the Windows folder file has a fixed place; plain and running are both in the System
    // folder, and their order is left open.
    EXPECT_LT(at(hidden), at(running));
    EXPECT_EQ(report.find(L"Error Removing!"), std::wstring::npos) << Narrow(report);
    // Windows does not delete the file of a running program, so the process has to end for the
    // removal to succeed.
    EXPECT_TRUE(process.WaitForEnd());
    for (const auto& path : {hidden, plain, running}) EXPECT_FALSE(Exists(path)) << Narrow(path);

    ASSERT_TRUE(ui::Answer(notification, IDOK));
    // The No holds for scan 2: the rescan question comes without the shell question.
    const auto rescan = ui::WaitForMessageBox(launched, L"Scan Again?");
    ASSERT_TRUE(rescan);
    ASSERT_TRUE(ui::Answer(rescan, IDYES));
    EXPECT_TRUE(testing::WaitUntil([&] { return ui::ControlShown(form2, ids::kReportCommand1); }, 120000));
    EXPECT_NE(ui::ControlText(form2, ids::kReportText2).find(L"-- Scan 2 "), std::wstring::npos);
    EXPECT_TRUE(ui::NoWindow(launched, L"Kestrine", 500)) << "a question after scan 2";
    EXPECT_EQ(ui::CountProcesses(L"explorer.exe", launched), 0) << "a pass started the shell";
    EXPECT_EQ(ui::CountProcesses(L"explorer.exe"), shellsBefore);

}

}  // namespace
}  // namespace kestrine
