// File > Restore Backups... on the real kestrine.exe under Wine and Xvfb: the
// window lists the pass folders in ProgramData newest first with what each
// holds, opens the chosen pass to its items, each ticked, asks first, puts back
// the ticked items only with its progress shown, shows the count and each
// outcome, writes them into the report and lets Save Log... save them. Esc
// closes it.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../machine/registry_test_keys.h"
#include "backup/backup_session.h"
#include "platform/folders.h"
#include "ui/control_ids.h"
#include "test_support.h"
#include "ui_driver.h"

namespace kestrine {
namespace {

namespace ui = ui_driver;
using platform::RegistryRoot;

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// The list box's lines, read across the process boundary.
std::vector<std::wstring> ListLines(HWND list) {
    std::vector<std::wstring> lines;
    const LRESULT count = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = ::SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        std::wstring line(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
        ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line.data()));
        line.resize(static_cast<size_t>(length > 0 ? length : 0));
        lines.push_back(line);
    }
    return lines;
}

// The test's files in the Windows folder and its key under Services, places
// of the kinds a pass cleans; removed when the test ends.
struct CleanedPlaces {
    std::wstring older = Placed(L"older.dll"), stays = Placed(L"stays.dll"), gone = Placed(L"gone.dll"),
                 unticked = Placed(L"unticked.dll");
    std::wstring key = L"SYSTEM\\CurrentControlSet\\Services\\" + testing::UniqueName(L"restoregui");
    ~CleanedPlaces() {
        for (const std::wstring* path : {&older, &stays, &gone, &unticked}) ::DeleteFileW(path->c_str());
        testing::UnlockAndDelete(RegistryRoot::LocalMachine, key);
    }
    static std::wstring Placed(const std::wstring& stem) {
        return platform::WindowsFolder() + L"\\" + testing::UniqueName(stem);
    }
};

