// The report form's whole dialogue on the real kestrine.exe under Wine and
// Xvfb: Start, OK, the shell question, scan 1, the notification, the rescan
// question, scan 2, Save Log..., Exit and the about form; File > About and
// the close boxes. Screenshots of every window go to the build folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backup/backup_session.h"
#include "platform/folders.h"
#include "ui/control_ids.h"
#include "test_support.h"
#include "ui_driver.h"

namespace kestrine {
namespace {

namespace ui = ui_driver;
using platform::SystemFolder;

const std::wstring kScan1 = L"-- Scan 1 ---------------------------\r\n";
const std::wstring kScan2 = L"-- Scan 2 ---------------------------\r\n";
const std::wstring kHeader = L"Kestrine Version 3.0\r\nReference List : 57\r\n\r\n";
const std::wstring kFat = L"\r\nADS not scanned System(FAT)\r\n";
// A clean machine's pass ends with the steps that always write a line.
const std::wstring kPassEnd = L"Attempted Clean Of Temp folder.\r\nPages Reset... Done!";

bool WaitUntil(const std::function<bool()>& condition) {
    return testing::WaitUntil(condition, ui::kDefaultTimeoutMs);
}

std::string Narrow(const std::wstring& w) {
    std::string out;
    for (wchar_t c : w) out += c == L'\r' ? std::string("\\r") : c == L'\n' ? std::string("\\n\n") : std::string(1, static_cast<char>(c));
    return out;
}

// Ends the explorer.exe processes that the program under test started (the
// shell start at the end of a pass), and only those.
int EndShellsStartedBy(DWORD parentPid) { return ui::EndChildProcesses(parentPid, L"explorer.exe"); }

class ReportFormTest : public ::testing::Test {
protected:
    testing::ScratchFolder folder{L"reportform"};
    std::wstring exe = folder / L"kestrine.exe";
    std::wstring prefixShell = SystemFolder() + L"\\explorer.exe";
    std::wstring prefixShellKept = SystemFolder() + L"\\explorer.exe.kestrine-gui-test";
    bool movedPrefixShell = false;
    std::vector<DWORD> launched;
    // The pass empties the temporary folder: the program gets one of its own.
    testing::TempFolderOverride temp{folder / L"temp"};

    void SetUp() override {
        ASSERT_TRUE(testing::CopyFileTo(std::wstring(KESTRINE_BUILD_DIR) + L"\\kestrine.exe", exe));
        testing::WriteFileBytes(folder / L"reflist.dll",
                                testing::ScrambledList({"/57", "*1024", "~0123456789abcdef0123456789abcdef"}));
        // A clean machine: the prefix's own system32\explorer.exe is what the
        // pass takes for a fake shell file. Kept aside, and put back afterwards.
        // Wine runs its desktop from that file: the desktop is brought up first
        // (it lasts while this test process is attached to it).
        ASSERT_NE(::GetDesktopWindow(), nullptr);
        if (::GetFileAttributesW(prefixShell.c_str()) != INVALID_FILE_ATTRIBUTES) {
            ::DeleteFileW(prefixShellKept.c_str());
            movedPrefixShell = ::MoveFileW(prefixShell.c_str(), prefixShellKept.c_str()) != 0;
            ASSERT_TRUE(movedPrefixShell) << "cannot keep the prefix's system32\\explorer.exe aside";
        }
        // Clean pages too: they already hold the address a pass writes, so no pass has a thing to back up.
        const std::wstring url = L"http://www.google.com/";
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            HKEY main = nullptr;
            if (::RegOpenKeyExW(root, L"Software\\Microsoft\\Internet Explorer\\Main", 0, KEY_SET_VALUE, &main) !=
                ERROR_SUCCESS)
                continue;
            for (const wchar_t* name : {L"Search Page", L"Start Page", L"Default_Page_URL", L"Default_Search_URL"})
                ::RegSetValueExW(main, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(url.c_str()),
                                 static_cast<DWORD>((url.size() + 1) * sizeof(wchar_t)));
            ::RegCloseKey(main);
        }
    }

