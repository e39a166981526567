// The typical run of the real kestrine.exe on a machine planted with the
// pass's own targets: fake shell files, both hosts files, the decoy page, a
// temporary folder with a file in use and a link out of it, the five fixed
// keys and the browser pages. Scan 1's report from the first banner to its
// last line is compared byte for byte, and what is left is checked. Every
// file of the prefix that the pass would touch is put aside first and put
// back afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../machine/registry_test_keys.h"
#include "backup/backup_session.h"
#include "backup/backup_restore.h"
#include "backup/backup_text.h"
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
using platform::RegistryRoot;

// Makes text printable for failure messages only; no comparison uses it. CR and LF show as \r and
// \n, with a real break after each \n so a report stays readable line by line. Characters outside
// the narrow range are cut, which does not matter for a message.
std::string Narrow(const std::wstring& w) {
    std::string out;
    for (wchar_t c : w) {
        out += c == L'\r' ? std::string("\\r") : c == L'\n' ? std::string("\\n\n") : std::string(1, static_cast<char>(c));
    }
    return out;
}

// Holds for files, folders and links alike, and reads attributes without opening the file's data,
// so it also works on a file another handle holds.
bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The browser page values as they were, written back afterwards.
class KeptPageValues {
public:
    // kept_[i] belongs to kValues[i]; the destructor relies on the two having the same order and
    // length.
    KeptPageValues() {
        for (const Value& v : kValues) kept_.push_back(testing::ReadValue(v.root, kMain, v.name));
    }
    ~KeptPageValues() {
        for (size_t i = 0; i < std::size(kValues); ++i) {
            const Value& v = kValues[i];
            // A value that was there is written back with its old type and bytes. One that was not
            // is deleted below, since the test or the program may have made it.
            if (kept_[i].exists) {
                testing::PlantValue(v.root, kMain, v.name, kept_[i].type, kept_[i].bytes.data(),
                                    static_cast<DWORD>(kept_[i].bytes.size()));
                continue;
            }
            HKEY key = nullptr;
            // Opening does not create the key, so a machine without it stays without it.
            if (::RegOpenKeyExW(testing::RootHandle(v.root), kMain, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
                continue;
            ::RegDeleteValueW(key, v.name);
            ::RegCloseKey(key);
        }
    }
    KeptPageValues(const KeptPageValues&) = delete;
    KeptPageValues& operator=(const KeptPageValues&) = delete;

    struct Value {
        RegistryRoot root;
        const wchar_t* name;
    };
    static constexpr const wchar_t* kMain = L"Software\\Microsoft\\Internet Explorer\\Main";
    static constexpr Value kValues[] = {{RegistryRoot::CurrentUser, L"Search Page"},
                                        {RegistryRoot::CurrentUser, L"Start Page"},
                                        {RegistryRoot::LocalMachine, L"Start Page"},
                                        {RegistryRoot::LocalMachine, L"Search Page"},
                                        {RegistryRoot::LocalMachine, L"Default_Page_URL"},
                                        {RegistryRoot::LocalMachine, L"Default_Search_URL"}};

private:
    std::vector<testing::StoredValue> kept_;
};

// Both strings carry their own CR LF, so the expected reports can be joined from them without
// adding breaks.
const std::wstring kBanner = L"********************************\r\n";
const std::wstring kSeparator = L"-----------------------------\r\n";

// The order matters twice: it is the order of the report's key lines, and SetUp and the checks
// pick keys by index. Keys 0 and 1 are locked but can be freed, 2 cannot be removed, 3 and 4 are
// ordinary.
const wchar_t* const kFixedKeys[] = {
    L"SYSTEM\\CurrentControlSet\\Enum\\Root\\LEGACY___NS_Service_3",
    L"SYSTEM\\CurrentControlSet\\Services\\__NS_Service_3",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\HSA",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\SE",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\SW",
};

// Plants the targets, keeps the originals and restores them. The members are initialised in
// declaration order, and several need an earlier one: exe, temp and outside are built from folder,
// and link from temp.
class CleaningPassTest : public ::testing::Test {
protected:
    testing::ScratchFolder folder{L"cleaningpass"};
    std::wstring exe = folder / L"kestrine.exe";
    testing::TempFolderOverride temp{folder / L"temp"};
    std::wstring outside = folder / L"outside";
    // Joined without a separator, because temp.path() already ends in a backslash. The link lies
    // inside the temporary folder and leads to outside, its sibling.
    std::wstring link = temp.path() + L"link out";
    std::unique_ptr<testing::PutAside> fakeExplorer, fakeSystem32Dll, hosts, oldHosts, decoy;
    std::unique_ptr<KeptPageValues> pages;
    std::vector<std::unique_ptr<testing::HeldOpenFile>> held;
    std::vector<DWORD> launched;

    void SetUp() override {
        // The program runs from a copy in the scratch folder, so the list written next to it is
        // the one it finds beside itself.
        ASSERT_TRUE(testing::CopyFileTo(std::wstring(KESTRINE_BUILD_DIR) + L"\\kestrine.exe", exe));
        // Nothing in the list matches a planted file's length, so the sweep leaves them to the pass.
        testing::WriteFileBytes(folder / L"reflist.dll",
                                testing::ScrambledList({"/57", "*1024", "~0123456789abcdef0123456789abcdef"}));
        // Wine runs its desktop from system32\explorer.exe: brought up before that file is put aside.
        ASSERT_NE(::GetDesktopWindow(), nullptr);
        const std::wstring win = WindowsFolder(), sys = SystemFolder();
        fakeExplorer = std::make_unique<testing::PutAside>(sys + L"\\explorer.exe");
        fakeSystem32Dll = std::make_unique<testing::PutAside>(sys + L"\\system32.dll");
        hosts = std::make_unique<testing::PutAside>(win + L"\\SYSTEM32\\DRIVERS\\ETC\\hosts");
        oldHosts = std::make_unique<testing::PutAside>(win + L"\\hosts");
        decoy = std::make_unique<testing::PutAside>(win + L"\\secure.html");
        for (const testing::PutAside* kept :
             {fakeExplorer.get(), fakeSystem32Dll.get(), hosts.get(), oldHosts.get(), decoy.get()}) {
            // The places must be empty before anything is planted, or a real file could be
            // overwritten by a fake one.
            ASSERT_TRUE(kept->clear()) << "cannot put aside " << Narrow(kept->path());
        }
        // Must come before the loop below, which overwrites the very values that are being kept.
        pages = std::make_unique<KeptPageValues>();
        // An array rather than a pointer, so that sizeof gives the byte count with the terminating
        // null that REG_SZ data should carry.
        const wchar_t hijacked[] = L"http://search.hijacked.example/";
        for (const auto& v : KeptPageValues::kValues) {
            // Plants only where the key already exists, so the test adds no browser key to the
            // machine.
            if (testing::KeyIsThere(v.root, KeptPageValues::kMain))
                testing::PlantValue(v.root, KeptPageValues::kMain, v.name, REG_SZ, hijacked, sizeof hijacked);
        }

        // The fake shell is in use, so it stays; the fake system32.dll goes.
        testing::WriteFileBytes(fakeExplorer->path(), "MZ a fake shell");
        // The open handle makes the deletion fail, which leads to the error line and the restart
        // line in the report.
        held.push_back(std::make_unique<testing::HeldOpenFile>(fakeExplorer->path()));
        testing::WriteFileBytes(fakeSystem32Dll->path(), "MZ a fake library");
        testing::WriteFileBytes(hosts->path(), "127.0.0.1 search.example\r\n");
        testing::WriteFileBytes(oldHosts->path(), "127.0.0.1 search.example\r\n");
        testing::WriteFileBytes(decoy->path(), "<html>secure</html>");

        PlantTemporaryFolder();

        // Keys 1 and 2 let no one delete them until the grant; key 3 resists deletion.
        for (const wchar_t* key : kFixedKeys) {
            // Clears a key left locked by an earlier run that was cut off, so each run starts from
            // the same state.
            testing::UnlockAndDelete(RegistryRoot::LocalMachine, key);
            // The subkey makes removal harder: RegDeleteKey refuses a key that still has subkeys,
            // so the program has to remove the children first.
            testing::CreateKeyAt(RegistryRoot::LocalMachine, std::wstring(key) + L"\\0000");
        }
        for (int i : {0, 1}) {
            // A protected DACL whose single entry gives everyone read access: the key can be read
            // and backed up, but deleting it needs a right that nobody is granted.
            ASSERT_TRUE(testing::SetDaclText(RegistryRoot::LocalMachine, kFixedKeys[i], L"D:P(A;;KR;;;WD)"));
        }
        // Protected and empty, so it grants no access to anyone. The key can be neither read for a
        // backup nor deleted, which gives the two HSA failure lines.
        ASSERT_TRUE(testing::SetDaclText(RegistryRoot::LocalMachine, kFixedKeys[2], L"D:P"));
    }

    // Fills the temporary folder with files that are awkward to delete. A failed ASSERT here ends
    // only this function and SetUp goes on, but gtest then skips the test body.
    void PlantTemporaryFolder() {
        const std::wstring t = temp.path();
        ASSERT_TRUE(::CreateDirectoryW(outside.c_str(), nullptr));
        testing::WriteFileBytes(outside + L"\\canary.txt", "canary");
        // The attributes cover what makes a plain delete fail or a plain listing miss a file.
        // "nested" can be emptied and should vanish whole; "busy" must survive, because one of its
        // files is held open.
        const struct {
            const wchar_t* name;
            DWORD attributes;
        } files[] = {{L"plain.tmp", FILE_ATTRIBUTE_NORMAL},
                     {L"readonly.tmp", FILE_ATTRIBUTE_READONLY},
                     {L"hidden.tmp", FILE_ATTRIBUTE_HIDDEN},
                     {L"system.tmp", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN},
                     {L"nested\\deeper\\deep.tmp", FILE_ATTRIBUTE_READONLY},
                     {L"busy\\in use.tmp", FILE_ATTRIBUTE_NORMAL},
                     {L"busy\\free.tmp", FILE_ATTRIBUTE_NORMAL}};
        // Parents come before children, since CreateDirectoryW makes one level at a time.
        for (const wchar_t* sub : {L"nested", L"nested\\deeper", L"busy"})
            ASSERT_TRUE(::CreateDirectoryW((t + sub).c_str(), nullptr));
        for (const auto& f : files) {
            testing::WriteFileBytes(t + f.name, "temporary");
            // Set after the content is written, because a read-only file can no longer be opened
            // for writing.
            ASSERT_TRUE(::SetFileAttributesW((t + f.name).c_str(), f.attributes));
        }
        held.push_back(std::make_unique<testing::HeldOpenFile>(t + L"busy\\in use.tmp"));
        // A walk that followed this link would delete canary.txt, which lies outside the temporary
        // folder.
        ASSERT_TRUE(testing::PlantFolderLink(outside, link));
    }

    // gtest calls this even when SetUp failed half way, so the pointers may still be null. The
    // order matters: processes and held handles go first, because they would block the deleting
    // and putting back that follows.
    void TearDown() override {
        for (DWORD pid : launched) ui::EndChildProcesses(pid, L"explorer.exe");
        held.clear();
        // The held fake shell was marked for deletion at restart; the kept-aside one comes back.
        if (fakeExplorer) testing::ForgetRestartDeletion(fakeExplorer->path());
        if (Exists(link)) testing::RemoveFolderLink(link);
        for (const wchar_t* key : kFixedKeys) testing::UnlockAndDelete(RegistryRoot::LocalMachine, key);
        // Writes the browser values back now rather than at the fixture's destruction; the resets
        // after it do the same for the files put aside.
        pages.reset();
        fakeExplorer.reset();
        fakeSystem32Dll.reset();
        hosts.reset();
        oldHosts.reset();
        decoy.reset();
    }
};

// Drives one program process through two scans. The first meets the full set of targets, the
// second only what the first could not remove, and the about form then ends the program.
TEST_F(CleaningPassTest, TypicalRunReportsEveryFixedTargetByItsOutcome) {
    // The program keeps its backups in the machine's ProgramData: this test sees only its own.
    testing::RemoveTree(ProgramBackupsFolder());
    ui::Program program = ui::Program::Launch(exe);
    ASSERT_TRUE(program.started());
    // Noted at once, so that TearDown can end the program's child processes even if a later
    // assertion stops the test.
    launched.push_back(program.pid());
    const DWORD pid = program.pid();
    auto box = ui::WaitForMessageBox(pid, L"Read: Important!");
    ASSERT_TRUE(box);
    ASSERT_TRUE(ui::Answer(box, IDOK));
    HWND form1 = ui::WaitForWindow(pid, L"Kestrine");
    ASSERT_NE(form1, nullptr);
    ASSERT_TRUE(ui::Click(form1, ids::kStartCommand1));
    HWND form2 = ui::WaitForWindow(pid, L"Kestrine Report");
    ASSERT_NE(form2, nullptr);
    ASSERT_TRUE(ui::Click(form2, ids::kReportCommand1));
    // This question is left open while the restore menu is tried, which holds the scan at a known
    // point; only then is it answered.
    box = ui::WaitForMessageBox(pid, L"Kestrine");
    ASSERT_TRUE(box) << "no shell question";
    // The scan has begun: nothing may be put back under it.
    ASSERT_TRUE(ui::ChooseMenu(form2, ids::kReportMenuRestore));
    EXPECT_TRUE(ui::NoWindow(pid, L"Restore Backups")) << "restore offered while a scan runs";
    ASSERT_TRUE(ui::Answer(box, IDYES));

    const auto notification = ui::WaitForMessageBox(pid, L"Notification", 60000);
    // The box stays unanswered through the checks below. Scan 2 cannot start until it is closed,
    // so the report and the machine stay as scan 1 left them.
    ASSERT_TRUE(notification) << "scan 1 did not end";
    const std::wstring scan1 = ui::ControlText(form2, ids::kReportText2);
    EXPECT_EQ(ui::ControlText(form2, ids::kReportPicDo), L"Done Scanning");
    EXPECT_EQ(ui::ControlText(form2, ids::kReportPicScanned), L"Files Scanned");
    ui::Screenshot(KESTRINE_BUILD_DIR, L"cleaning-pass-scan-1");

    const std::wstring restartLine = L"Will be removed at restart : " + fakeExplorer->path() + L"\r\n";
    const std::wstring hsaBackupFailed =
        L"Backup failed : HKEY_LOCAL_MACHINE\\" + std::wstring(kFixedKeys[2]) + L"\r\n";
    // One folder per pass beside the program, each with what that pass removed.
    std::vector<BackupFolderInfo> passFolders = ListBackupFolders(ProgramBackupsFolder());
    ASSERT_EQ(passFolders.size(), 1u);
    // Both fake files, both hosts files, the decoy, four fixed keys and six page values.
    EXPECT_EQ(passFolders[0].items, 15u);
    // Each saved file is what the manifest says was removed.
    {
        const auto manifest = TextOfUtf16File(testing::ReadFileBytes(passFolders[0].path + L"\\backup.txt"));
        ASSERT_TRUE(manifest);
        std::vector<std::wstring> files;
        for (const ManifestEntry& entry : ParseManifest(*manifest)) {
            // Registry entries have no saved file to measure here, so only file entries are
            // compared.
            if (entry.kind != BackupKind::File) continue;
            files.push_back(entry.place);
            const std::string saved = testing::ReadFileBytes(passFolders[0].path + L"\\" + entry.name);
            EXPECT_EQ(saved.size(), entry.size) << Narrow(entry.place);
            const std::string digest = HashBytes(saved);
            // The digest is widened character by character to match the manifest's wide text,
            // which works because it is plain ASCII.
            EXPECT_EQ(std::wstring(digest.begin(), digest.end()), entry.md5) << Narrow(entry.place);
        }
        // Compares the order as well as the set: the manifest lists the files in the order the
        // pass dealt with them.
        EXPECT_EQ(files, (std::vector<std::wstring>{fakeExplorer->path(), fakeSystem32Dll->path(), hosts->path(),
                                                    oldHosts->path(), decoy->path()}));
        // The held fake shell was saved although it could not be deleted, so the backup does not
        // depend on the removal succeeding.
        EXPECT_EQ(testing::ReadFileBytes(passFolders[0].path + L"\\file-0001.saved"), "MZ a fake shell");
    }
    // The 9 removed are the two fake files, the two hosts files, the decoy and four keys. The two
    // hosts files share one report line but count separately, while page values and temporary
    // files are not counted. The 2 errors are the fake shell and HSA.
    const std::wstring expected =
        kBanner + L"Error Removing sys\\explorer.exe (fake)\r\n" + restartLine + kBanner +  //
        kBanner + L"Removed Sys\\system32.dll (fake)\r\n" + kBanner +         //
        kSeparator + L"Removed! infected hosts file.\r\n" +                  //
        kSeparator + L"Removed! secure.html\r\n" + kSeparator +              //
        L"Attempted Clean Of Temp folder.\r\n"
        L"Removed LEGACY___NS_Service_3 Key\r\n"
        L"Removed __NS_Service_3 Key\r\n"
        L"Error Removing Uninstall Key (HSA)\r\n" +
        // Its empty DACL lets no one read it, so it cannot be saved either.
        hsaBackupFailed +
        L"Removed Uninstall Key (SE)\r\n"
        L"Removed Uninstall Key (SW)\r\n" +
        L"Backups saved in " + passFolders.back().path + L"\r\n" +
        // The fake shell marked for restart counts as removed and as an error; HSA as left and an error.
        L"Pages Reset... Done!\r\nResult : 9 removed, 1 left, 2 errors";
    // Text before the first banner is not compared; the assertion after this keeps substr from
    // being called with npos.
    const size_t from = scan1.find(kBanner);
    ASSERT_NE(from, std::wstring::npos) << Narrow(scan1);
    EXPECT_EQ(scan1.substr(from), expected) << Narrow(scan1);

    // What scan 1 left on the machine.
    EXPECT_TRUE(Exists(fakeExplorer->path()));
    for (const testing::PutAside* gone : {fakeSystem32Dll.get(), hosts.get(), oldHosts.get(), decoy.get()})
        EXPECT_TRUE(gone->clear()) << Narrow(gone->path());
    const std::wstring t = temp.path();
    // The held file keeps its folder alive, while its free neighbour in the list below must be
    // gone.
    EXPECT_TRUE(Exists(t + L"busy\\in use.tmp"));
    for (const wchar_t* gone :
         {L"plain.tmp", L"readonly.tmp", L"hidden.tmp", L"system.tmp", L"nested", L"busy\\free.tmp"})
        EXPECT_FALSE(Exists(t + gone)) << Narrow(gone);
    EXPECT_TRUE(Exists(outside + L"\\canary.txt")) << "the walk went through the link";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(testing::KeyIsThere(RegistryRoot::LocalMachine, kFixedKeys[i]), i == 2) << Narrow(kFixedKeys[i]);
    const std::wstring url = L"http://www.google.com/";
    // The registry stores the terminating null too: 22 characters plus one, at 2 bytes each on
    // Windows, make 46 bytes.
    const std::string urlBytes(reinterpret_cast<const char*>(url.c_str()), (url.size() + 1) * sizeof(wchar_t));
    for (const auto& v : KeptPageValues::kValues) {
        // Skips the same missing keys that SetUp did not plant into.
        if (!testing::KeyIsThere(v.root, KeptPageValues::kMain)) continue;
        const testing::StoredValue stored = testing::ReadValue(v.root, KeptPageValues::kMain, v.name);
        EXPECT_EQ(stored.type, static_cast<DWORD>(REG_SZ)) << Narrow(v.name);
        EXPECT_EQ(stored.bytes, urlBytes) << Narrow(v.name);
    }

    // Scan 2 finds what scan 1 could not remove and says so again.
    ASSERT_TRUE(ui::Answer(notification, IDOK));
    box = ui::WaitForMessageBox(pid, L"Scan Again?");
    ASSERT_TRUE(box);
    ASSERT_TRUE(ui::Answer(box, IDYES));
    std::wstring report;
    // The report box keeps scan 1's text, so the search starts behind it; otherwise the first
    // scan's result line would end the wait at once.
    ASSERT_TRUE(testing::WaitUntil(
        [&] {
            report = ui::ControlText(form2, ids::kReportText2);
            return report.size() > scan1.size() &&
                   report.find(L"Pages Reset... Done!\r\nResult : ", scan1.size()) != std::wstring::npos;
        },
        60000))
        << "scan 2 did not end: " << Narrow(report);
    // The scan button is shown again once the scan is over, so the window is ready for the clicks
    // further down.
    EXPECT_TRUE(testing::WaitUntil([&] { return ui::ControlShown(form2, ids::kReportCommand1); }, 10000));
    // A match at position 0 means the report still begins with scan 1's text unchanged, so cutting
    // that length off leaves scan 2 alone.
    ASSERT_EQ(report.rfind(scan1, 0), 0u);
    const std::wstring scan2 = report.substr(scan1.size());
    passFolders = ListBackupFolders(ProgramBackupsFolder());
    ASSERT_EQ(passFolders.size(), 2u);
    // The newest folder comes first, so index 0 is scan 2's; the text compared below likewise
    // takes its path from front().
    EXPECT_EQ(passFolders[0].items, 1u) << "only the held fake shell is saved again";
    const size_t from2 = scan2.find(kBanner);
    ASSERT_NE(from2, std::wstring::npos) << Narrow(scan2);
    // The fake library, the decoy and the four deleted keys are gone, so they have no lines now,
    // though the hosts line still appears. The 1 removed is the fake shell marked for restart
    // again, the 1 left is HSA, and both count as errors.
    EXPECT_EQ(scan2.substr(from2), kBanner + L"Error Removing sys\\explorer.exe (fake)\r\n" + restartLine + kBanner +
                                       kSeparator + L"Removed! infected hosts file.\r\n" +
                                       L"Attempted Clean Of Temp folder.\r\n"
                                       L"Error Removing Uninstall Key (HSA)\r\n" +
                                       hsaBackupFailed + L"Backups saved in " + passFolders.front().path +
                                       L"\r\nPages Reset... Done!\r\nResult : 1 removed, 1 left, 2 errors")
        << Narrow(scan2);
    ui::Screenshot(KESTRINE_BUILD_DIR, L"cleaning-pass-scan-2");

    ASSERT_TRUE(ui::Click(form2, ids::kReportCommand2));
    HWND form3 = ui::WaitForWindow(pid, L"About the Kestrine");
    ASSERT_NE(form3, nullptr);
    // This button ends the whole program, not just the about form, as the wait for the process
    // shows.
    ASSERT_TRUE(ui::Click(form3, ids::kAboutCommand1));
    EXPECT_TRUE(program.WaitForExit(10000));
}

}  // namespace
}  // namespace kestrine
