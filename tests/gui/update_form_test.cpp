// The update form on a build of kestrine.exe that asks the loopback update
// server: its design content, a check of the same number, a download during
// which the start form's Start still works, and the new number in the form
// and in the next report header; a damaged download, and one signed with a
// key other than the one the build was given, keep the old list.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "list_signer.h"
#include "loopback_update_server.h"
#include "platform/folders.h"
#include "ui/control_ids.h"
#include "test_support.h"
#include "ui_driver.h"

namespace kestrine {
namespace {

namespace ui = ui_driver;
using platform::SystemFolder;

constexpr const char* kCase = "gui";  // the case a bare path is served from
constexpr const wchar_t* kCaption = L"Updating Kestrine";

class UpdateFormTest : public ::testing::Test {
protected:
    static testing::LoopbackUpdateServer* server;
    static void SetUpTestSuite() {
        server = new testing::LoopbackUpdateServer(KESTRINE_LOOPBACK_UPDATE_PORT, kCase);
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    testing::ScratchFolder folder{L"updateform"};
    // The pass empties the temporary folder: the program gets a session folder of its own.
    testing::SessionTempFolder temp;
    std::wstring exe = folder / L"kestrine.exe";
    std::wstring listPath = folder / L"reflist.dll";
    const std::string oldList = testing::ScrambledList({"/57", "*1024", "~0123456789abcdef0123456789abcdef"});
    // The pass takes the prefix's own system32\explorer.exe for a fake shell
    // file: kept aside while a scan runs, and put back afterwards.
    std::wstring prefixShell = SystemFolder() + L"\\explorer.exe";
    std::wstring prefixShellKept = SystemFolder() + L"\\explorer.exe.kestrine-update-test";
    bool movedPrefixShell = false;
    DWORD pid = 0;

    void SetUp() override {
        ASSERT_TRUE(server->started()) << "no update server on port " << KESTRINE_LOOPBACK_UPDATE_PORT
                                       << "; its log:\n" << server->Log();
        ASSERT_TRUE(testing::CopyFileTo(std::wstring(KESTRINE_BUILD_DIR) + L"\\kestrine_loopback.exe", exe));
        testing::WriteFileBytes(listPath, oldList);
    }

    void TearDown() override {
        if (pid) ui::EndChildProcesses(pid, L"explorer.exe");
        if (movedPrefixShell) ::MoveFileW(prefixShellKept.c_str(), prefixShell.c_str());
    }

    void KeepPrefixShellAside() {
        ASSERT_NE(::GetDesktopWindow(), nullptr);
        if (::GetFileAttributesW(prefixShell.c_str()) == INVALID_FILE_ATTRIBUTES) return;
        ::DeleteFileW(prefixShellKept.c_str());
        movedPrefixShell = ::MoveFileW(prefixShell.c_str(), prefixShellKept.c_str()) != 0;
        ASSERT_TRUE(movedPrefixShell);
    }

    // Launches the program past its instructions; returns the start form.
    HWND Launch(ui::Program& program) {
        program = ui::Program::Launch(exe);
        EXPECT_TRUE(program.started());
        pid = program.pid();
        const auto instructions = ui::WaitForMessageBox(pid, L"Read: Important!");
        EXPECT_TRUE(instructions);
        if (instructions) ui::Answer(instructions, IDOK);
        return ui::WaitForWindow(pid, L"Kestrine");
    }

    HWND OpenUpdateForm(HWND form1) {
        EXPECT_TRUE(ui::Click(form1, ids::kStartCommand2));
        return ui::WaitForWindow(pid, kCaption);
    }

    // The key the loopback build accepts lists from; skips without it.
    static std::optional<testing::ListSigner> LoopbackSigner() {
        const std::wstring keyFile = KESTRINE_LOOPBACK_LIST_PRIVATE_KEY;
        if (keyFile.empty()) return std::nullopt;
        return testing::ListSigner::FromPrivateKeyFile(keyFile);
    }

    static bool WaitForText(HWND form, int id, const std::wstring& text) {
        return testing::WaitUntil([&] { return ui::ControlText(form, id) == text; }, ui::kDefaultTimeoutMs);
    }

    // Checks with the server saying "/58": the download is offered.
    void CheckFindsNewNumber(HWND form4) {
        ASSERT_TRUE(ui::Click(form4, ids::kUpdateCommand1));
        ASSERT_TRUE(WaitForText(form4, ids::kUpdateLblStatus, L"New Version Available!"))
            << "no new number; windows: " << ui::VisibleWindowCaptions(pid).size();
        EXPECT_EQ(ui::ControlText(form4, ids::kUpdateLblNewVersion), L"58");
        EXPECT_FALSE(ui::ControlEnabled(form4, ids::kUpdateCommand1));
        EXPECT_TRUE(ui::ControlEnabled(form4, ids::kUpdateCommand2));
    }

    // A refusal's message: what happened, why, and that the list in place still works.
    static std::wstring Refusal(const std::wstring& headline, const std::wstring& reason) {
        return ui::JoinCrLf({headline, L"", L"Reason: " + reason + L".", L"",
                             L"Scanning still works with the reference list in place (number 57)."});
    }

    // Download refused with this critical message: the form back at "Idle",
    // the old number and the old list byte for byte, the program running.
    void ExpectRefused(HWND form4, const ui::Program& program, const std::wstring& message, const wchar_t* shot) {
        const auto box = ui::WaitForMessageBox(pid, L"Kestrine");
        ASSERT_TRUE(box) << "no message: " << std::string(message.begin(), message.end());
        EXPECT_EQ(box.text, message);
        EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
        EXPECT_TRUE(box.hasIcon);
        ui::Screenshot(KESTRINE_BUILD_DIR, shot);
        ASSERT_TRUE(ui::Answer(box, IDOK));
        EXPECT_TRUE(WaitForText(form4, ids::kUpdateLblStatus, L"Idle"));
        EXPECT_EQ(ui::ControlText(form4, ids::kUpdateLblCurVersion), L"57");
        EXPECT_EQ(testing::ReadFileBytes(listPath), oldList);
        EXPECT_TRUE(program.Running());
    }

    // Start, OK, no to the shell question: the report header of scan 1.
    std::wstring FirstReportHeader(HWND form1) {
        EXPECT_TRUE(ui::Click(form1, ids::kStartCommand1));
        HWND form2 = ui::WaitForWindow(pid, L"Kestrine Report");
        EXPECT_NE(form2, nullptr);
        if (!form2) return L"";
        return ScanFromReportForm(form2);
    }

    std::wstring ScanFromReportForm(HWND form2) {
        EXPECT_TRUE(ui::Click(form2, ids::kReportCommand1));
        const auto shell = ui::WaitForMessageBox(pid, L"Kestrine");
        EXPECT_TRUE(shell) << "no shell question";
        if (!shell) return L"";
        ui::Answer(shell, IDNO);
        const auto notification = ui::WaitForMessageBox(pid, L"Notification");
        EXPECT_TRUE(notification) << "scan 1 did not end";
        const std::wstring report = ui::ControlText(form2, ids::kReportText2);
        const size_t at = report.find(L"Reference List : ");
        return at == std::wstring::npos ? L"" : report.substr(at, report.find(L"\r\n", at) - at);
    }
};
testing::LoopbackUpdateServer* UpdateFormTest::server = nullptr;

TEST_F(UpdateFormTest, DesignContentAndCheckOfTheSameNumberClosesTheForm) {
    server->Serve(kCase, "/57", std::nullopt);
    ui::Program program;
    HWND form1 = Launch(program);
    ASSERT_NE(form1, nullptr);
    HWND form4 = OpenUpdateForm(form1);
    ASSERT_NE(form4, nullptr) << "Update opened no update form";
    EXPECT_TRUE(ui::IsShown(form1)) << "the start form went away";

    struct Expected { int id; std::wstring text; };
    const Expected controls[] = {
        {ids::kUpdateLabel4, L"Kestrine 3.0 updater."},
        {ids::kUpdateLabel1, L"Current reference list number..........................."},
        {ids::kUpdateLblCurVersion, L"57"},
        {ids::kUpdateLabel2, L"Available number............................................."},
        {ids::kUpdateLblNewVersion, L"?"},
        {ids::kUpdateLabel3, L"Status"},
        {ids::kUpdateLblStatus, L"Idle"},
        {ids::kUpdateCommand1, L"&Check For Update"},
        {ids::kUpdateCommand2, L"&Download Update"},
    };
    for (const auto& c : controls) {
        EXPECT_TRUE(ui::ControlShown(form4, c.id)) << c.id;
        EXPECT_EQ(ui::ControlText(form4, c.id), c.text) << c.id;
    }
    for (int id : {ids::kUpdateImage1, ids::kUpdateLine1, ids::kUpdateLine2}) EXPECT_TRUE(ui::ControlShown(form4, id)) << id;
    EXPECT_TRUE(ui::ControlEnabled(form4, ids::kUpdateCommand1));
    EXPECT_FALSE(ui::ControlEnabled(form4, ids::kUpdateCommand2));
    ui::Screenshot(KESTRINE_BUILD_DIR, L"update-form-opened");

    ASSERT_TRUE(ui::Click(form4, ids::kUpdateCommand1));
    const auto box = ui::WaitForMessageBox(pid, L"Current Version is New!");
    ASSERT_TRUE(box) << "no message for the same number";
    EXPECT_EQ(box.text, L"You have the latest version of the reference list.");
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    EXPECT_TRUE(box.hasIcon);
    EXPECT_EQ(ui::ControlText(form4, ids::kUpdateLblNewVersion), L"57");
    ASSERT_TRUE(ui::Answer(box, IDOK));
    EXPECT_TRUE(ui::WaitForWindowGone(form4)) << "the form stayed after the message";

    // Opened again: from its design content, and the start form still works.
    server->Serve(kCase, "/58", std::nullopt);
    form4 = OpenUpdateForm(form1);
    ASSERT_NE(form4, nullptr);
    EXPECT_EQ(ui::ControlText(form4, ids::kUpdateLblNewVersion), L"?");
    CheckFindsNewNumber(form4);
    ui::Close(form4);
    EXPECT_TRUE(ui::WaitForWindowGone(form4));
    form4 = OpenUpdateForm(form1);
    ASSERT_NE(form4, nullptr);
    EXPECT_EQ(ui::ControlText(form4, ids::kUpdateLblNewVersion), L"?");
    EXPECT_TRUE(ui::ControlEnabled(form4, ids::kUpdateCommand1));
    EXPECT_FALSE(ui::ControlEnabled(form4, ids::kUpdateCommand2));
}

TEST_F(UpdateFormTest, SlowDownloadLeavesTheProgramUsableAndTheNewNumberReachesTheReport) {
    const auto signer = LoopbackSigner();
    if (!signer) GTEST_SKIP() << "the loopback build has no test key: configure with KESTRINE_NATIVE_REFLIST (scripts/test.sh does)";
    KeepPrefixShellAside();
    // About 2 s of arriving data: 4 KiB every 150 ms.
    std::vector<std::string> lines{"/58"};
    for (int i = 0; i < 5000; ++i) lines.push_back("*" + std::to_string(100000 + i));
    std::string body = testing::ScrambledList(lines);
    body.resize(body.size() - 2);  // served without a final line break
    server->Serve(kCase, "/58", body, "slow 4096 150");
    server->ServeSignature(kCase, signer->SigFile(body));

    ui::Program program;
    HWND form1 = Launch(program);
    ASSERT_NE(form1, nullptr);
    HWND form4 = OpenUpdateForm(form1);
    ASSERT_NE(form4, nullptr);
    CheckFindsNewNumber(form4);

    ASSERT_TRUE(ui::Click(form4, ids::kUpdateCommand2));
    ASSERT_TRUE(WaitForText(form4, ids::kUpdateLblStatus, L"Downloading file..."));
    // A click on another form is handled while the chunks arrive.
    ASSERT_TRUE(ui::Click(form1, ids::kStartCommand1));
    HWND form2 = ui::WaitForWindow(pid, L"Kestrine Report");
    ASSERT_NE(form2, nullptr) << "Start was not handled during the download";
    EXPECT_EQ(ui::ControlText(form4, ids::kUpdateLblStatus), L"Downloading file...")
        << "the download ended before the click was handled";
    ui::Screenshot(KESTRINE_BUILD_DIR, L"update-form-downloading");

    ASSERT_TRUE(WaitForText(form4, ids::kUpdateLblStatus, L"Update to version: 58 complete"));
    EXPECT_EQ(ui::ControlText(form4, ids::kUpdateLblCurVersion), L"58");
    EXPECT_TRUE(ui::ControlEnabled(form4, ids::kUpdateCommand1));
    EXPECT_FALSE(ui::ControlEnabled(form4, ids::kUpdateCommand2));
    EXPECT_EQ(testing::ReadFileBytes(listPath), body + "\r\n");
    ui::Screenshot(KESTRINE_BUILD_DIR, L"update-form-complete");

    EXPECT_EQ(ScanFromReportForm(form2), L"Reference List : 58");
}

TEST_F(UpdateFormTest, DamagedDownloadKeepsTheOldListAndTheProgramScans) {
    KeepPrefixShellAside();
    server->Serve(kCase, "/58", testing::ScrambledList({"/58", "*2048"}) + "\r\n");  // an empty last line
    ui::Program program;
    HWND form1 = Launch(program);
    ASSERT_NE(form1, nullptr);
    HWND form4 = OpenUpdateForm(form1);
    ASSERT_NE(form4, nullptr);
    CheckFindsNewNumber(form4);
    ASSERT_TRUE(ui::Click(form4, ids::kUpdateCommand2));

    ExpectRefused(form4, program,
                  Refusal(L"The downloaded reference list is damaged. The current list was kept.",
                          L"the download is not a reference list"),
                  L"update-form-damaged-list");
    if (HasFatalFailure()) return;

    EXPECT_EQ(FirstReportHeader(form1), L"Reference List : 57");
}

TEST_F(UpdateFormTest, ListSignedWithAnotherKeyIsRefusedAndTheMakersIsTaken) {
    const auto signer = LoopbackSigner();
    if (!signer) GTEST_SKIP() << "the loopback build has no test key: configure with KESTRINE_NATIVE_REFLIST (scripts/test.sh does)";
    std::string body = testing::ScrambledList({"/58", "*2048", "~fedcba9876543210fedcba9876543210"});
    body.resize(body.size() - 2);
    server->Serve(kCase, "/58", body);
    server->ServeSignature(kCase, testing::ListSigner::Fresh().SigFile(body));
    ui::Program program;
    HWND form1 = Launch(program);
    ASSERT_NE(form1, nullptr);
    HWND form4 = OpenUpdateForm(form1);
    ASSERT_NE(form4, nullptr);
    CheckFindsNewNumber(form4);
    ASSERT_TRUE(ui::Click(form4, ids::kUpdateCommand2));

    ExpectRefused(form4, program,
                  Refusal(L"The downloaded reference list is not signed by the Kestrine maker. The current list was "
                          L"kept.",
                          L"signature not the maker's"),
                  L"update-form-not-signed");
    if (HasFatalFailure()) return;

    // The form stays usable: with the maker's signature the same list is taken.
    server->ServeSignature(kCase, signer->SigFile(body));
    ASSERT_TRUE(ui::ControlEnabled(form4, ids::kUpdateCommand2));
    ASSERT_TRUE(ui::Click(form4, ids::kUpdateCommand2));
    EXPECT_TRUE(WaitForText(form4, ids::kUpdateLblStatus, L"Update to version: 58 complete"));
    EXPECT_EQ(ui::ControlText(form4, ids::kUpdateLblCurVersion), L"58");
    EXPECT_EQ(testing::ReadFileBytes(listPath), body + "\r\n");
}

}  // namespace
}  // namespace kestrine
