// File > Restore Backups... on the real kestrine.exe under Wine and Xvfb: the
// dialogue lists the pass folders beside the program newest first with their
// item counts, restores the chosen one, shows each outcome and writes the
// outcome lines into the report.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../machine/registry_test_keys.h"
#include "backup/backup_session.h"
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

TEST(RestoreBackupsDialogue, ListsNewestFirstRestoresTheChosenPassAndReportsEachOutcome) {
    testing::ScratchFolder folder(L"restoregui");
    const std::wstring exe = folder / L"kestrine.exe";
    ASSERT_TRUE(testing::CopyFileTo(std::wstring(KESTRINE_BUILD_DIR) + L"\\kestrine.exe", exe));
    testing::WriteFileBytes(folder / L"reflist.dll",
                            testing::ScrambledList({"/57", "*1024", "~0123456789abcdef0123456789abcdef"}));

    // Two passes' backups beside the program: an older one of one file, then
    // the newest of a file that is back already, a file that is gone and a key.
    const std::wstring older = folder / L"older.dll";
    const std::wstring stays = folder / L"stays.dll";
    const std::wstring gone = folder / L"gone.dll";
    for (const std::wstring* path : {&older, &stays, &gone}) testing::WriteFileBytes(*path, "MZ " + Narrow(*path));
    testing::TestKey key(RegistryRoot::LocalMachine, L"restoregui");
    const DWORD number = 0x2a;
    testing::PlantValue(key.root(), key.path(), L"n", REG_DWORD, &number, sizeof number);
    key.Plant(L"below");
    BackupSession session(folder / L"KS Backups");
    session.BeginPass();
    ASSERT_TRUE(session.SaveFile(older));
    session.BeginPass();
    ASSERT_TRUE(session.SaveFile(stays));
    ASSERT_TRUE(session.SaveFile(gone));
    ASSERT_TRUE(session.SaveKey(key.root(), key.path()));
    const std::wstring newest = session.Folder();
    ASSERT_TRUE(::DeleteFileW(gone.c_str()));
    ASSERT_TRUE(::DeleteFileW(older.c_str()));
    testing::UnlockAndDelete(key.root(), key.path());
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
    EXPECT_EQ(lines[0], newestName + L"  (3 items)");
    EXPECT_NE(lines[1].find(L"  (1 item)"), std::wstring::npos) << Narrow(lines[1]);
    EXPECT_FALSE(ui::IsEnabled(form2)) << "the report form waits for the dialogue";
    ui::Screenshot(KESTRINE_BUILD_DIR, L"restore-dialogue");

    ASSERT_TRUE(ui::Click(dialogue, ids::kRestoreCommand1));
    const std::wstring outcome = L"Not Restored (already there) : " + stays + L"\r\nRestored : " + gone +
                                 L"\r\nRestored : HKEY_LOCAL_MACHINE\\" + key.path() + L"\r\n";
    std::wstring shown;
    EXPECT_TRUE(testing::WaitUntil([&] {
        shown = ui::ControlText(dialogue, ids::kRestoreOutcome);
        return !shown.empty();
    }))
        << "no outcome shown";
    EXPECT_EQ(shown, outcome);
    ui::Screenshot(KESTRINE_BUILD_DIR, L"restore-outcome");

    ASSERT_TRUE(ui::Click(dialogue, ids::kRestoreCommand2));
    EXPECT_TRUE(ui::WaitForWindowGone(dialogue));
    std::wstring report;
    EXPECT_TRUE(testing::WaitUntil([&] {
        report = ui::ControlText(form2, ids::kReportText2);
        return report.size() > reportBefore.size();
    }));
    EXPECT_EQ(report, reportBefore + L"Restoring Backups from " + newest + L"\r\n" + outcome);
    EXPECT_TRUE(ui::IsEnabled(form2));

    // What the chosen pass held is back; the older pass was left alone.
    EXPECT_EQ(testing::ReadFileBytes(gone), "MZ " + Narrow(gone));
    EXPECT_EQ(testing::ReadFileBytes(stays), "the user's own");
    EXPECT_EQ(::GetFileAttributesW(older.c_str()), INVALID_FILE_ATTRIBUTES);
    const testing::StoredValue restored = testing::ReadValue(key.root(), key.path(), L"n");
    EXPECT_EQ(restored.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(restored.bytes, std::string(reinterpret_cast<const char*>(&number), sizeof number));
    EXPECT_TRUE(testing::KeyIsThere(key.root(), key / L"below"));
    program.Kill();
}

}  // namespace
}  // namespace kestrine
