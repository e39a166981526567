// The pass's own cleaners against real files and keys of the prefix: the
// fake shell files, the hosts files and the decoy page, the hijacker's fixed
// keys and the browser pages. Each plants its targets under names of its own
// (a scratch folder stands for the Windows and System folders, a test key for
// the registry paths) and checks every line and what is left.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pass/browser_pages.h"
#include "pass/fake_system_files.h"
#include "pass/hijacker_keys.h"
#include "pass/hosts_and_decoy_page.h"
#include "pass/live_pass_system.h"
#include "removal/registry_helpers.h"
#include "platform/files.h"
#include "registry_test_keys.h"
#include "streams/system_named_streams.h"
#include "core/settings.h"
#include "test_support.h"
#include "pass_steps.h"
#include "recorded_report.h"

namespace kestrine {
namespace {

using testing::RecordedReport;
using testing::CleanHostsAndDecoyPage;
using testing::RemoveFakeSystemFile;
using testing::RemoveHijackerKey;
using testing::RemoveStartupValues;
using testing::ResetBrowserPages;

using platform::RegistryRoot;
using testing::HeldOpenFile;
using testing::ScratchFolder;
using testing::TestKey;

// Keeps only the last text given to each line. The start value "(unset)" lets a test tell a line
// that was not set from one set to empty text.
struct RecordingStatus final : StatusDisplay {
    std::wstring scanned = L"(unset)";
    std::wstring doing = L"(unset)";
    void SetScannedLine(const std::wstring& l) override { scanned = l; }
    void SetDoingLine(const std::wstring& l) override { doing = l; }
    void SetProgress(int) override {}
};

// The expected wording is spelled out in this test rather than taken from the cleaners, so a
// changed character in a report fails a comparison.
const std::wstring kBanner = L"********************************\r\n";
const std::wstring kSeparator = L"-----------------------------\r\n";
// Also serves as a search mark: the fake file test looks for this text and puts the scratch
// folder's path right behind it.
const std::wstring kRestartLine = L"Will be removed at restart : ";

// Cuts each wide character down to one char, which keeps only plain ASCII intact. That is enough
// for the failure labels it is used for.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// What stands in a target's place before a cleaner runs. HeldOpen is a file whose open handle
// makes deletion fail. Failure labels print the number, so "plant 3" means HeldOpen; a new value
// in the middle shifts those numbers.
enum class Plant { Nothing, Removable, HiddenSystem, HeldOpen, Folder };

// Each case plants one thing, runs the cleaner once and compares five results: the backup calls,
// the found flag, the report, the pending restart deletions and whether the file is left.
TEST(FakeSystemFiles, EachIsReportedByWhatAFreshCheckFinds) {
    struct Case {
        const FakeSystemFileTarget* target;
        Plant plant;
        // Expected value of the flag the cleaner sets. It tells whether a fake was there, not
        // whether it went: the held-open cases expect true although the file stays.
        bool found;
        std::wstring report;
        bool left;
    };
    // The two targets differ in small ways the report must keep: "sys" for explorer.exe but "Sys"
    // for system32.dll, and no space before "(fake)" in the error line of system32.dll. A folder
    // with the target's name counts as no fake at all.
    const Case cases[] = {
        {&kFakeExplorer, Plant::Nothing, false, L"", false},
        {&kFakeExplorer, Plant::Folder, false, L"", false},
        {&kFakeExplorer, Plant::Removable, true, kBanner + L"Removed sys\\explorer.exe (fake)\r\n" + kBanner, false},
        {&kFakeExplorer, Plant::HiddenSystem, true, kBanner + L"Removed sys\\explorer.exe (fake)\r\n" + kBanner, false},
        {&kFakeExplorer, Plant::HeldOpen, true,
         kBanner + L"Error Removing sys\\explorer.exe (fake)\r\n" + kRestartLine + L"\\explorer.exe\r\n" + kBanner,
         true},
        {&kFakeSystem32Dll, Plant::Removable, true, kBanner + L"Removed Sys\\system32.dll (fake)\r\n" + kBanner, false},
        {&kFakeSystem32Dll, Plant::HeldOpen, true,
         kBanner + L"Error Removing Sys\\system32.dll(fake)\r\n" + kRestartLine + L"\\system32.dll\r\n" + kBanner,
         true},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so a file that survived one case cannot be found by the
        // next.
        ScratchFolder sysDir(L"fakefile");
        const std::wstring path = sysDir.path() + c.target->name;
        // Declared after sysDir and so destroyed before it: the handle on the file is closed by
        // the time the scratch folder goes.
        std::unique_ptr<HeldOpenFile> held;
        if (c.plant == Plant::Folder) {
            ASSERT_TRUE(::CreateDirectoryW(path.c_str(), nullptr));
        } else if (c.plant != Plant::Nothing) {
            testing::WriteFileBytes(path, "MZ fake");
            if (c.plant == Plant::HiddenSystem) {
                ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
            }
            if (c.plant == Plant::HeldOpen) {
                held = std::make_unique<HeldOpenFile>(path);
                // Without the hold the file could be deleted normally, and the case would no
                // longer test a failed removal.
                ASSERT_TRUE(held->held());
            }
        }
        RecordedReport report;
        bool found = false;
        testing::RecordingBackups backups;
        RemoveFakeSystemFile(sysDir.path(), *c.target, found, report, backups);
        // A fake that is found is saved exactly once, also when its removal then fails. Where
        // nothing is found, no backup call may be made.
        EXPECT_EQ(backups.calls, c.found ? std::vector<std::wstring>{L"file " + path} : std::vector<std::wstring>{});
        const std::string label = Narrow(c.target->name) + " plant " + std::to_string(static_cast<int>(c.plant));
        EXPECT_EQ(found, c.found) << label;
        // The restart line names the path, which only the scratch folder knows.
        std::wstring expected = c.report;
        // For example, "Will be removed at restart : \explorer.exe" becomes the same line with the
        // scratch folder's path before the backslash. A case without the mark gives npos and keeps
        // its text unchanged.
        const std::size_t restart = expected.find(kRestartLine);
        if (restart != std::wstring::npos) expected.insert(restart + kRestartLine.size(), sysDir.path());
        EXPECT_EQ(report.text, expected) << label;
        // Entries for other paths may be in the list, so only those equal to this path are
        // counted: exactly one where a restart line is expected, which also rules out a double
        // entry, and none elsewhere.
        const auto pending = testing::PendingRestartDeletions();
        EXPECT_EQ(std::count(pending.begin(), pending.end(), path), restart == std::wstring::npos ? 0 : 1) << label;
        // Done for every case, and the checks above it are EXPECT rather than ASSERT, so a failed
        // comparison does not leave the entry behind for the next restart.
        testing::ForgetRestartDeletion(path);
        // For a planted folder the flag, the backup calls, the report and the restart list are the
        // whole check.
        if (c.plant != Plant::Folder) {
            EXPECT_EQ(platform::FileExists(path), c.left) << label;
        }
    }
}

// An empty folder joined to "\explorer.exe" would name a file at the root of the current drive, so
// the cleaner has to stop before it looks: no flag and no text.
TEST(FakeSystemFiles, AnUnknownSystemFolderTouchesNothing) {
    RecordedReport report;
    bool found = false;
    testing::RecordingBackups backups;
    RemoveFakeSystemFile(L"", kFakeExplorer, found, report, backups);
    EXPECT_FALSE(found);
    EXPECT_EQ(report.text, L"");
}

TEST(FakeSystemFiles, AFileWhoseBackupFailsIsRemovedAndTheReportSaysSo) {
    ScratchFolder sysDir(L"fakefile");
    const std::wstring path = sysDir.path() + kFakeExplorer.name;
    testing::WriteFileBytes(path, "MZ fake");
    RecordedReport report;
    bool found = false;
    // The argument says whether backups succeed. A failed one does not stop this cleaner: the
    // removal goes ahead, and the "Backup failed" line stands between the removal line and the
    // closing banner.
    testing::RecordingBackups failing(false);
    RemoveFakeSystemFile(sysDir.path(), kFakeExplorer, found, report, failing);
    EXPECT_EQ(report.text,
              kBanner + L"Removed sys\\explorer.exe (fake)\r\nBackup failed : " + path + L"\r\n" + kBanner);
    EXPECT_FALSE(platform::FileExists(path));
}

// A scratch Windows folder with its hosts folder.
struct WindowsFolder {
    // Has to stay the first member: the three paths below are built from it, and members are
    // initialized in the order of their declaration.
    ScratchFolder folder{L"windir"};
    std::wstring hosts = folder / L"SYSTEM32\\DRIVERS\\ETC\\hosts";
    std::wstring oldHosts = folder / L"hosts";
    std::wstring decoy = folder / L"secure.html";
    WindowsFolder() {
        // CreateDirectoryW makes one level at a time, so each parent comes before its child.
        for (const wchar_t* sub : {L"SYSTEM32", L"SYSTEM32\\DRIVERS", L"SYSTEM32\\DRIVERS\\ETC"})
            ::CreateDirectoryW((folder / sub).c_str(), nullptr);
    }
};

TEST(HostsAndDecoyPage, LinesTellWhatIsLeft) {
    // HostsHeldOpen plants both files, like BothHosts, but keeps only the one under ETC open. The
    // old one can still be deleted.
    enum Hosts { NoHosts, BothHosts, OnlyOldHosts, HostsHeldOpen };
    struct Case {
        const char* label;
        bool fakeFileFound;
        Hosts hosts;
        Plant decoy;
        std::wstring report;
        // Defaults to false, so only the last case has to name it.
        bool backupFails = false;
    };
    // The hosts part has a separator before its line only, the decoy part one before and one
    // after. With both parts the order is separator, hosts line, separator, decoy line, separator.
    const std::wstring removedHosts = kSeparator + L"Removed! infected hosts file.\r\n";
    // The fakeFileFound flag decides about the hosts files only; a decoy is removed with or
    // without it. With the flag set, the "Removed!" line is expected even where neither hosts file
    // existed, and one file in use is enough to turn it into the error line.
    const Case cases[] = {
        {"no fake file, no decoy: nothing", false, BothHosts, Plant::Nothing, L""},
        {"no fake file: the hosts files stay", false, BothHosts, Plant::Removable,
         kSeparator + L"Removed! secure.html\r\n" + kSeparator},
        {"fake file, no decoy", true, BothHosts, Plant::Nothing, removedHosts},
        {"fake file, one hosts file", true, OnlyOldHosts, Plant::Nothing, removedHosts},
        {"fake file, no hosts file at all", true, NoHosts, Plant::Nothing, removedHosts},
        {"hosts file in use", true, HostsHeldOpen, Plant::Nothing,
         kSeparator + L"Error Removing! infected hosts file.\r\n"},
        {"fake file and a hidden decoy", true, BothHosts, Plant::HiddenSystem,
         removedHosts + kSeparator + L"Removed! secure.html\r\n" + kSeparator},
        {"decoy in use", true, BothHosts, Plant::HeldOpen,
         removedHosts + kSeparator + L"Error Removing! secure.html\r\n" + kSeparator},
        // The user's own entries may be in a hosts file: without a backup it stays. The decoy goes.
        {"no backup can be made", true, BothHosts, Plant::Removable,
         kSeparator + L"Error Removing! infected hosts file.\r\nBackup failed : <hosts>\r\nBackup failed : <old>\r\n" +
             kSeparator + L"Removed! secure.html\r\nBackup failed : <decoy>\r\n" + kSeparator,
         true},
    };
    for (const Case& c : cases) {
        WindowsFolder win;
        // Comes after win so that the handles are closed before the scratch folder is destroyed.
        // Up to two files could be held in one case.
        std::vector<std::unique_ptr<HeldOpenFile>> held;
        if (c.hosts == BothHosts || c.hosts == HostsHeldOpen) testing::WriteFileBytes(win.hosts, "127.0.0.1 x\r\n");
        if (c.hosts != NoHosts) testing::WriteFileBytes(win.oldHosts, "127.0.0.1 y\r\n");
        if (c.hosts == HostsHeldOpen) held.push_back(std::make_unique<HeldOpenFile>(win.hosts));
        if (c.decoy != Plant::Nothing) {
            testing::WriteFileBytes(win.decoy, "<html></html>");
            if (c.decoy == Plant::HiddenSystem) {
                ASSERT_TRUE(::SetFileAttributesW(win.decoy.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
            }
            if (c.decoy == Plant::HeldOpen) held.push_back(std::make_unique<HeldOpenFile>(win.decoy));
        }
        RecordedReport report;
        testing::RecordingBackups backups(!c.backupFails);
        CleanHostsAndDecoyPage(win.folder.path(), c.fakeFileFound, report, backups);
        std::wstring expected = c.report;
        // The real paths are known only once the scratch folder exists, so the case table holds
        // tags. Only the first match of each is replaced, which is enough because no report uses a
        // tag twice.
        const std::pair<std::wstring, std::wstring> tags[] = {
            {L"<hosts>", win.hosts}, {L"<old>", win.oldHosts}, {L"<decoy>", win.decoy}};
        for (const auto& [tag, path] : tags)
            if (const auto at = expected.find(tag); at != std::wstring::npos) expected.replace(at, tag.size(), path);
        EXPECT_EQ(report.text, expected) << c.label;
        const bool plantedHosts = c.hosts == BothHosts || c.hosts == HostsHeldOpen;
        // The two reasons why both hosts files stay. A file in use is a third, but for win.hosts
        // alone: with HostsHeldOpen and working backups, hostsKept is false, so win.hosts remains
        // through the last term below while win.oldHosts is gone.
        const bool hostsKept = !c.fakeFileFound || c.backupFails;
        EXPECT_EQ(platform::FileExists(win.hosts), plantedHosts && (hostsKept || c.hosts == HostsHeldOpen)) << c.label;
        EXPECT_EQ(platform::FileExists(win.oldHosts), c.hosts != NoHosts && hostsKept) << c.label;
        // What was there is saved before it goes, and only that.
        std::vector<std::wstring> saved;
        // The comparison includes the order: the hosts file, the old one, then the decoy. Calls
        // are expected in the failing case too, since a refused backup has still been asked for.
        if (c.fakeFileFound && plantedHosts) saved.push_back(L"file " + win.hosts);
        if (c.fakeFileFound && c.hosts != NoHosts) saved.push_back(L"file " + win.oldHosts);
        if (c.decoy != Plant::Nothing) saved.push_back(L"file " + win.decoy);
        EXPECT_EQ(backups.calls, saved) << c.label;
        // Only an open handle keeps the decoy. Neither a hidden or system attribute nor a failed
        // backup does.
        EXPECT_EQ(platform::FileExists(win.decoy), c.decoy == Plant::HeldOpen) << c.label;
    }
}

// The five keys as the pass handles them, below a test key of its own.
struct PlantedHijackerKeys {
    TestKey base{RegistryRoot::LocalMachine, L"hijack"};
    // Owns the text that the parent pointers in keys refer to. It must not change once keys is
    // filled, and a copy of this struct would have keys pointing into the original's strings.
    std::vector<std::wstring> parents;
    std::vector<HijackerKey> keys;
    PlantedHijackerKeys() {
        // All the paths are collected before the second loop takes the first c_str(). In a single
        // loop a growing vector could move its strings and leave earlier pointers dangling.
        for (const HijackerKey& key : kHijackerKeys) parents.push_back(base / key.parent);
        for (size_t i = 0; i < parents.size(); ++i) {
            keys.push_back(kHijackerKeys[i]);
            keys.back().parent = parents[i].c_str();
        }
    }
    // Full path of a key below the root. The index counts from 0, so the key that the tests call
    // key 1 is Path(0).
    std::wstring Path(size_t i) const { return parents[i] + L"\\" + keys[i].subkey; }
};

TEST(HijackerKeys, LinesTellWhatAFreshCheckFoundAndASurvivorGetsItsAccessBack) {
    PlantedHijackerKeys planted;
    const RegistryRoot root = planted.base.root();
    // Keys 1 and 2: no one may delete them until the grant. Key 2 also holds
    // a subkey with an empty DACL, which no grant on key 2 reaches, so it survives.
    const std::wstring readOnly = L"D:P(A;;KR;;;WD)";
    // The text grants Everyone (WD) read access (KR) and nothing more; the P keeps out entries
    // inherited from the parent, which might allow deletion. The subkey 0000 makes each key a
    // small tree.
    for (size_t i : {0u, 1u}) {
        testing::CreateKeyAt(root, planted.Path(i) + L"\\0000");
        ASSERT_TRUE(testing::SetDaclText(root, planted.Path(i), readOnly));
    }
    testing::CreateKeyAt(root, planted.Path(1) + L"\\Enum");
    // A DACL without entries grants no access, unlike a missing DACL, which grants everyone full
    // access.
    ASSERT_TRUE(testing::SetDaclText(root, planted.Path(1) + L"\\Enum", L"D:P"));
    // Read back from the registry rather than taken from readOnly, so that later comparisons are
    // between texts produced in the same way. Both must be read before the cleaner runs, as its
    // grant changes the lists.
    const std::wstring key1Before = testing::DaclText(root, planted.Path(0));
    const std::wstring key2Before = testing::DaclText(root, planted.Path(1));
    // Key 3 resists deletion (an empty DACL makes SHDeleteKey fail); key 4 is
    // an ordinary tree; key 5 is not there.
    testing::CreateKeyAt(root, planted.Path(2));
    ASSERT_TRUE(testing::SetDaclText(root, planted.Path(2), L"D:P"));
    // Two levels deep, so deleting the key alone is not enough: Windows refuses a plain delete of
    // a key that still has subkeys.
    testing::CreateKeyAt(root, planted.Path(3) + L"\\below\\deeper");

    RecordedReport report;
    testing::RecordingBackups backups;
    for (const HijackerKey& key : planted.keys) RemoveHijackerKey(root, key, report, backups);
    // Keys 2 and 3 are on the list although their removal fails, because the backup is made before
    // the attempt.
    const std::vector<std::wstring> saved = {L"key " + KeyPlace(root, planted.Path(0)),
                                             L"key " + KeyPlace(root, planted.Path(1)),
                                             L"key " + KeyPlace(root, planted.Path(2)),
                                             L"key " + KeyPlace(root, planted.Path(3))};
    EXPECT_EQ(backups.calls, saved) << "each key there is saved, the missing fifth is not";
    // Two entries only: keys 1 and 2 are the ones opened up before removal. Key 3 is just as
    // locked but gets no grant, which is why its deletion fails.
    EXPECT_EQ(backups.accessListsBefore, (std::vector<std::wstring>{key1Before, key2Before}))
        << "the keys opened up first are saved with the access lists they had before";

    // One line for each of keys 1 to 4 in order. The missing fifth key gives no line at all,
    // neither removed nor error.
    EXPECT_EQ(report.text,
              L"Removed LEGACY___NS_Service_3 Key\r\n"
              L"Error Removing __NS_Service_3 Key\r\n"
              L"Error Removing Uninstall Key (HSA)\r\n"
              L"Removed Uninstall Key (SE)\r\n");
    EXPECT_FALSE(testing::KeyIsThere(root, planted.Path(0)));
    EXPECT_TRUE(testing::KeyIsThere(root, planted.Path(1)));
    EXPECT_EQ(testing::DaclText(root, planted.Path(1)), key2Before) << "the survivor is not left open to everyone";
    EXPECT_TRUE(testing::KeyIsThere(root, planted.Path(2)));
    EXPECT_FALSE(testing::KeyIsThere(root, planted.Path(3)));
    EXPECT_FALSE(testing::KeyIsThere(root, planted.Path(4)));
    EXPECT_TRUE(testing::KeyIsThere(root, planted.parents[2])) << "the Uninstall key itself stays";
}

// A registry link leads an ordinary open to its target. A removal or a grant that followed one
// would therefore hit the victim key, so the test compares the victim before and after.
TEST(HijackerKeys, ALinkIsRemovedAsTheLinkAndAKeyThatCannotBeOpenedIsReported) {
    PlantedHijackerKeys planted;
    const RegistryRoot root = planted.base.root();
    // Another program's key, with a value, a subkey and an access list of its own.
    TestKey victim(root, L"victim");
    const DWORD one = 1;
    testing::PlantValue(root, victim.Plant(L"Child"), L"Setting", REG_DWORD, &one, sizeof one);
    ASSERT_TRUE(testing::SetDaclText(root, victim / L"Child", L"D:P(A;;KA;;;WD)(A;;KR;;;BU)"));
    // The content and the access list are compared separately: a delete through a link would show
    // in the first, a grant through a link in the second.
    const std::wstring victimBefore = testing::TreeText(root, victim.path());
    const std::wstring victimAccess = testing::DaclText(root, victim.path());

    // Key 1 (opened up first) and key 3 are links; keys 2 (opened up first) and 4 hold one.
    for (size_t i : {0u, 2u}) {
        // Only the parent is created, because the link itself has to stand at Path(i). In the next
        // loop Path(i) is a real key and the link sits below it.
        testing::CreateKeyAt(root, planted.parents[i]);
        testing::PlantKeyLink(root, planted.Path(i), victim.path());
    }
    for (size_t i : {1u, 3u}) {
        testing::CreateKeyAt(root, planted.Path(i));
        testing::PlantKeyLink(root, planted.Path(i) + L"\\Link", victim.path());
    }

    // Key 5 is there but cannot be opened at all.
    testing::CreateKeyAt(root, planted.Path(4));
    ASSERT_TRUE(testing::LockFromRestrictedCaller(root, planted.Path(4)));

    RecordedReport report;
    testing::RecordingBackups backups;
    // The first four keys are handled with the test's normal rights. The restricted caller lives
    // only in the block below, so the checks after it can read the registry normally again.
    for (size_t i = 0; i < 4; ++i) RemoveHijackerKey(root, planted.keys[i], report, backups);
    {
        testing::RestrictedCaller restricted;
        RemoveHijackerKey(root, planted.keys[4], report, backups);
    }

    // The last line sets a key that cannot be opened apart from one that is missing: it gets an
    // error line, where a missing key gets none.
    EXPECT_EQ(report.text,
              L"Removed LEGACY___NS_Service_3 Key\r\n"
              L"Removed __NS_Service_3 Key\r\n"
              L"Removed Uninstall Key (HSA)\r\n"
              L"Removed Uninstall Key (SE)\r\n"
              L"Error Removing Uninstall Key (SW)\r\n");
    EXPECT_TRUE(testing::KeyIsThere(root, planted.Path(4)));
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(KeyIsGone(root, planted.Path(i))) << i;
    EXPECT_EQ(testing::TreeText(root, victim.path()), victimBefore);
    EXPECT_EQ(testing::DaclText(root, victim.path()), victimAccess) << "no grant went through the link";
}

// Each root's Main key locked in turn (a value has no access list of its
// own): every value a fresh read finds unchanged gets its line.
TEST(BrowserPages, EachValueThatIsNotResetGetsItsLine) {
    // The lines follow the order of the resets, which differs between the roots: Search Page comes
    // first for the user, Start Page for the machine. Only these two of the four planted names are
    // reported for the user.
    const std::wstring userLines = L"Error Resetting HKCU Search Page\r\nError Resetting HKCU Start Page\r\n";
    const std::wstring machineLines =
        L"Error Resetting HKLM Start Page\r\nError Resetting HKLM Search Page\r\n"
        L"Error Resetting HKLM Default_Page_URL\r\nError Resetting HKLM Default_Search_URL\r\n";
    struct Case {
        const char* label;
        bool lockUser, lockMachine;
        std::wstring lines;
    };
    const Case cases[] = {
        {"nothing locked", false, false, L""},
        {"the user's key locked", true, false, userLines},
        {"the machine's key locked", false, true, machineLines},
        {"both locked", true, true, userLines + machineLines},
    };
    // The array's sizeof includes the closing null, as a stored REG_SZ should: 24 characters and
    // the null make 50 bytes with two-byte wide characters.
    const wchar_t hijacked[] = L"http://hijacked.example/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TestKey user(RegistryRoot::CurrentUser, L"pages");
        // Must have the same name as the user's key: ResetBrowserPages gets a single path and uses
        // it below both roots.
        TestKey machine(RegistryRoot::LocalMachine, L"pages");
        for (const TestKey* key : {&user, &machine})
            for (const wchar_t* name : {L"Search Page", L"Start Page", L"Default_Page_URL", L"Default_Search_URL"})
                testing::PlantValue(key->root(), key->path(), name, REG_SZ, hijacked, sizeof hijacked);
        const std::wstring readOnly = L"D:P(A;;KR;;;WD)";
        // Read access is left in place on purpose: the write fails, but the check afterwards can
        // still read the old address and report it.
        if (c.lockUser) {
            ASSERT_TRUE(testing::SetDaclText(RegistryRoot::CurrentUser, user.path(), readOnly));
        }
        if (c.lockMachine) {
            ASSERT_TRUE(testing::SetDaclText(RegistryRoot::LocalMachine, machine.path(), readOnly));
        }
        RecordedReport report;
        RecordingStatus status;
        testing::RecordingBackups backups;
        ResetBrowserPages(user.path(), report, status, backups);
        // The closing text follows the error lines in every case and has no line break after it.
        EXPECT_EQ(report.text, c.lines + L"Pages Reset... Done!");
        const testing::StoredValue start = testing::ReadValue(RegistryRoot::CurrentUser, user.path(), L"Start Page");
        // Checks both directions: the old bytes must still be there when the user's key was locked
        // and must be gone when it was not.
        EXPECT_EQ(start.bytes == std::string(reinterpret_cast<const char*>(hijacked), sizeof hijacked), c.lockUser);
    }
}

TEST(BrowserPages, AllSixValuesAreWrittenAndAMissingKeyIsNotCreated) {
    // The same path below both roots; HKLM's is planted only in the first round.
    for (bool machineKey : {true, false}) {
        TestKey user(RegistryRoot::CurrentUser, L"pages");
        std::unique_ptr<TestKey> machine;
        if (machineKey) machine = std::make_unique<TestKey>(RegistryRoot::LocalMachine, L"pages");
        const std::wstring path = user.path();
        const wchar_t old[] = L"http://hijacked.example/";
        // Planted with a different type from the one the reset writes, so the type check further
        // down proves that the type is replaced along with the text.
        testing::PlantValue(RegistryRoot::CurrentUser, path, L"Start Page", REG_EXPAND_SZ, old, sizeof old);
        // Already the reset address: nothing to save. The same text as another type is saved.
        const std::wstring reset = settings::ResetPageUrl;
        testing::PlantValue(RegistryRoot::CurrentUser, path, L"Search Page", REG_SZ, reset.c_str(),
                            static_cast<DWORD>((reset.size() + 1) * sizeof(wchar_t)));
        if (machineKey)
            testing::PlantValue(RegistryRoot::LocalMachine, path, L"Start Page", REG_EXPAND_SZ, reset.c_str(),
                                static_cast<DWORD>((reset.size() + 1) * sizeof(wchar_t)));
        RecordedReport report;
        RecordingStatus status;
        // One flag drives two things: the first round has the machine key and working backups, the
        // second has neither.
        testing::RecordingBackups backups(machineKey);
        // With a folder set, the report names it before the closing text, even in the round where
        // the backup fails.
        backups.folder = L"C:\\KS Backups\\pass";

        ResetBrowserPages(path, report, status, backups);

        // Values that did not exist before, such as Default_Page_URL, have nothing to save and
        // must not appear here.
        std::vector<std::wstring> saved = {L"value " + ValuePlace(RegistryRoot::CurrentUser, path, L"Start Page")};
        if (machineKey) saved.push_back(L"value " + ValuePlace(RegistryRoot::LocalMachine, path, L"Start Page"));
        EXPECT_EQ(backups.calls, saved);
        // The second round's backups fail: the value is reset anyway and the report says so.
        const std::wstring userStartPage = ValuePlace(RegistryRoot::CurrentUser, path, L"Start Page");
        // The second round has only one value worth saving, the user's Start Page, hence a single
        // failure line.
        const std::wstring failed = machineKey ? L"" : L"Backup failed : " + userStartPage + L"\r\n";
        EXPECT_EQ(report.text, failed + L"Backups saved in C:\\KS Backups\\pass\r\nPages Reset... Done!");
        // The recorder keeps only the latest text, so these are the lines the user is left with at
        // the end.
        EXPECT_EQ(status.doing, L"Done Scanning");
        EXPECT_EQ(status.scanned, L"Files Scanned");
        const std::wstring url = settings::ResetPageUrl;
        // Built with an explicit length, since the zero bytes inside wide characters would end a
        // plain C string early. The extra character makes a value stored without its null fail.
        const std::string expected(reinterpret_cast<const char*>(url.c_str()), (url.size() + 1) * sizeof(wchar_t));
        struct Value {
            RegistryRoot root;
            const wchar_t* name;
        };
        const Value values[] = {{RegistryRoot::CurrentUser, L"Search Page"},
                                {RegistryRoot::CurrentUser, L"Start Page"},
                                {RegistryRoot::LocalMachine, L"Start Page"},
                                {RegistryRoot::LocalMachine, L"Search Page"},
                                {RegistryRoot::LocalMachine, L"Default_Page_URL"},
                                {RegistryRoot::LocalMachine, L"Default_Search_URL"}};
        for (const Value& v : values) {
            // The user's two values are expected in both rounds, the machine's four only when
            // their key was there.
            const bool written = v.root == RegistryRoot::CurrentUser || machineKey;
            const testing::StoredValue stored = testing::ReadValue(v.root, path, v.name);
            EXPECT_EQ(stored.exists, written) << Narrow(v.name) << " machine key " << machineKey;
            if (!written) continue;
            EXPECT_EQ(stored.type, static_cast<DWORD>(REG_SZ)) << Narrow(v.name);
            EXPECT_EQ(stored.bytes, expected) << Narrow(v.name);
        }
        EXPECT_EQ(testing::KeyIsThere(RegistryRoot::LocalMachine, path), machineKey);
    }
}

// A fake shell file found by one pass must not make the next pass delete the
// hosts files: the live system forgets it when a pass begins.
TEST(HostsAndDecoyPage, AFakeFileFoundByOnePassDoesNotCountForTheNext) {
    ScratchFolder scratch(L"passes");
    ScanState state;
    state.WinDir = scratch / L"windows";
    state.SysDir = scratch / L"windows\\system32";
    // The Windows folder has to come first, as the system folder lies inside it.
    ASSERT_TRUE(::CreateDirectoryW(state.WinDir.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(state.SysDir.c_str(), nullptr));
    // This is the old place, directly in the Windows folder. It needs no DRIVERS\ETC folders and
    // is enough to show whether the step deletes hosts files.
    const std::wstring hosts = state.WinDir + L"\\hosts";
    RecordedReport report;
    testing::NoStatus status;
    testing::RecordingBackups backups;
    ReferenceList list;
    SystemNamedStreams streams;
    // Declared after the objects it is given, so it is destroyed before them.
    LivePassSystem system(PassContext{state, report, status, list, backups}, streams, {});

    testing::WriteFileBytes(state.SysDir + L"\\explorer.exe", "fake");
    testing::WriteFileBytes(hosts, "127.0.0.1 hijacked");
    system.BeginPass();
    // This step has to run before the hosts step, which acts on whether a fake was found earlier
    // in the same pass.
    report.text += testing::RunStep(system, PassStep::FakeExplorer);
    report.text += testing::RunStep(system, PassStep::HostsAndDecoyPage);
    EXPECT_FALSE(platform::FileExists(hosts)) << "the pass that found the fake file removes the hosts files";

    // The file is planted again with other content, so the final comparison can only succeed if
    // the second pass left this very text alone.
    testing::WriteFileBytes(hosts, "127.0.0.1 the user's own");
    report.text.clear();
    system.BeginPass();
    report.text += testing::RunStep(system, PassStep::FakeExplorer);  // nothing there any more
    report.text += testing::RunStep(system, PassStep::HostsAndDecoyPage);
    // If the first pass's find were still remembered, the hosts step would add its "Removed!" line
    // here and the file would be gone.
    EXPECT_EQ(report.text, L"");
    EXPECT_EQ(testing::ReadFileBytes(hosts), "127.0.0.1 the user's own");
}

}  // namespace
}  // namespace kestrine
