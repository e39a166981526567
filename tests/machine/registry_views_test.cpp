// The hijacker's machine-wide places in both registry views of the 64-bit
// prefix: each item is handled in exactly the view it was planted in, the
// 32-bit one's lines end with " (32-bit)", and its backup names it by the
// SOFTWARE\Wow6432Node path that puts it back in that view. The tests plant
// through the Wow6432Node path, the program opens with KEY_WOW64_32KEY, so
// the two ways of reaching a 32-bit key are checked against each other.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "backup/backup_restore.h"
#include "backup/backup_session.h"
#include "core/settings.h"
#include "pass/browser_pages.h"
#include "pass/hijacker_keys.h"
#include "platform/folders.h"
#include "pass_steps.h"
#include "recorded_report.h"
#include "registry_test_keys.h"
#include "removal/startup_values.h"
#include "test_support.h"

namespace kestrine {
namespace {

using platform::RegistryRoot;
using testing::RecordedReport;
using testing::CleanHostsAndDecoyPage;
using testing::RemoveFakeSystemFile;
using testing::RemoveHijackerKey;
using testing::RemoveStartupValues;
using testing::ResetBrowserPages;
using testing::TestKey;

constexpr RegistryRoot kMachine = RegistryRoot::LocalMachine;
const std::wstring kVersion = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const std::wstring kVersion32 = L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion";

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// A key the test needs and a fresh prefix may lack (the 32-bit view has no
// Uninstall or RunServices key there): made for the test, removed after it
// when the test made it and it is empty again.
class NeededKey {
public:
    explicit NeededKey(std::wstring path) : path_(std::move(path)), made_(!testing::KeyIsThere(kMachine, path_)) {
        testing::CreateKeyAt(kMachine, path_);
    }
    ~NeededKey() {
        if (made_) ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, path_.c_str());  // fails while anything is left in it
    }
    NeededKey(const NeededKey&) = delete;
    NeededKey& operator=(const NeededKey&) = delete;

private:
    std::wstring path_;
    bool made_;
};

void PlantText(RegistryRoot root, const std::wstring& path, const std::wstring& name, const std::wstring& text) {
    testing::PlantValue(root, path, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

std::wstring TextOf(RegistryRoot root, const std::wstring& path, const std::wstring& name) {
    const testing::StoredValue stored = testing::ReadValue(root, path, name);
    if (!stored.exists || stored.type != REG_SZ) return L"<none>";
    std::wstring text(reinterpret_cast<const wchar_t*>(stored.bytes.data()), stored.bytes.size() / sizeof(wchar_t));
    if (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

void DeleteValueAt(RegistryRoot root, const std::wstring& path, const std::wstring& name) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(testing::RootHandle(root), path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    ::RegDeleteValueW(key, name.c_str());
    ::RegCloseKey(key);
}

enum class Planted { Only32, Only64, Both };
const char* Label(Planted planted) {
    return planted == Planted::Only32 ? "32-bit only" : planted == Planted::Only64 ? "64-bit only" : "both views";
}
bool In64(Planted planted) { return planted != Planted::Only32; }
bool In32(Planted planted) { return planted != Planted::Only64; }

// One kind of place, as the table below runs it, with its path in the 64-bit
// view and the path that reaches the same place of the 32-bit view through Wow6432Node.
struct Place {
    const char* kind;
    std::wstring path64;
    std::wstring path32;
    // Plants the hijacker's item and a canary beside it at the path.
    std::function<void(const std::wstring& path)> plant;
    // The hijacker's item is still there, as planted.
    std::function<bool(const std::wstring& path)> itemThere;
    // What lies beside the item at the path (or its absence), which the cleaner must leave as it was.
    std::function<std::wstring(const std::wstring& path)> canary;
    std::function<void(const std::wstring& path)> cleanUp;
    std::function<void(ReportSink&, Backups&)> clean;
    // The lines of the item in one view; "" when it writes none of its own.
    std::function<std::wstring(bool in32)> line;
    // What is saved for the item at the path.
    std::function<std::vector<std::wstring>(const std::wstring& path)> saved;
    std::wstring reportEnd;  // what the cleaner writes at its end, whatever it found
};

Place StartupPlace(const std::wstring& key, const std::wstring& name) {
    const std::wstring other = name + L"-other.exe";
    return Place{
        "start-up value",
        kVersion + L"\\" + key,
        kVersion32 + L"\\" + key,
        [name, other](const std::wstring& path) {
            PlantText(kMachine, path, name, L"C:\\windows\\syswow64\\" + name);
            PlantText(kMachine, path, other, L"C:\\windows\\syswow64\\" + name);  // named otherwise: stays
        },
        [name](const std::wstring& path) { return testing::ReadValue(kMachine, path, name).exists; },
        [other](const std::wstring& path) { return TextOf(kMachine, path, other); },
        [name, other](const std::wstring& path) {
            DeleteValueAt(kMachine, path, name);
            DeleteValueAt(kMachine, path, other);
        },
        [name](ReportSink&, Backups& backups) { EXPECT_TRUE(RemoveStartupValues(name, backups).empty()); },
        [](bool) { return std::wstring(); },
        [name](const std::wstring& path) {
            return std::vector<std::wstring>{L"value HKEY_LOCAL_MACHINE\\" + path + L"\\" + name};
        },
        L"",
    };
}

Place UninstallPlace(std::size_t index) {
    const HijackerKey key = kHijackerKeys[index];
    const std::wstring sibling = testing::UniqueName(L"uninstall-sibling");
    return Place{
        "Uninstall key",
        kVersion + L"\\Uninstall",
        kVersion32 + L"\\Uninstall",
        [key, sibling](const std::wstring& path) {
            testing::CreateKeyAt(kMachine, path + L"\\" + key.subkey + L"\\below");
            PlantText(kMachine, path + L"\\" + key.subkey, L"DisplayName", L"Planted hijacker key");
            testing::CreateKeyAt(kMachine, path + L"\\" + sibling);
        },
        [key](const std::wstring& path) { return testing::KeyIsThere(kMachine, path + L"\\" + key.subkey); },
        [sibling](const std::wstring& path) {
            return std::wstring(testing::KeyIsThere(kMachine, path + L"\\" + sibling) ? L"sibling" : L"no sibling");
        },
        [key, sibling](const std::wstring& path) {
            testing::UnlockAndDelete(kMachine, path + L"\\" + key.subkey);
            testing::UnlockAndDelete(kMachine, path + L"\\" + sibling);
        },
        [key](ReportSink& report, Backups& backups) { RemoveHijackerKey(kMachine, key, report, backups); },
        [key](bool in32) { return L"Removed " + std::wstring(key.what) + (in32 ? L" (32-bit)" : L"") + L"\r\n"; },
        [key](const std::wstring& path) {
            return std::vector<std::wstring>{L"key HKEY_LOCAL_MACHINE\\" + path + L"\\" + key.subkey};
        },
        L"",
    };
}

// The four machine values below a Main key of the test's own; each view's key
// exists only where the row plants it, and an "Other" value beside them stays.
Place BrowserPlace(const std::wstring& mainKey) {
    const std::vector<std::wstring> names = {L"Start Page", L"Search Page", L"Default_Page_URL", L"Default_Search_URL"};
    const std::wstring hijacked = L"http://start.hijack.example/";
    return Place{
        "browser values",
        mainKey,
        L"Software\\Wow6432Node\\" + mainKey.substr(std::wstring(L"Software\\").size()),
        [names, hijacked](const std::wstring& path) {
            testing::CreateKeyAt(kMachine, path);
            for (const std::wstring& name : names) PlantText(kMachine, path, name, hijacked);
            PlantText(kMachine, path, L"Other", hijacked);
        },
        [names](const std::wstring& path) {
            if (!testing::KeyIsThere(kMachine, path)) return false;
            for (const std::wstring& name : names)
                if (TextOf(kMachine, path, name) != settings::ResetPageUrl) return true;
            return false;
        },
        [](const std::wstring& path) {
            // A key the row did not plant must not be created.
            return testing::KeyIsThere(kMachine, path) ? TextOf(kMachine, path, L"Other") : L"no key";
        },
        [](const std::wstring& path) { testing::UnlockAndDelete(kMachine, path); },
        [mainKey](ReportSink& report, Backups& backups) {
            testing::NoStatus status;
            ResetBrowserPages(mainKey, report, status, backups);
        },
        [](bool) { return std::wstring(); },
        [names](const std::wstring& path) {
            std::vector<std::wstring> calls;
            for (const std::wstring& name : names) calls.push_back(L"value HKEY_LOCAL_MACHINE\\" + path + L"\\" + name);
            return calls;
        },
        L"Pages Reset... Done!",
    };
}

TEST(RegistryViews, EachPlaceIsCleanedInExactlyTheViewsItWasPlantedIn) {
    NeededKey uninstall32(kVersion32 + L"\\Uninstall");
    NeededKey runServices32(kVersion32 + L"\\RunServices");
    const std::wstring valueName = testing::UniqueName(L"nss32run") + L".exe";
    const std::wstring mainKey = L"Software\\" + testing::UniqueName(L"pages-main");
    std::vector<Place> places = {StartupPlace(L"Run", valueName), StartupPlace(L"RunOnce", valueName),
                                 StartupPlace(L"RunServices", valueName)};
    for (std::size_t index : {2u, 3u, 4u}) places.push_back(UninstallPlace(index));
    places.push_back(BrowserPlace(mainKey));

    for (const Place& place : places) {
        for (Planted planted : {Planted::Only32, Planted::Only64, Planted::Both}) {
            const std::string label = std::string(place.kind) + " " + Narrow(place.path64) + ", " + Label(planted);
            if (In64(planted)) place.plant(place.path64);
            if (In32(planted)) place.plant(place.path32);
            const std::wstring canary64 = place.canary(place.path64), canary32 = place.canary(place.path32);
            RecordedReport report;
            testing::RecordingBackups backups;

            place.clean(report, backups);

            std::wstring lines;
            std::vector<std::wstring> calls;
            // The 64-bit view first, then the 32-bit one.
            for (bool in32 : {false, true}) {
                if (!(in32 ? In32(planted) : In64(planted))) continue;
                lines += place.line(in32);
                for (std::wstring& call : place.saved(in32 ? place.path32 : place.path64)) calls.push_back(call);
            }
            EXPECT_EQ(report.text, lines + place.reportEnd) << label;
            EXPECT_EQ(backups.calls, calls) << label;
            EXPECT_FALSE(place.itemThere(place.path64)) << label << ": left in the 64-bit view";
            EXPECT_FALSE(place.itemThere(place.path32)) << label << ": left in the 32-bit view";
            EXPECT_EQ(place.canary(place.path64), canary64) << label << ": beside it in the 64-bit view";
            EXPECT_EQ(place.canary(place.path32), canary32) << label << ": beside it in the 32-bit view";
            place.cleanUp(place.path64);
            place.cleanUp(place.path32);
        }
    }
}

TEST(RegistryViews, AFailureInThe32BitViewIsReportedAsItsOwn) {
    NeededKey uninstall32(kVersion32 + L"\\Uninstall");
    const HijackerKey se = kHijackerKeys[3];
    const std::wstring key64 = kVersion + L"\\Uninstall\\SE";
    const std::wstring key32 = kVersion32 + L"\\Uninstall\\SE";
    testing::CreateKeyAt(kMachine, key64);
    testing::CreateKeyAt(kMachine, key32);
    // An empty access list: the deletion of the 32-bit key fails.
    ASSERT_TRUE(testing::SetDaclText(kMachine, key32, L"D:P"));
    RecordedReport report;
    testing::RecordingBackups failing(false);

    RemoveHijackerKey(kMachine, se, report, failing);

    EXPECT_EQ(report.text, L"Removed Uninstall Key (SE)\r\n"
                           L"Backup failed : HKEY_LOCAL_MACHINE\\" + key64 + L"\r\n"
                           L"Error Removing Uninstall Key (SE) (32-bit)\r\n"
                           L"Backup failed : HKEY_LOCAL_MACHINE\\" + key32 + L"\r\n");
    EXPECT_FALSE(testing::KeyIsThere(kMachine, key64));
    EXPECT_TRUE(testing::KeyIsThere(kMachine, key32));
    testing::UnlockAndDelete(kMachine, key32);
}

TEST(RegistryViews, A32BitPageThatIsNotResetGetsItsOwnLine) {
    // Both views hold the hijacker's pages; only the 32-bit key is read-only.
    const std::wstring name = testing::UniqueName(L"pages-locked");
    const std::wstring mainKey = L"Software\\" + name;
    const std::wstring main32 = L"Software\\Wow6432Node\\" + name;
    const std::vector<std::wstring> names = {L"Start Page", L"Search Page", L"Default_Page_URL", L"Default_Search_URL"};
    for (const std::wstring& path : {mainKey, main32}) {
        testing::CreateKeyAt(kMachine, path);
        for (const std::wstring& value : names) PlantText(kMachine, path, value, L"http://start.hijack.example/");
    }
    ASSERT_TRUE(testing::SetDaclText(kMachine, main32, L"D:P(A;;KR;;;WD)"));
    RecordedReport report;
    testing::NoStatus status;
    testing::RecordingBackups backups;

    ResetBrowserPages(mainKey, report, status, backups);

    std::wstring lines;
    for (const std::wstring& value : names) lines += L"Error Resetting HKLM " + value + L" (32-bit)\r\n";
    EXPECT_EQ(report.text, lines + L"Pages Reset... Done!");
    for (const std::wstring& value : names) {
        EXPECT_EQ(TextOf(kMachine, mainKey, value), settings::ResetPageUrl) << Narrow(value);
        EXPECT_EQ(TextOf(kMachine, main32, value), L"http://start.hijack.example/") << Narrow(value);
    }
    testing::UnlockAndDelete(kMachine, mainKey);
    testing::UnlockAndDelete(kMachine, main32);
}

TEST(RegistryViews, ABackedUp32BitKeyIsRestoredIntoThe32BitView) {
    NeededKey uninstall32(kVersion32 + L"\\Uninstall");
    const std::wstring key64 = kVersion + L"\\Uninstall\\HSA";
    const std::wstring key32 = kVersion32 + L"\\Uninstall\\HSA";
    testing::CreateKeyAt(kMachine, key32 + L"\\below");
    PlantText(kMachine, key32, L"DisplayName", L"Planted hijacker key");
    testing::ScratchFolder scratch(L"views-backup");
    BackupSession session(scratch / L"Kestrine\\Backups");
    session.BeginPass();
    RecordedReport report;

    RemoveHijackerKey(kMachine, kHijackerKeys[2], report, session);
    ASSERT_EQ(report.text, L"Removed Uninstall Key (HSA) (32-bit)\r\n");
    ASSERT_FALSE(testing::KeyIsThere(kMachine, key32));

    const RestoreRequest request{session.Folder(), scratch / L"Kestrine",
                                 FileRestoreFolders{platform::WindowsFolder(), platform::SystemFolder(), L""}};
    EXPECT_EQ(RestoreBackupFolder(request), (std::vector<std::wstring>{L"Restored 1 of 1 items\r\n",
                                                                         L"Restored : HKEY_LOCAL_MACHINE\\" + key32 +
                                                                             L"\r\n"}));
    EXPECT_EQ(TextOf(kMachine, key32, L"DisplayName"), L"Planted hijacker key");
    EXPECT_TRUE(testing::KeyIsThere(kMachine, key32 + L"\\below"));
    EXPECT_FALSE(testing::KeyIsThere(kMachine, key64)) << "put back in the 64-bit view instead";
    testing::UnlockAndDelete(kMachine, key32);
}

}  // namespace
}  // namespace kestrine