    void TearDown() override {
        for (DWORD pid : launched) EndShellsStartedBy(pid);
        if (movedPrefixShell) ::MoveFileW(prefixShellKept.c_str(), prefixShell.c_str());
    }

    // Launches the program, answers the instruction message and clicks Start.
    ui::Program LaunchToReportForm(HWND& form2) {
        ui::Program program = ui::Program::Launch(exe);
        EXPECT_TRUE(program.started());
        launched.push_back(program.pid());
        const auto instructions = ui::WaitForMessageBox(program.pid(), L"Read: Important!");
        EXPECT_TRUE(instructions);
        if (instructions) ui::Answer(instructions, IDOK);
        HWND form1 = ui::WaitForWindow(program.pid(), L"Kestrine");
        EXPECT_NE(form1, nullptr);
        if (form1) {
            EXPECT_TRUE(ui::Click(form1, ids::kStartCommand1));
        }
        form2 = ui::WaitForWindow(program.pid(), L"Kestrine Report");
        EXPECT_NE(form2, nullptr) << "no report form";
        return program;
    }

    static std::wstring Report(HWND form2) { return ui::ControlText(form2, ids::kReportText2); }

    static void ExpectButtons(HWND form2, bool okShown, bool abortShown, bool abortEnabled, bool saveEnabled,
                              const char* moment) {
        EXPECT_EQ(ui::ControlShown(form2, ids::kReportCommand1), okShown) << moment << ": OK shown";
        EXPECT_EQ(ui::ControlShown(form2, ids::kReportCommand3), abortShown) << moment << ": Abort Scan shown";
        EXPECT_EQ(ui::ControlEnabled(form2, ids::kReportCommand3), abortEnabled) << moment << ": Abort Scan enabled";
        EXPECT_EQ(ui::ControlEnabled(form2, ids::kReportCommand4), saveEnabled) << moment << ": Save Log... enabled";
        EXPECT_TRUE(ui::ControlShown(form2, ids::kReportCommand2)) << moment << ": Exit shown";
    }

