// What a restore accepts from a backup folder before it writes anything: the
// places it may write, what a saved .reg file may name, and whose folder it is.
#include <gtest/gtest.h>

#include <string>

#include "backup/folder_rights.h"
#include "backup/reg_file_check.h"
#include "backup/restore_places.h"

namespace kestrine {
namespace {

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(RestorePlaces, FilesOnlyWhereThePassRemovesThem) {
    const FileRestoreFolders folders{L"C:\\windows", L"C:\\windows\\system32", L"C:\\windows\\syswow64"};
    struct Case {
        std::wstring place;
        bool allowed;
    };
    const Case cases[] = {
        {L"C:\\windows\\x.dll", true},
        {L"C:\\WINDOWS\\SYSTEM32\\y.dll", true},
        {L"C:\\windows\\syswow64\\z.dll", true},
        {L"C:\\windows\\secure.html", true},
        {L"C:\\windows\\hosts", true},
        {L"C:\\WINDOWS\\system32\\drivers\\etc\\HOSTS", true},
        {L"C:\\windows\\x.exe:stream", true},
        {L"C:\\users\\me\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\a.bat", false},
        {L"C:\\windows\\..\\users\\me\\a.bat", false},
        {L"C:\\windows\\system32\\..\\..\\a.bat", false},
        {L"C:\\windows\\.\\x.dll", false},
        {L"C:\\windows\\system32\\sub\\x.dll", false},
        {L"C:\\windows\\system32\\drivers\\etc\\services", false},
        {L"C:/windows/x.dll", false},
        {L"C:\\windows\\", false},
        {L"C:\\windows", false},
        {L"C:\\windowsold\\x.dll", false},
        {L"\\\\?\\C:\\windows\\x.dll", false},
        {L"D:\\windows\\x.dll", false},
        {L"x.dll", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsFileRestorePlace(c.place, folders), c.allowed) << Narrow(c.place);
}

TEST(RestorePlaces, NoThirtyTwoBitSystemFolderOnAMachineWithout) {
    const FileRestoreFolders folders{L"C:\\windows", L"C:\\windows\\system32", L""};
    EXPECT_FALSE(IsFileRestorePlace(L"C:\\windows\\syswow64\\z.dll", folders));
    EXPECT_FALSE(IsFileRestorePlace(L"\\z.dll", folders));
}

TEST(RestorePlaces, KeysAndValuesOnlyOfTheKindsThePassCleans) {
    struct Case {
        BackupKind kind;
        std::wstring place;
        bool allowed;
    };
    const std::wstring hklm = L"HKEY_LOCAL_MACHINE\\";
    const std::wstring hkcu = L"HKEY_CURRENT_USER\\";
    const std::wstring version = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\";
    const Case cases[] = {
        {BackupKind::Key, hklm + L"SYSTEM\\CurrentControlSet\\Services\\__NS_Service_3", true},
        {BackupKind::Key, hklm + L"SYSTEM\\ControlSet002\\Services\\odd", true},
        {BackupKind::Key, hklm + L"SYSTEM\\ControlSet001\\Enum\\Root\\LEGACY_ABC", true},
        {BackupKind::Key, L"hkey_local_machine\\system\\currentcontrolset\\enum\\root\\x", true},
        {BackupKind::Key, hklm + L"SYSTEM\\CurrentControlSet\\Enum\\Root\\x\\0000", true},
        {BackupKind::Key, hklm + L"SYSTEM\\ControlSet002\\Enum\\Root\\x\\0000\\Control", true},
        {BackupKind::Key, hklm + L"SYSTEM\\ControlSet001\\Enum\\Root\\x\\0001", false},
        {BackupKind::Key, hklm + L"SYSTEM\\ControlSet001\\Enum\\Root\\x\\0000\\Properties", false},
        {BackupKind::Key, hklm + L"SYSTEM\\ControlSet001\\Enum\\Root\\x\\0000\\Control\\y", false},
        {BackupKind::Key, hklm + L"SYSTEM\\ControlSet001\\Enum\\Root\\x\\\\0000", false},
        {BackupKind::Key, hklm + L"SYSTEM\\ControlSet001\\Enum\\PCI\\x\\0000", false},
        {BackupKind::Key, hklm + L"SYSTEM\\ControlSet003\\Services\\odd", false},
        {BackupKind::Key, hklm + L"SYSTEM\\CurrentControlSet\\Services", false},
        {BackupKind::Key, hklm + L"SYSTEM\\CurrentControlSet\\Services\\", false},
        {BackupKind::Key, hklm + L"SYSTEM\\CurrentControlSet\\Services\\odd\\Parameters", false},
        {BackupKind::Key, hkcu + L"SYSTEM\\CurrentControlSet\\Services\\odd", false},
        {BackupKind::Key, hklm + version + L"Uninstall\\HSA", true},
        {BackupKind::Key, hklm + L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\SW", true},
        {BackupKind::Key, hklm + version + L"Uninstall\\SomeProgram", false},
        {BackupKind::Key, hkcu + version + L"Uninstall\\HSA", false},
        {BackupKind::Key, hklm + L"SOFTWARE\\Classes\\CLSID\\{1}", true},
        {BackupKind::Key, hklm + L"SOFTWARE\\Wow6432Node\\Classes\\CLSID\\{1}", true},
        {BackupKind::Key, hkcu + L"Software\\Classes\\CLSID\\{1}", true},
        {BackupKind::Key, hklm + version + L"Explorer\\Browser Helper Objects\\{1}", true},
        {BackupKind::Key, hklm + L"SOFTWARE\\Classes\\CLSID", false},
        {BackupKind::Key, hklm + version + L"Run", false},
        {BackupKind::Value, hkcu + version + L"Run\\evil", true},
        {BackupKind::Value, hkcu + version + L"RunOnce\\evil", true},
        {BackupKind::Value, hklm + version + L"RunServices\\evil", true},
        {BackupKind::Value, hklm + L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run\\evil", true},
        {BackupKind::Value, hkcu + version + L"Run\\a\\b", true},
        {BackupKind::Value, hkcu + version + L"RunServices\\evil", false},
        {BackupKind::Value, hkcu + version + L"Run", false},
        {BackupKind::Value, hkcu + version + L"Explorer\\Shell Folders\\Startup", false},
        {BackupKind::Value, hkcu + L"Software\\Microsoft\\Internet Explorer\\Main\\Start Page", true},
        {BackupKind::Value, hkcu + L"Software\\Microsoft\\Internet Explorer\\Main\\Default_Page_URL", false},
        {BackupKind::Value, hklm + L"SOFTWARE\\Microsoft\\Internet Explorer\\Main\\Default_Page_URL", true},
        {BackupKind::Value, hklm + L"SOFTWARE\\Wow6432Node\\Microsoft\\Internet Explorer\\Main\\Start Page", true},
        {BackupKind::Value, hklm + L"SOFTWARE\\Microsoft\\Internet Explorer\\Main\\Window Title", false},
        {BackupKind::Value, hklm + version + L"Explorer\\ShellExecuteHooks\\{1}", true},
        {BackupKind::Value, hklm + version + L"Shell Extensions\\Approved\\{1}", true},
        {BackupKind::Value, hkcu + version + L"ShellServiceObjectDelayLoad\\x", true},
        {BackupKind::Value, hklm + L"SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar\\{1}", true},
        {BackupKind::Value, hklm + L"SYSTEM\\CurrentControlSet\\Services\\odd", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsRegistryRestorePlace(c.kind, c.place), c.allowed)
            << (c.kind == BackupKind::Key ? "key " : "value ") << Narrow(c.place);
    EXPECT_FALSE(IsRegistryRestorePlace(BackupKind::File, hklm + L"SYSTEM\\CurrentControlSet\\Services\\odd"));
}

TEST(RegFileCheck, ImportedOnlyWhenEverySectionStaysAtItsPlace) {
    const std::wstring head = L"Windows Registry Editor Version 5.00\r\n\r\n";
    const std::wstring key = L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\odd";
    const std::wstring run = L"HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    struct Case {
        const char* what;
        BackupKind kind;
        std::wstring place;
        std::wstring text;
        bool ok;
    };
    const Case cases[] = {
        {"the key and keys below it", BackupKind::Key, key,
         head + L"[" + key + L"]\r\n\"a\"=\"1\"\r\n\r\n[" + key + L"\\Enum]\r\n@=dword:00000001\r\n\r\n", true},
        {"the key in other letters", BackupKind::Key, key, head + L"[hkey_local_machine\\system\\currentcontrolset\\services\\ODD]\r\n",
         true},
        {"a key whose name holds a bracket", BackupKind::Key, key, head + L"[" + key + L"\\a]]\r\n", true},
        {"a long hex value over several lines", BackupKind::Key, key,
         head + L"[" + key + L"]\r\n\"b\"=hex:01,\\\r\n  02,\\\r\n  03\r\n", true},
        {"a header where a byte list would go on", BackupKind::Key, key,
         head + L"[" + key + L"]\r\n\"b\"=hex:01,\\\r\n[" + run + L"]\r\n", false},
        {"a section elsewhere", BackupKind::Key, key, head + L"[" + key + L"]\r\n[" + run + L"]\r\n\"x\"=\"y\"\r\n", false},
        {"a sibling that shares the beginning of the name", BackupKind::Key, key, head + L"[" + key + L"2]\r\n", false},
        {"the parent", BackupKind::Key, key, head + L"[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services]\r\n", false},
        {"a section that deletes", BackupKind::Key, key, head + L"[-" + key + L"]\r\n", false},
        {"a header after blanks", BackupKind::Key, key, head + L"[" + key + L"]\r\n  [" + run + L"]\r\n", false},
        {"a header after a lone CR", BackupKind::Key, key, head + L"[" + key + L"]\r[" + run + L"]\r\n", false},
        {"a name that injected a section", BackupKind::Key, key,
         head + L"[" + key + L"\\a]\r\n[" + run + L"]\r\n\"injected\"=\"1\"\r\n", false},
        {"a value before any section", BackupKind::Key, key, head + L"\"x\"=\"1\"\r\n[" + key + L"]\r\n", false},
        {"no section", BackupKind::Key, key, head, false},
        {"an older format", BackupKind::Key, key, L"REGEDIT4\r\n\r\n[" + key + L"]\r\n", false},
        {"the one value", BackupKind::Value, run + L"\\evil", head + L"[" + run + L"]\r\n\"evil\"=\"c:\\\\x.exe\"\r\n\r\n", true},
        {"a value whose name needs escapes", BackupKind::Value, run + L"\\a\"b\\c",
         head + L"[" + run + L"]\r\n\"a\\\"b\\\\c\"=\"1\"\r\n", true},
        {"the default value", BackupKind::Value, run + L"\\", head + L"[" + run + L"]\r\n@=\"1\"\r\n", true},
        {"a second value beside it", BackupKind::Value, run + L"\\evil",
         head + L"[" + run + L"]\r\n\"evil\"=\"1\"\r\n\"other\"=\"2\"\r\n", false},
        {"another value than its place", BackupKind::Value, run + L"\\evil", head + L"[" + run + L"]\r\n\"other\"=\"1\"\r\n",
         false},
        {"a second section", BackupKind::Value, run + L"\\evil",
         head + L"[" + run + L"]\r\n\"evil\"=\"1\"\r\n[" + run + L"]\r\n", false},
        {"the value under another key", BackupKind::Value, run + L"\\evil", head + L"[" + key + L"]\r\n\"evil\"=\"1\"\r\n",
         false},
    };
    for (const Case& c : cases) EXPECT_EQ(RegFileStaysInPlace(c.text, c.kind, c.place), c.ok) << c.what;
}

TEST(FolderRights, OnlyTheProgramsOwnFolderIsRestoredFrom) {
    const std::wstring user = L"S-1-5-21-1-2-3-1000";
    const std::wstring other = L"S-1-5-21-1-2-3-1001";
    const std::wstring system = L"S-1-5-18", admins = L"S-1-5-32-544", everyone = L"S-1-1-0", users = L"S-1-5-32-545";
    constexpr std::uint32_t kFull = 0x1f01ff, kRead = 0x1200a9;
    struct Case {
        const char* what;
        FolderAccess access;
        bool ours;
    };
    const Case cases[] = {
        {"protected list as set", {admins, false, {{true, kFull, system}, {true, kFull, admins}}}, true},
        {"as Wine reads it back", {user, false, {{true, kFull, system}, {true, kFull, user}, {true, kRead, everyone}}}, true},
        {"owned by SYSTEM", {system, false, {{true, kFull, system}}}, true},
        {"everyone may write, as Wine reads it",
         {user, false, {{true, kFull, system}, {true, kFull, user}, {true, 0x1301ff, everyone}}}, false},
        {"users may add files", {admins, false, {{true, kFull, admins}, {true, kRead | 0x2, users}}}, false},
        {"users may add folders", {admins, false, {{true, kFull, admins}, {true, kRead | 0x4, users}}}, false},
        {"users may delete what is in it", {admins, false, {{true, kFull, admins}, {true, kRead | 0x40, users}}}, false},
        {"users may delete it", {admins, false, {{true, kRead | 0x10000, users}}}, false},
        {"users may change the list", {admins, false, {{true, kRead | 0x40000, users}}}, false},
        {"users may take it", {admins, false, {{true, kRead | 0x80000, users}}}, false},
        {"generic write", {admins, false, {{true, 0x40000000, users}}}, false},
        {"generic all", {admins, false, {{true, 0x10000000, users}}}, false},
        {"another user may write", {admins, false, {{true, kFull, other}}}, false},
        {"a denied write takes nothing", {admins, false, {{false, kFull, everyone}}}, true},
        {"everyone may read", {admins, false, {{true, kRead, everyone}}}, true},
        {"owned by another user", {other, false, {{true, kFull, system}}}, false},
        {"owned by nobody known", {L"", false, {{true, kFull, system}}}, false},
        {"no list at all", {admins, true, {}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(FolderIsOnlyOurs(c.access, user), c.ours) << c.what;
}

}  // namespace
}  // namespace kestrine
