// The stream scan window and the report's stream block on the stream test
// build of the program, whose named streams come from a fixture file (Wine
// has none): Form5's texts, its progress and its close question, and the
// "Removed Data Streams:" lines written from fresh checks.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/text.h"
#include "ui/control_ids.h"
#include "test_support.h"
#include "ui_driver.h"

namespace kestrine {
namespace {

namespace ui = ui_driver;

constexpr const wchar_t* kForm5Caption = L"Scanning Alternate Data Streams. Please wait...";

std::string Narrow(const std::wstring& w) { return platform::WideToUtf8(w); }

std::wstring FolderOf(UINT (*get)(LPWSTR, UINT)) {
    wchar_t buffer[MAX_PATH] = {};
    get(buffer, MAX_PATH);
    return buffer;
}


class StreamScanTest : public ::testing::Test {
protected:
    testing::ScratchFolder folder{L"streamscan"};
    std::wstring exe = folder / L"kestrine.exe";
    std::wstring winDir = FolderOf(&::GetWindowsDirectoryW);
    std::wstring prefixShell = FolderOf(&::GetSystemDirectoryW) + L"\\explorer.exe";
    std::wstring prefixShellKept = prefixShell + L".kestrine-stream-test";
    bool movedPrefixShell = false;
    // Files of the Windows folder: two carrying streams (one named outside
    // every 8-bit code page), and enough others that the scan lasts a while.
    std::wstring carrier = winDir + L"\\" + testing::UniqueName(L"ads-\u0142\u4e2d.dll");
    std::wstring holder = winDir + L"\\" + testing::UniqueName(L"ads-held.dll");
    std::wstring removable = carrier + L":evil\u00df.exe";
    std::wstring stays = holder + L":stays.txt";
    std::vector<std::wstring> planted;
    HANDLE held = INVALID_HANDLE_VALUE;
    std::vector<DWORD> launched;

    void SetUp() override {
        ASSERT_TRUE(testing::CopyFileTo(std::wstring(KESTRINE_BUILD_DIR) + L"\\kestrine_streamtest.exe", exe));
        testing::WriteFileBytes(folder / L"reflist.dll",
                                testing::ScrambledList({"/57", "*1024", "~0123456789abcdef0123456789abcdef"}));
        ASSERT_NE(::GetDesktopWindow(), nullptr);
        if (::GetFileAttributesW(prefixShell.c_str()) != INVALID_FILE_ATTRIBUTES) {
            ::DeleteFileW(prefixShellKept.c_str());
            movedPrefixShell = ::MoveFileW(prefixShell.c_str(), prefixShellKept.c_str()) != 0;
            ASSERT_TRUE(movedPrefixShell);
        }
        for (const auto& path : {carrier, holder, removable, stays}) {
            testing::WriteFileBytes(path, "data");
            planted.push_back(path);
        }
        for (int i = 0; i < 100; ++i) {
            const std::wstring pad = winDir + L"\\" + testing::UniqueName(L"pad" + std::to_wstring(i) + L".txt");
            testing::WriteFileBytes(pad, "x");
            planted.push_back(pad);
        }
        // The stand-in of the stream that resists: held open, so it cannot be deleted.
        held = ::CreateFileW(stays.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);

        std::wstring fixture = L"flags\t000700ff\n";
        auto stream = [&](const std::wstring& file, const std::wstring& name, const std::wstring& size) {
            fixture += L"stream\t" + file + L"\t" + name + L"\t" + size + L"\n";
        };
        stream(carrier, L"::$DATA", L"4");
        // Enough of the system's own records that the listing needs a larger query buffer.
        for (int i = 0; i < 150; ++i) stream(carrier, L":encryptable:$DATA", L"0");
        stream(carrier, L":evil\u00df.exe:$DATA", L"0");
        stream(holder, L"::$DATA", L"4");
        stream(holder, L":stays.txt:$DATA", L"1024");
        testing::WriteFileBytes(folder / L"stream_fixture.txt", platform::WideToUtf8(fixture));
    }

    void TearDown() override {
        for (DWORD pid : launched) ui::EndChildProcesses(pid, L"explorer.exe");
        if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
        for (const auto& path : planted) ::DeleteFileW(path.c_str());
        if (movedPrefixShell) ::MoveFileW(prefixShellKept.c_str(), prefixShell.c_str());
    }

    // Launches the program up to the report form and clicks OK.
    ui::Program LaunchAndClickOk(HWND& form2) {
        ui::Program program = ui::Program::Launch(exe);
        EXPECT_TRUE(program.started());
        launched.push_back(program.pid());
        const auto instructions = ui::WaitForMessageBox(program.pid(), L"Read: Important!");
        if (instructions) ui::Answer(instructions, IDOK);
        HWND form1 = ui::WaitForWindow(program.pid(), L"Kestrine");
        if (form1) ui::Click(form1, ids::kStartCommand1);
        form2 = ui::WaitForWindow(program.pid(), L"Kestrine Report");
        EXPECT_NE(form2, nullptr) << "no report form";
        if (form2) {
            EXPECT_TRUE(ui::Click(form2, ids::kReportCommand1));
        }
        return program;
    }

