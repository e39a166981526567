// Start-up of the real kestrine.exe: the instruction message, the reference
// list, the start form, and the end of the program on a damaged list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/control_ids.h"
#include "test_support.h"
#include "ui_driver.h"

namespace kestrine {
namespace {

namespace ui = ui_driver;

// Compared whole with the message box's text, so a changed space or line end fails the test.
// JoinCrLf puts each list element on its own line, and the empty second element gives the blank
// line after the title. The last three literals have no commas between them, so they form one long
// line.
const std::wstring kInstructionText = ui::JoinCrLf({
    L"Please Read: Version 3.0 of Kestrine directions.",
    L"",
    L"Use: First hit Ok, then start then hit Ok to start the scan. The scanner will scan twice. Once it is done, "
    L"copy the report from the white box to a location you'll remember such as a .txt file. I am not responsible "
    L"for any damage caused by misuse of this program. It is recommended that you update before every use.",
});

// googletest builds a new fixture for each test, so no list or exe carries over from one test to
// the next; within a test, repeated launches share the folder. The list is left to the test body,
// which must write it before launching.
class StartupTest : public ::testing::Test {
protected:
    // Must stay declared before exe, whose initialiser uses it: members are initialised in
    // declaration order.
    testing::ScratchFolder folder{L"startup"};
    std::wstring exe = folder / L"kestrine.exe";

    void SetUp() override {
        ASSERT_TRUE(testing::CopyFileTo(std::wstring(KESTRINE_BUILD_DIR) + L"\\kestrine.exe", exe));
    }
    void WriteList(const std::string& bytes) { testing::WriteFileBytes(folder / L"reflist.dll", bytes); }
    // A list the program accepts, with one line for each marker: "/" the list's number, "*" a file
    // size and "~" a file's hash.
    void WriteGoodList() { WriteList(testing::ScrambledList({"/57", "*1024", "~0123456789ABCDEF0123456789ABCDEF"})); }