    static void ExpectAboutForm(HWND form3, bool exitShown) {
        struct Expected { int id; std::wstring text; };
        const Expected controls[] = {
            {ids::kAboutLabel2, L"By Kestrine Team"},
            {ids::kAboutLabel3, L"v 3.0"},
            {ids::kAboutLabel4, L"Any errors and comments please send to:"},
            {ids::kAboutLabel6, L"support@kestrine.example"},
            {ids::kAboutLabel7, L"My Name : The Kestrine Project"},
            {ids::kAboutLabel1,
             L"Any donations would be greatly appreciated. I took time out of my life to make this program. If "
             L"you would like to donate please e-mail me or hit the button below."},
            {ids::kAboutLabel8, L"Visit the Kestrine forums by clicking."},
            {ids::kAboutLabel5, L"Visit the Kestrine Homepage"},
            {ids::kAboutCommand2, L"Credits"},
        };
        for (const auto& c : controls) {
            EXPECT_TRUE(ui::ControlShown(form3, c.id)) << c.id;
            EXPECT_EQ(ui::ControlText(form3, c.id), c.text) << c.id;
        }
        EXPECT_TRUE(ui::ControlShown(form3, ids::kAboutImage1));
        EXPECT_TRUE(ui::ControlShown(form3, ids::kAboutPicture1));
        EXPECT_EQ(ui::ControlShown(form3, ids::kAboutCommand1), exitShown) << "the about form's Exit";
        if (exitShown) {
            EXPECT_EQ(ui::ControlText(form3, ids::kAboutCommand1), L"Exit");
        }
    }
};

TEST_F(ReportFormTest, TypicalRunSaveLogAndExit) {
    // The program keeps its backups in the machine's ProgramData: this test sees only its own.
    testing::RemoveTree(ProgramBackupsFolder());
    HWND form2 = nullptr;
    ui::Program program = LaunchToReportForm(form2);
    ASSERT_NE(form2, nullptr);
    const DWORD pid = program.pid();

    // The form as created.
    EXPECT_EQ(ui::ControlText(form2, ids::kReportLabel1),
              L"Please hit OK to start the scan. As of version 3.0 Kestrine removes Alternate Data Streams. Use at "
              L"your own risk. Do NOT open Internet Explorer until a reboot.");
    EXPECT_EQ(ui::ControlText(form2, ids::kReportPicScanned), L"Idle and Waiting");
    EXPECT_EQ(ui::ControlText(form2, ids::kReportPicDo), L"Currently Scanning Nothing");
    EXPECT_EQ(ui::ControlText(form2, ids::kReportCommand1), L"OK");
    EXPECT_EQ(ui::ControlText(form2, ids::kReportCommand3), L"Abort Scan");
    EXPECT_EQ(ui::ControlText(form2, ids::kReportCommand4), L"Save Log...");
    EXPECT_EQ(ui::ControlText(form2, ids::kReportCommand2), L"Exit");
    EXPECT_TRUE(ui::ControlShown(form2, ids::kReportProgressBar1));
    HWND text2 = ui::Control(form2, ids::kReportText2);
    ASSERT_NE(text2, nullptr);
    EXPECT_EQ(Report(form2), L"");
    const LONG style = ::GetWindowLongW(text2, GWL_STYLE);
    EXPECT_TRUE(style & ES_READONLY);
    EXPECT_TRUE(style & ES_MULTILINE);
    EXPECT_GE(static_cast<unsigned long>(::SendMessageW(text2, EM_GETLIMITTEXT, 0, 0)), 0x7FFFFFFEul);
    ExpectButtons(form2, true, false, true, false, "created");
    // Top to bottom: Label1, picScanned, picDo, Text2, then the buttons.
    auto top = [&](int id) {
        RECT r{};
        ::GetWindowRect(ui::Control(form2, id), &r);
        return r.top;
    };
    EXPECT_LT(top(ids::kReportLabel1), top(ids::kReportPicScanned));
    EXPECT_LT(top(ids::kReportPicScanned), top(ids::kReportPicDo));
    EXPECT_LT(top(ids::kReportPicDo), top(ids::kReportText2));
    EXPECT_LT(top(ids::kReportText2), top(ids::kReportCommand1));
    // The File menu is there; its items are chosen below (Wine keeps menus per
    // process, so their captions cannot be read from here).
    EXPECT_NE(::GetMenu(form2), nullptr) << "no menu";
    ui::Screenshot(KESTRINE_BUILD_DIR, L"report-form-created");

    // OK: the shell question.
    ASSERT_TRUE(ui::Click(form2, ids::kReportCommand1));
    const auto shell = ui::WaitForMessageBox(pid, L"Kestrine");
    ASSERT_TRUE(shell) << "no shell question";
    EXPECT_EQ(shell.text,
              ui::JoinCrLf({L"To remove more files with a less of a hassle, Kestrine would like to shut down "
                            L"Explorer.exe. Do not worry if your taskbar disappears for a moment. Will you allow "
                            L"Kestrine to shut down explorer.exe and restart it after it finishes the scan? Please "
                            L"note.. This is not Internet Explorer.",
                            L"", L"Allow Kestrine to shut down explorer.exe?"}));
    EXPECT_EQ(shell.buttons, (std::vector<int>{IDYES, IDNO}));
    EXPECT_TRUE(shell.hasIcon);
    ui::Screenshot(KESTRINE_BUILD_DIR, L"report-form-shell-question");
    ASSERT_TRUE(ui::Answer(shell, IDYES));

    // Scan 1 ends with the notification; its report is already in the box.
    const auto notification = ui::WaitForMessageBox(pid, L"Notification");
    ASSERT_TRUE(notification) << "no notification";
    EXPECT_EQ(notification.text, L"Kestrine will scan once more to see if all objects were removed.");
    EXPECT_EQ(notification.buttons, std::vector<int>{IDOK});
    EXPECT_TRUE(notification.hasIcon);
    EXPECT_TRUE(WaitUntil([&] { return Report(form2) == kScan1 + kHeader + kFat + kPassEnd; })) << Narrow(Report(form2));
    ExpectButtons(form2, false, true, false, false, "after scan 1, before scan 2");
    // Scan 1 started the shell (under Wine a file window); ended so that the pictures show the forms.
    int shellsStarted = EndShellsStartedBy(pid);
    ui::Screenshot(KESTRINE_BUILD_DIR, L"report-form-notification");
    ASSERT_TRUE(ui::Answer(notification, IDOK));

    const auto rescan = ui::WaitForMessageBox(pid, L"Scan Again?");
    ASSERT_TRUE(rescan) << "no rescan question";
    EXPECT_EQ(rescan.text, L"Are you sure you want to scan a second time?");
    EXPECT_EQ(rescan.buttons, (std::vector<int>{IDYES, IDNO}));
    EXPECT_TRUE(rescan.hasIcon);
    ui::Screenshot(KESTRINE_BUILD_DIR, L"report-form-rescan-question");
    ASSERT_TRUE(ui::Answer(rescan, IDYES));

    // Scan 2, then the buttons come back.
    const std::wstring twoScans =
        kScan1 + kHeader + kFat + kPassEnd + L"\r\n\r\n" + kScan2 + kHeader + kFat + kPassEnd;
    EXPECT_TRUE(WaitUntil([&] { return ui::ControlShown(form2, ids::kReportCommand1); })) << "OK not back";
    EXPECT_TRUE(WaitUntil([&] { return Report(form2) == twoScans; })) << Narrow(Report(form2));
    ExpectButtons(form2, true, false, false, true, "end of the run");
    EXPECT_EQ(::GetFileAttributesW(ProgramBackupsFolder().c_str()), INVALID_FILE_ATTRIBUTES)
        << "passes that removed nothing made a backup folder";
    shellsStarted += EndShellsStartedBy(pid);
    ui::Screenshot(KESTRINE_BUILD_DIR, L"report-form-after-two-scans");

    // Save Log...
    ASSERT_TRUE(ui::Click(form2, ids::kReportCommand4));
    const std::wstring logPath = folder / L"KS LogFile.txt";
    const auto saved = ui::WaitForMessageBox(pid, L"Kestrine");
    ASSERT_TRUE(saved) << "no message after Save Log...";
    EXPECT_EQ(saved.text, ui::JoinCrLf({L"Logfile saved at ", L"", logPath}));
    EXPECT_EQ(saved.buttons, std::vector<int>{IDOK});
    EXPECT_TRUE(saved.hasIcon);
    ui::Screenshot(KESTRINE_BUILD_DIR, L"report-form-log-saved");
    ASSERT_TRUE(ui::Answer(saved, IDOK));
    EXPECT_TRUE(WaitUntil([&] { return !ui::ControlEnabled(form2, ids::kReportCommand4); }));
    const std::string log = testing::ReadFileBytes(logPath);
    EXPECT_EQ(log.rfind("Scanned at: ", 0), 0u);
    const std::string body(twoScans.begin(), twoScans.end());
    const size_t at = log.find("\r\n\r\n\r\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(log.substr(at + 6), body + "\r\n" + "\r\n\r\n\r\n\r\n\r\n\r\n");

    // Exit: the report form goes, the about form comes with its Exit button.
    ASSERT_TRUE(ui::Click(form2, ids::kReportCommand2));
    HWND form3 = ui::WaitForWindow(pid, L"About the Kestrine");
    ASSERT_NE(form3, nullptr) << "no about form after Exit";
    EXPECT_TRUE(ui::WaitForWindowGone(form2)) << "report form still shown";
    ExpectAboutForm(form3, true);
    ui::Screenshot(KESTRINE_BUILD_DIR, L"about-form-with-exit");
    ASSERT_TRUE(ui::Click(form3, ids::kAboutCommand1));
    DWORD code = 1234;
    EXPECT_TRUE(program.WaitForExit(10000, &code)) << "the about form's Exit did not end the program";
    EXPECT_EQ(code, 0u);
    // Each pass started the shell once, not waited for (ended here by the test).
    shellsStarted += EndShellsStartedBy(pid);
    EXPECT_EQ(shellsStarted, 2);
}

TEST_F(ReportFormTest, FileAboutKeepsTheReportFormAndTheCloseBoxLeavesIt) {
    HWND form2 = nullptr;
    ui::Program program = LaunchToReportForm(form2);
    ASSERT_NE(form2, nullptr);
    const DWORD pid = program.pid();

    ASSERT_TRUE(ui::ChooseMenu(form2, ids::kReportMenuAbout));
    HWND form3 = ui::WaitForWindow(pid, L"About the Kestrine");
    ASSERT_NE(form3, nullptr) << "no about form after File > About";
    ExpectAboutForm(form3, false);
    EXPECT_TRUE(::IsWindowVisible(form2)) << "the report form stays";
    ui::Screenshot(KESTRINE_BUILD_DIR, L"about-form-from-menu");
    // The pointer over a link turns it red; over the background both turn blue
    // (pictures for a person to look at: the colours cannot be read from here).
    auto centre = [](HWND control) {
        RECT r{};
        ::GetWindowRect(control, &r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    const POINT overLink = centre(ui::Control(form3, ids::kAboutLabel5));
    ::SetCursorPos(overLink.x, overLink.y);
    ui::Screenshot(KESTRINE_BUILD_DIR, L"about-form-homepage-link-hovered");
    RECT area{};
    ::GetWindowRect(form3, &area);
    ::SetCursorPos(area.left + 4, (area.top + area.bottom) / 2);
    ui::Screenshot(KESTRINE_BUILD_DIR, L"about-form-links-after-background");

    ASSERT_TRUE(ui::Click(form3, ids::kAboutCommand2));
    const auto credits = ui::WaitForMessageBox(pid, L"Credits");
    ASSERT_TRUE(credits) << "no credits message";
    EXPECT_EQ(credits.text, ui::JoinCrLf({L"Credits go to :", L"", L"The testers", L"The translators",
                                          L"The forum helpers", L"Lots More...", L"",
                                          L"Thank you for supporting me."}));
    EXPECT_EQ(credits.buttons, std::vector<int>{IDOK});
    EXPECT_TRUE(credits.hasIcon);
    ui::Screenshot(KESTRINE_BUILD_DIR, L"about-form-credits");
    ASSERT_TRUE(ui::Answer(credits, IDOK));

    // Closing the about form unloads it; the report form is as it was.
    ui::Close(form3);
    EXPECT_TRUE(ui::WaitForWindowGone(form3));
    EXPECT_TRUE(program.Running());
    EXPECT_TRUE(::IsWindowVisible(form2));
    ExpectButtons(form2, true, false, true, false, "after the about form");

    // A second File > About creates it afresh.
    ASSERT_TRUE(ui::ChooseMenu(form2, ids::kReportMenuAbout));
    form3 = ui::WaitForWindow(pid, L"About the Kestrine");
    ASSERT_NE(form3, nullptr);
    ExpectAboutForm(form3, false);

    // The report form's close box: it goes, and the about form shows its Exit.
    ui::Close(form2);
    EXPECT_TRUE(ui::WaitForWindowGone(form2));
    EXPECT_TRUE(WaitUntil([&] { return ui::ControlShown(form3, ids::kAboutCommand1); }))
        << "the about form's Exit not shown after leaving the report form";
    EXPECT_TRUE(program.Running());
    // Closing the about form now ends the program: no process lingers without a window.
    ui::Close(form3);
    DWORD code = 1234;
    EXPECT_TRUE(program.WaitForExit(10000, &code));
    EXPECT_EQ(code, 0u);
}

TEST_F(ReportFormTest, FileExitLeavesLikeExitAndDeclinedRescanKeepsTheButtons) {
    HWND form2 = nullptr;
    ui::Program program = LaunchToReportForm(form2);
    ASSERT_NE(form2, nullptr);
    const DWORD pid = program.pid();

    // A No to the shell question still scans; a declined "second" after the notification.
    ASSERT_TRUE(ui::Click(form2, ids::kReportCommand1));
    auto box = ui::WaitForMessageBox(pid, L"Kestrine");
    ASSERT_TRUE(box);
    ASSERT_TRUE(ui::Answer(box, IDNO));
    box = ui::WaitForMessageBox(pid, L"Notification");
    ASSERT_TRUE(box);
    ASSERT_TRUE(ui::Answer(box, IDOK));
    box = ui::WaitForMessageBox(pid, L"Kestrine");  // asked again: not yet allowed
    ASSERT_TRUE(box);
    ASSERT_TRUE(ui::Answer(box, IDNO));
    box = ui::WaitForMessageBox(pid, L"Scan Again?");
    ASSERT_TRUE(box);
    EXPECT_EQ(box.text, L"Are you sure you want to scan a second time?");
    ASSERT_TRUE(ui::Answer(box, IDNO));
    EXPECT_TRUE(WaitUntil([&] { return ui::ControlShown(form2, ids::kReportCommand1); }));
    ExpectButtons(form2, true, false, false, true, "first pass ended after a declined rescan");
    EXPECT_TRUE(WaitUntil([&] { return Report(form2) == kScan1 + kHeader + kFat + kPassEnd; })) << Narrow(Report(form2));

    // OK again: "third", declined at once: OK and Abort Scan both shown, Save Log... disabled.
    ASSERT_TRUE(ui::Click(form2, ids::kReportCommand1));
    box = ui::WaitForMessageBox(pid, L"Kestrine");
    ASSERT_TRUE(box);
    ASSERT_TRUE(ui::Answer(box, IDNO));
    box = ui::WaitForMessageBox(pid, L"Scan Again?");
    ASSERT_TRUE(box);
    EXPECT_EQ(box.text, L"Are you sure you want to scan a third time?");
    ASSERT_TRUE(ui::Answer(box, IDNO));
    EXPECT_TRUE(WaitUntil([&] { return !ui::ControlEnabled(form2, ids::kReportCommand4); }));
    ExpectButtons(form2, true, true, false, false, "rescan declined");
    // Both share one place: the one a click there reaches is OK, so a scan can be started again.
    RECT ok{};
    ::GetWindowRect(ui::Control(form2, ids::kReportCommand1), &ok);
    const POINT middle{(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2};
    EXPECT_EQ(::WindowFromPoint(middle), ui::Control(form2, ids::kReportCommand1)) << "OK is covered";
    ui::Screenshot(KESTRINE_BUILD_DIR, L"report-form-rescan-declined");

    // File > Exit does what Exit does.
    ASSERT_TRUE(ui::ChooseMenu(form2, ids::kReportMenuExit));
    HWND form3 = ui::WaitForWindow(pid, L"About the Kestrine");
    ASSERT_NE(form3, nullptr) << "no about form after File > Exit";
    EXPECT_TRUE(ui::WaitForWindowGone(form2));
    EXPECT_TRUE(ui::ControlShown(form3, ids::kAboutCommand1));
    ASSERT_TRUE(ui::Click(form3, ids::kAboutCommand1));
    DWORD code = 1234;
    EXPECT_TRUE(program.WaitForExit(10000, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(EndShellsStartedBy(pid), 1);
}

// TMP is the user's to change, and the clean runs with administrator rights:
// pointed at a folder of the user's own, the pass refuses it and all in it stays.
TEST_F(ReportFormTest, ATmpThatNamesAUsersFolderIsRefusedAndItsFilesStay) {
    testing::TempFolderOverride documents{folder / L"Documents"};
    ::CreateDirectoryW((documents.path() + L"Photos").c_str(), nullptr);
    const std::string thesis = "chapter 1\r\n", photo = std::string("\xFF\xD8 wedding", 10);
    testing::WriteFileBytes(documents.path() + L"thesis.docx", thesis);
    testing::WriteFileBytes(documents.path() + L"Photos\\wedding.jpg", photo);

    HWND form2 = nullptr;
    ui::Program program = LaunchToReportForm(form2);
    ASSERT_NE(form2, nullptr);
    const DWORD pid = program.pid();
    ASSERT_TRUE(ui::Click(form2, ids::kReportCommand1));
    auto box = ui::WaitForMessageBox(pid, L"Kestrine");
    ASSERT_TRUE(box);
    ASSERT_TRUE(ui::Answer(box, IDNO));
    box = ui::WaitForMessageBox(pid, L"Notification");
    ASSERT_TRUE(box) << "scan 1 did not end";
    EXPECT_EQ(Report(form2), kScan1 + kHeader + kFat + L"Temp folder not cleaned: " + documents.path() +
                                 L" is not a temporary folder\r\nPages Reset... Done!")
        << Narrow(Report(form2));
    EXPECT_EQ(testing::ReadFileBytes(documents.path() + L"thesis.docx"), thesis);
    EXPECT_EQ(testing::ReadFileBytes(documents.path() + L"Photos\\wedding.jpg"), photo);
    ui::Screenshot(KESTRINE_BUILD_DIR, L"report-form-tmp-refused");

    ASSERT_TRUE(ui::Answer(box, IDOK));
    box = ui::WaitForMessageBox(pid, L"Kestrine");
    ASSERT_TRUE(box);
    ASSERT_TRUE(ui::Answer(box, IDNO));
    box = ui::WaitForMessageBox(pid, L"Scan Again?");
    ASSERT_TRUE(box);
    ASSERT_TRUE(ui::Answer(box, IDNO));
    EXPECT_TRUE(WaitUntil([&] { return ui::ControlShown(form2, ids::kReportCommand1); }));
    ASSERT_TRUE(ui::ChooseMenu(form2, ids::kReportMenuExit));
    HWND form3 = ui::WaitForWindow(pid, L"About the Kestrine");
    ASSERT_NE(form3, nullptr);
    ASSERT_TRUE(ui::Click(form3, ids::kAboutCommand1));
    EXPECT_TRUE(program.WaitForExit(10000));
    EndShellsStartedBy(pid);
}

}  // namespace
}  // namespace kestrine

namespace kestrine {
namespace {

// File > Check Without Removing writes its findings into the report box and
// asks nothing; OK then starts the scan as before.
TEST_F(ReportFormTest, CheckWithoutRemovingWritesItsLinesAndAsksNothing) {
    HWND form2 = nullptr;
    ui::Program program = LaunchToReportForm(form2);
    ASSERT_NE(form2, nullptr);
    ASSERT_TRUE(ui::ChooseMenu(form2, ids::kReportMenuCheck));
    std::wstring report;
    ASSERT_TRUE(testing::WaitUntil([&] { return (report = Report(form2)).find(L"Nothing found\r\n") != std::wstring::npos; },
                                   60000))
        << Narrow(report);
    EXPECT_EQ(report.rfind(L"-- Check ---------------------------\r\nKestrine Version 3.0\r\nReference List : ", 0), 0u)
        << Narrow(report);
    EXPECT_FALSE(ui::WaitForMessageBox(program.pid(), L"Kestrine", 500)) << "the check asked a question";
    ExpectButtons(form2, true, false, true, true, "after the check");
    ui::Screenshot(KESTRINE_BUILD_DIR, L"report-form-check-without-removing");
}

}  // namespace
}  // namespace kestrine