    static int Progress(HWND form5, bool maximum) {
        HWND bar = ui::Control(form5, ids::kStreamProgressBar1);
        if (bar == nullptr) return -1;
        return static_cast<int>(maximum ? ::SendMessageW(bar, PBM_GETRANGE, FALSE, 0)
                                        : ::SendMessageW(bar, PBM_GETPOS, 0, 0));
    }
};

TEST_F(StreamScanTest, ScanShowsItsProgressAsksBeforeClosingAndThePassReportsFromFreshChecks) {
    HWND form2 = nullptr;
    ui::Program program = LaunchAndClickOk(form2);
    ASSERT_NE(form2, nullptr);
    const DWORD pid = program.pid();

    HWND form5 = ui::WaitForWindow(pid, kForm5Caption);
    ASSERT_NE(form5, nullptr) << "no stream scan form after OK";
    EXPECT_EQ(ui::ControlText(form5, ids::kStreamLabel2), L"Last bad data stream found :");
    EXPECT_EQ(ui::ControlText(form5, ids::kStreamLabel1), L"Currently Scanning File :");
    // The bar's scale: every file of the Windows folder the walk examines, plus one.
    int files = 0;
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((winDir + L"\\*.*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do {
        if (data.cFileName[0] != L'.' && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    EXPECT_EQ(Progress(form5, true), files + 1);

    // The close box while the scan runs: the question; No lets the scan go on.
    EXPECT_TRUE(testing::WaitUntil([&] { return Progress(form5, false) > 0; }, ui::kDefaultTimeoutMs));
    ui::Close(form5);
    const auto question = ui::WaitForMessageBox(pid, L"Kestrine");
    ASSERT_TRUE(question) << "no close question";
    EXPECT_EQ(question.text, L"Unloading this form will close the program, continue?");
    EXPECT_EQ(question.buttons, (std::vector<int>{IDYES, IDNO}));
    EXPECT_TRUE(question.hasIcon);
    const int progressAtQuestion = Progress(form5, false);
    EXPECT_GT(progressAtQuestion, 0);
    EXPECT_LT(progressAtQuestion, files + 1) << "the question came after the walk";
    const std::wstring scanning = ui::ControlText(form5, ids::kStreamPicScanning);
    EXPECT_EQ(scanning.rfind(winDir + L"\\", 0), 0u) << Narrow(scanning);
    const std::wstring label3 = ui::ControlText(form5, ids::kStreamLabel3);
    EXPECT_TRUE(label3 == L"None" || label3 == L"evil\u00df.exe" || label3 == L"stays.txt") << Narrow(label3);
    ui::Screenshot(KESTRINE_BUILD_DIR, L"stream-scan-close-question");
    ASSERT_TRUE(ui::Answer(question, IDNO));
    EXPECT_TRUE(testing::WaitUntil([&] { return Progress(form5, false) > progressAtQuestion; },
                                   ui::kDefaultTimeoutMs))
        << "the scan did not go on after No";
    // OK is still shown during the walk; a click leaves the running scan alone.
    const int progressAtOk = Progress(form5, false);
    ASSERT_TRUE(ui::Click(form2, ids::kReportCommand1));
    // Two steps on, the click has been handled: the window pumps its events after every file.
    EXPECT_TRUE(testing::WaitUntil([&] { return Progress(form5, false) > progressAtOk + 1; }, ui::kDefaultTimeoutMs));
    ASSERT_LT(Progress(form5, false), files + 1) << "the walk ended before the check";
    const auto captions = ui::VisibleWindowCaptions(pid);
    const std::wstring listed = std::wstring(kForm5Caption) + L" [";  // each caption is followed by its class
    EXPECT_EQ(std::count_if(captions.begin(), captions.end(),
                            [&](const std::wstring& c) { return c.rfind(listed, 0) == 0; }),
              1)
        << "one stream scan window";
    ui::Screenshot(KESTRINE_BUILD_DIR, L"stream-scan-running");

    // The walk ends: ContinueScan closes the window and asks the shell question.
    const auto shell = ui::WaitForMessageBox(pid, L"Kestrine", 60000);
    ASSERT_TRUE(shell) << "no shell question after the stream scan";
    EXPECT_NE(shell.text.find(L"Allow Kestrine to shut down explorer.exe?"), std::wstring::npos);
    EXPECT_TRUE(ui::WaitForWindowGone(form5)) << "the stream scan form is still shown";
    ASSERT_TRUE(ui::Answer(shell, IDNO));

    const auto notification = ui::WaitForMessageBox(pid, L"Notification");
    ASSERT_TRUE(notification) << "no notification after scan 1";
    const std::wstring removedLine = removable + L"\r\n";
    const std::wstring errorLine = L"Error Removing! : " + stays + L"\r\n";
    std::wstring report;
    EXPECT_TRUE(testing::WaitUntil([&] {
        report = ui::ControlText(form2, ids::kReportText2);
        return report.find(L"\r\n\r\n", report.find(L"Removed Data Streams:")) != std::wstring::npos;
    }, ui::kDefaultTimeoutMs));
    const std::wstring header = L"-- Scan 1 ---------------------------\r\nKestrine Version 3.0\r\n"
                                L"Reference List : 57\r\n\r\n\r\nRemoved Data Streams:\r\n";
    ASSERT_EQ(report.rfind(header, 0), 0u) << Narrow(report);
    // One line per recorded stream, in walk order, then the empty lines.
    const std::wstring lines = report.substr(header.size(), removedLine.size() + errorLine.size() + 4);
    EXPECT_TRUE(lines == removedLine + errorLine + L"\r\n\r\n" || lines == errorLine + removedLine + L"\r\n\r\n")
        << Narrow(report);
    EXPECT_EQ(report.find(L"No ADS found on system"), std::wstring::npos);
    EXPECT_EQ(::GetFileAttributesW(removable.c_str()), INVALID_FILE_ATTRIBUTES) << "the removed stream is gone";
    EXPECT_NE(::GetFileAttributesW(stays.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(::GetFileAttributesW(carrier.c_str()), INVALID_FILE_ATTRIBUTES) << "the file itself stays";
    ui::Screenshot(KESTRINE_BUILD_DIR, L"stream-scan-report");
    ui::EndChildProcesses(pid, L"explorer.exe");
    ASSERT_TRUE(ui::Answer(notification, IDOK));

    // The second pass reuses the findings without a new stream scan: the
    // stream already gone is still reported gone, the held one still fails.
    // The No holds for the run: the rescan question comes alone.
    const auto rescan = ui::WaitForMessageBox(pid, L"Scan Again?");
    ASSERT_TRUE(rescan);
    ASSERT_TRUE(ui::Answer(rescan, IDYES));
    EXPECT_TRUE(ui::NoWindow(pid, kForm5Caption, 500));
    EXPECT_TRUE(testing::WaitUntil([&] { return ui::ControlShown(form2, ids::kReportCommand1); },
                                   ui::kDefaultTimeoutMs));
    // The report box shows appended text a moment later.
    EXPECT_TRUE(testing::WaitUntil([&] {
        report = ui::ControlText(form2, ids::kReportText2);
        const size_t at = report.find(L"-- Scan 2 ");
        return at != std::wstring::npos && report.find(L"\r\n\r\n", report.find(L"Removed Data Streams:", at)) !=
                                               std::wstring::npos;
    }, ui::kDefaultTimeoutMs));
    const size_t second = report.find(L"-- Scan 2 ");
    ASSERT_NE(second, std::wstring::npos) << Narrow(report);
    const std::wstring secondPass = report.substr(second);
    EXPECT_NE(secondPass.find(L"Removed Data Streams:\r\n"), std::wstring::npos) << Narrow(secondPass);
    EXPECT_NE(secondPass.find(L"\r\n" + removedLine), std::wstring::npos) << Narrow(secondPass);
    EXPECT_NE(secondPass.find(errorLine), std::wstring::npos) << Narrow(secondPass);
}

TEST_F(StreamScanTest, YesToTheCloseQuestionEndsTheProgramBeforeThePass) {
    HWND form2 = nullptr;
    ui::Program program = LaunchAndClickOk(form2);
    ASSERT_NE(form2, nullptr);
    const DWORD pid = program.pid();
    HWND form5 = ui::WaitForWindow(pid, kForm5Caption);
    ASSERT_NE(form5, nullptr);
    ui::Close(form5);
    const auto question = ui::WaitForMessageBox(pid, L"Kestrine");
    ASSERT_TRUE(question);
    EXPECT_EQ(question.text, L"Unloading this form will close the program, continue?");
    ASSERT_TRUE(ui::Answer(question, IDYES));
    DWORD code = 1234;
    EXPECT_TRUE(program.WaitForExit(10000, &code)) << "Yes did not end the program";
    EXPECT_EQ(::GetFileAttributesW(removable.c_str()) != INVALID_FILE_ATTRIBUTES, true)
        << "no pass ran: the stream is still there";
}

TEST(StreamTestBuild, ShippedProgramHoldsNoFixtureReader) {
    const std::string fixtureName = platform::WideToUtf8(L"stream_fixture.txt");
    std::string wide;  // the name as the exe stores it: UTF-16
    for (char c : fixtureName) wide += std::string{c, '\0'};
    const std::string shipped = testing::ReadFileBytes(std::wstring(KESTRINE_BUILD_DIR) + L"\\kestrine.exe");
    const std::string streamTest =
        testing::ReadFileBytes(std::wstring(KESTRINE_BUILD_DIR) + L"\\kestrine_streamtest.exe");
    ASSERT_FALSE(shipped.empty());
    EXPECT_NE(streamTest.find(wide), std::string::npos) << "the check looks for the wrong text";
    EXPECT_EQ(shipped.find(wide), std::string::npos) << "kestrine.exe carries the fixture reader";
}

}  // namespace
}  // namespace kestrine