    // Starts the program and answers the instruction message with OK.
    ui::Program LaunchPastInstructions() {
        // EXPECT is used throughout because ASSERT can't be used in a function that returns a
        // value. A missing box is therefore recorded as a failure and the program is still
        // returned, so callers need their own ASSERT on the next window.
        ui::Program program = ui::Program::Launch(exe);
        EXPECT_TRUE(program.started());
        const auto box = ui::WaitForMessageBox(program.pid(), L"Read: Important!");
        EXPECT_TRUE(box) << "no instruction message";
        if (box) {
            EXPECT_TRUE(ui::Answer(box, IDOK));
        }
        return program;
    }
};

TEST_F(StartupTest, InstructionMessageThenStartFormThenReportForm) {
    WriteGoodList();
    ui::Program program = ui::Program::Launch(exe);
    ASSERT_TRUE(program.started());

    const auto box = ui::WaitForMessageBox(program.pid(), L"Read: Important!");
    ASSERT_TRUE(box) << "no instruction message";
    EXPECT_EQ(box.text, kInstructionText);
    // Comparing the whole vector also rules out a second button such as Cancel.
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    EXPECT_FALSE(box.hasIcon);
    // Has to run before the box is answered, since the start form is expected right after OK.
    EXPECT_TRUE(ui::NoWindow(program.pid(), L"Kestrine", 300)) << "start form shown before the message was closed";
    ui::Screenshot(KESTRINE_BUILD_DIR, L"startup-instruction-message");
    ASSERT_TRUE(ui::Answer(box, IDOK));

    HWND form1 = ui::WaitForWindow(program.pid(), L"Kestrine");
    ASSERT_NE(form1, nullptr) << "no start form";
    struct Expected { int id; std::wstring text; };
    // The "&" is part of the control's text and marks the access key: "E&xit" is shown as Exit and
    // answers to Alt+X.
    const Expected controls[] = {
        {ids::kStartCommand1, L"&Start"},
        {ids::kStartCommand2, L"&Update"},
        {ids::kStartCommand3, L"E&xit"},
        {ids::kStartLabel1,
         L"Click start to start the removal or update to update the program. Note it is a good idea to update "
         L"before starting the program every time. Updates will remove more files."},
        {ids::kStartLabel3, L"v 3.0"},
        {ids::kStartLabel2, L"By Kestrine Team"},
    };
    for (const auto& c : controls) {
        EXPECT_TRUE(ui::ControlShown(form1, c.id)) << c.id;
        EXPECT_EQ(ui::ControlText(form1, c.id), c.text) << c.id;
    }
    ui::Screenshot(KESTRINE_BUILD_DIR, L"startup-start-form");

    // Update opens the update form beside the start form, and Start still works.
    ASSERT_TRUE(ui::Click(form1, ids::kStartCommand2));
    EXPECT_NE(ui::WaitForWindow(program.pid(), L"Updating Kestrine"), nullptr) << "no update form";
    EXPECT_TRUE(ui::IsShown(form1)) << "the start form went away";
    // The update form has not been closed here, so Start is tried with both forms open.
    ASSERT_TRUE(ui::Click(form1, ids::kStartCommand1));
    HWND form2 = ui::WaitForWindow(program.pid(), L"Kestrine Report");
    ASSERT_NE(form2, nullptr) << "no report form after Start";
    EXPECT_TRUE(ui::WaitForWindowGone(form1)) << "start form still shown after Start";
    // Losing the start form must not end the process, as the report form now carries the program.
    EXPECT_TRUE(program.Running());
    ui::Screenshot(KESTRINE_BUILD_DIR, L"startup-report-form");
}

// Closing the box without pressing OK counts as consent too: the start form must still come.
TEST_F(StartupTest, ClosingTheInstructionMessageGoesOn) {
    WriteGoodList();
    ui::Program program = ui::Program::Launch(exe);
    const auto box = ui::WaitForMessageBox(program.pid(), L"Read: Important!");
    ASSERT_TRUE(box);
    ui::Close(box.window);
    EXPECT_NE(ui::WaitForWindow(program.pid(), L"Kestrine"), nullptr);
}

TEST_F(StartupTest, ExitEscAndCloseBoxEndTheProgram) {
    WriteGoodList();
    // Each way ends the process, so each round launches anew on the same list.
    for (const char* way : {"Exit", "Esc", "close box"}) {
        ui::Program program = LaunchPastInstructions();
        HWND form1 = ui::WaitForWindow(program.pid(), L"Kestrine");
        ASSERT_NE(form1, nullptr);
        if (std::string(way) == "close box") {
            ui::Close(form1);
        } else if (std::string(way) == "Esc") {
            ASSERT_TRUE(ui::PressKey(form1, VK_ESCAPE));
        } else {
            ASSERT_TRUE(ui::Click(form1, ids::kStartCommand3));
        }
        // A value other than the expected 0, so an exit code that was never filled in can't pass
        // for success.
        DWORD code = 1234;
        EXPECT_TRUE(program.WaitForExit(10000, &code)) << way;
        EXPECT_EQ(code, 0u) << way;
    }
}

TEST_F(StartupTest, DamagedOrMissingListEndsTheProgramWithoutStartForm) {
    const std::string good = testing::ScrambledList({"/5", "*10"});
    struct Case { const char* name; bool write; std::string bytes; };
    // "missing file" and "empty file" have the same empty bytes and differ only in the write flag.
    // The long line is "*" plus 40000 digits, 40001 characters before scrambling, well over 32767.
    // The last case bypasses ScrambledList, because its raw bytes 1 and 2 are themselves the
    // damage.
    const Case cases[] = {
        {"missing file", false, ""},
        {"empty file", true, ""},
        {"empty line", true, good + "\r\n" + good},
        {"unknown line", true, testing::ScrambledList({"no marker here"})},
        {"line over 32767 characters", true, testing::ScrambledList({"*" + std::string(40000, '1')})},
        {"code below zero", true, std::string("\x01\x02\r\n")},
    };
    for (const auto& c : cases) {
        ::DeleteFileW((folder / L"reflist.dll").c_str());
        // The list of the previous round has just been deleted, so a case that writes nothing
        // really runs without a file, wherever it stands in the table.
        if (c.write) WriteList(c.bytes);
        ui::Program program = LaunchPastInstructions();
        const auto box = ui::WaitForMessageBox(program.pid(), L"Corrupt Database");
        ASSERT_TRUE(box) << c.name;
        // The message tells a file that was read and rejected from one that was not found, so the
        // expected wording follows the write flag.
        const std::wstring where = c.write ? L"Kestrine read it from:" : L"Kestrine looked for it at:";
        EXPECT_EQ(box.text, ui::JoinCrLf({L"The database is either corrupted or missing. Please download a new one.",
                                          L"", where, folder / L"reflist.dll"}))
            << c.name;
        EXPECT_EQ(box.buttons, std::vector<int>{IDOK}) << c.name;
        EXPECT_TRUE(box.hasIcon) << c.name;
        // Checked while the error box is still open; the exit check below covers what follows the
        // answer.
        EXPECT_TRUE(ui::NoWindow(program.pid(), L"Kestrine", 0)) << c.name << ": start form shown";
        if (std::string(c.name) == "missing file") ui::Screenshot(KESTRINE_BUILD_DIR, L"startup-corrupt-database");
        ASSERT_TRUE(ui::Answer(box, IDOK)) << c.name;
        // Starts at 0, the value that must not come back, so an unfilled code fails the check
        // below.
        DWORD code = 0;
        EXPECT_TRUE(program.WaitForExit(10000, &code)) << c.name << ": still running";
        EXPECT_NE(code, 0u) << c.name;
    }
}

}  // namespace
}  // namespace kestrine