TEST(RestoreBackupsDialogue, ListsNewestFirstOpensAPassToItsItemsAndPutsBackTheTickedOnes) {
    testing::ScratchFolder folder(L"restoregui");
    const std::wstring exe = folder / L"kestrine.exe";
    ASSERT_TRUE(testing::CopyFileTo(std::wstring(KESTRINE_BUILD_DIR) + L"\\kestrine.exe", exe));
    testing::WriteFileBytes(folder / L"reflist.dll",
                            testing::ScrambledList({"/57", "*1024", "~0123456789abcdef0123456789abcdef"}));
    // The program's backups folder is the machine's: this test sees only its own passes.
    testing::RemoveTree(ProgramBackupsFolder());

    // Two passes' backups: an older one of one file, then the newest of a
    // file that is back already, a file that is gone, a key and a file that
    // is gone and stays away (its tick taken off).
    CleanedPlaces places;
    const std::wstring& older = places.older;
    const std::wstring& stays = places.stays;
    const std::wstring& gone = places.gone;
    const std::wstring& unticked = places.unticked;
    for (const std::wstring* path : {&older, &stays, &gone, &unticked})
        testing::WriteFileBytes(*path, "MZ " + Narrow(*path));
    testing::CreateKeyAt(RegistryRoot::LocalMachine, places.key);
    const DWORD number = 0x2a;
    testing::PlantValue(RegistryRoot::LocalMachine, places.key, L"n", REG_DWORD, &number, sizeof number);
    testing::CreateKeyAt(RegistryRoot::LocalMachine, places.key + L"\\below");
    BackupSession session(ProgramBackupsFolder());
    session.BeginPass();
    ASSERT_TRUE(session.SaveFile(older));
    session.BeginPass();
    ASSERT_TRUE(session.SaveFile(stays));
    ASSERT_TRUE(session.SaveFile(gone));
    ASSERT_TRUE(session.SaveKey(RegistryRoot::LocalMachine, places.key));
    ASSERT_TRUE(session.SaveFile(unticked));
    const std::wstring newest = session.Folder();
    ASSERT_TRUE(::DeleteFileW(gone.c_str()));
    ASSERT_TRUE(::DeleteFileW(unticked.c_str()));
    ASSERT_TRUE(::DeleteFileW(older.c_str()));
    testing::UnlockAndDelete(RegistryRoot::LocalMachine, places.key);
    testing::WriteFileBytes(stays, "the user's own");

    ui::Program program = ui::Program::Launch(exe);
    ASSERT_TRUE(program.started());
    const auto instructions = ui::WaitForMessageBox(program.pid(), L"Read: Important!");
    ASSERT_TRUE(instructions);
    ui::Answer(instructions, IDOK);
    HWND form1 = ui::WaitForWindow(program.pid(), L"Kestrine");
    ASSERT_NE(form1, nullptr);
    ASSERT_TRUE(ui::Click(form1, ids::kStartCommand1));
    HWND form2 = ui::WaitForWindow(program.pid(), L"Kestrine Report");
    ASSERT_NE(form2, nullptr);
    const std::wstring reportBefore = ui::ControlText(form2, ids::kReportText2);

    ASSERT_TRUE(ui::ChooseMenu(form2, ids::kReportMenuRestore));
    HWND dialogue = ui::WaitForWindow(program.pid(), L"Restore Backups");
    ASSERT_NE(dialogue, nullptr) << "no restore dialogue";
    const std::vector<std::wstring> lines = ListLines(ui::Control(dialogue, ids::kRestoreList));
    ASSERT_EQ(lines.size(), 2u);
    const std::wstring newestName = newest.substr(newest.rfind(L'\\') + 1);
    // "2026-12-26 02-45-07": shown to the minute.
    const std::wstring newestDate = newestName.substr(0, 13) + L":" + newestName.substr(14, 2);
    EXPECT_EQ(lines[0], newestDate + L" \u2014 3 files, 1 key");
    EXPECT_NE(lines[1].find(L" \u2014 1 file"), std::wstring::npos) << Narrow(lines[1]);
    EXPECT_FALSE(ui::IsEnabled(form2)) << "the report form waits for the dialogue";

    // The newest pass is open: its items in the order they were saved, each ticked.
    const HWND items = ui::Control(dialogue, ids::kRestoreItems);
    ASSERT_NE(items, nullptr);
    const std::vector<std::vector<std::wstring>> listed = {{L"File", stays},
                                                          {L"File", gone},
                                                          {L"Key", L"HKEY_LOCAL_MACHINE\\" + places.key},
                                                          {L"File", unticked}};
    std::vector<ui::ListViewRow> rows = ui::ListViewRows(items, 2);
    ASSERT_EQ(rows.size(), listed.size());
    for (std::size_t row = 0; row < rows.size(); ++row) {
        EXPECT_EQ(rows[row].columns, listed[row]) << row;
        EXPECT_EQ(rows[row].stateImage, 2) << row << ": not ticked";
    }
    ui::Screenshot(KESTRINE_BUILD_DIR, L"restore-dialogue");
    // Two ticked out of four: the file that is gone and the key.
    ASSERT_TRUE(ui::SetListViewStateImage(items, 0, 1));
    ASSERT_TRUE(ui::SetListViewStateImage(items, 3, 1));
    rows = ui::ListViewRows(items, 2);
    ASSERT_EQ(rows.size(), listed.size());
    EXPECT_EQ(rows[0].stateImage, 1);
    EXPECT_EQ(rows[1].stateImage, 2);
    EXPECT_EQ(rows[2].stateImage, 2);
    EXPECT_EQ(rows[3].stateImage, 1);
    ui::WindowScreenshot(KESTRINE_BUILD_DIR, L"restore-items-ticked", dialogue);

    EXPECT_FALSE(ui::ControlEnabled(form2, ids::kReportCommand4)) << "nothing to save before the restore";
    // Declined, nothing is put back.
    ASSERT_TRUE(ui::Click(dialogue, ids::kRestoreCommand1));
    const auto declined = ui::WaitForMessageBox(program.pid(), L"Kestrine");
    ASSERT_TRUE(declined) << "no question before the restore";
    ASSERT_TRUE(ui::Answer(declined, IDNO));
    EXPECT_EQ(ui::ControlText(dialogue, ids::kRestoreOutcome), L"");
    EXPECT_EQ(::GetFileAttributesW(gone.c_str()), INVALID_FILE_ATTRIBUTES);

    ASSERT_TRUE(ui::Click(dialogue, ids::kRestoreCommand1));
    const auto question = ui::WaitForMessageBox(program.pid(), L"Kestrine");
    ASSERT_TRUE(question) << "no question before the restore";
    EXPECT_EQ(question.text, L"Restoring puts back what Kestrine removed, which may include the hijacker. "
                             L"Restore the pass of " + newestName + L"?");
    EXPECT_EQ(question.buttons, (std::vector<int>{IDYES, IDNO}));
    ASSERT_TRUE(ui::Answer(question, IDYES));
    const std::wstring outcome = L"Restored 2 of 2 items\r\nRestored : " + gone +
                                 L"\r\nRestored : HKEY_LOCAL_MACHINE\\" + places.key + L"\r\n";
    std::wstring shown;
    EXPECT_TRUE(testing::WaitUntil([&] {
        shown = ui::ControlText(dialogue, ids::kRestoreOutcome);
        return !shown.empty();
    }))
        << "no outcome shown";
    EXPECT_EQ(shown, outcome);
    // The progress bar went one step for each item put back.
    const HWND progress = ui::Control(dialogue, ids::kRestoreProgress);
    EXPECT_EQ(::SendMessageW(progress, PBM_GETRANGE, FALSE, 0), 2);
    EXPECT_EQ(::SendMessageW(progress, PBM_GETPOS, 0, 0), 2);
    ui::Screenshot(KESTRINE_BUILD_DIR, L"restore-outcome");

    // On a monitor of twice the scale its controls keep their places, twice as far and as large.
    const auto placeOf = [&](int id) {
        RECT r{};
        ::GetWindowRect(ui::Control(dialogue, id), &r);
        ::MapWindowPoints(nullptr, dialogue, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    const RECT closeBefore = placeOf(ids::kRestoreCommand2);
    RECT window{};
    ::GetWindowRect(dialogue, &window);
    const RECT suggested{0, 0, (window.right - window.left) * 2, (window.bottom - window.top) * 2};
    HDC screen = ::GetDC(nullptr);
    const int systemDpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    ASSERT_TRUE(ui::SendDpiChanged(dialogue, systemDpi * 2, suggested));
    const RECT closeAfter = placeOf(ids::kRestoreCommand2);
    EXPECT_EQ(closeAfter.left, closeBefore.left * 2);
    EXPECT_EQ(closeAfter.top, closeBefore.top * 2);
    EXPECT_EQ(closeAfter.right - closeAfter.left, (closeBefore.right - closeBefore.left) * 2);

    // Esc closes the window, as Close does.
    ASSERT_TRUE(ui::PressKey(dialogue, VK_ESCAPE));
    EXPECT_TRUE(ui::WaitForWindowGone(dialogue)) << "Esc left the restore window open";
    std::wstring report;
    EXPECT_TRUE(testing::WaitUntil([&] {
        report = ui::ControlText(form2, ids::kReportText2);
        return report.size() > reportBefore.size();
    }));
    EXPECT_EQ(report, reportBefore + L"Restoring Backups from " + newest + L"\r\n" + outcome);
    EXPECT_TRUE(ui::IsEnabled(form2));
    EXPECT_TRUE(ui::ControlEnabled(form2, ids::kReportCommand4)) << "the restore's lines can be saved";

    // What the chosen pass held is back; the older pass was left alone.
    EXPECT_EQ(testing::ReadFileBytes(gone), "MZ " + Narrow(gone));
    EXPECT_EQ(testing::ReadFileBytes(stays), "the user's own");
    EXPECT_EQ(::GetFileAttributesW(unticked.c_str()), INVALID_FILE_ATTRIBUTES) << "an unticked item came back";
    EXPECT_EQ(::GetFileAttributesW(older.c_str()), INVALID_FILE_ATTRIBUTES);
    const testing::StoredValue restored = testing::ReadValue(RegistryRoot::LocalMachine, places.key, L"n");
    EXPECT_EQ(restored.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(restored.bytes, std::string(reinterpret_cast<const char*>(&number), sizeof number));
    EXPECT_TRUE(testing::KeyIsThere(RegistryRoot::LocalMachine, places.key + L"\\below"));
    program.Kill();
}

}  // namespace
}  // namespace kestrine
