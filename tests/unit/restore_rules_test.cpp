// What a restore accepts from a backup folder before it writes anything: the
// places it may write, what a saved .reg file may name, and whose folder it is.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "backup/folder_rights.h"
#include "backup/reg_file_check.h"
#include "backup/restore_places.h"

namespace kestrine {
namespace {

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// A place passes when the file sits directly in one of the three folders, whatever the letter
// case, and the hosts file in drivers\etc is the one deeper path accepted here. Its neighbour
// "services" in the same folder is refused, so the exception is for a file, not for the folder.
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
    // EXPECT_EQ lets the loop go on after a mismatch, so one run names every path with the wrong
    // verdict.
    for (const Case& c : cases) EXPECT_EQ(IsFileRestorePlace(c.place, folders), c.allowed) << Narrow(c.place);
}

TEST(RestorePlaces, NoThirtyTwoBitSystemFolderOnAMachineWithout) {
    const FileRestoreFolders folders{L"C:\\windows", L"C:\\windows\\system32", L""};
    // The syswow64 folder lies inside C:\windows, but z.dll is one level too deep to count as a
    // file directly in C:\windows. It needs the third folder to let it in, and this machine gives
    // none.
    EXPECT_FALSE(IsFileRestorePlace(L"C:\\windows\\syswow64\\z.dll", folders));
    // A name with just a backslash before it belongs to no folder, so the missing third folder
    // must not act as a prefix that matches it.
    EXPECT_FALSE(IsFileRestorePlace(L"\\z.dll", folders));
}

// The kind decides how a place is read. A key's place is the key's path, and it must end at the
// right depth: Services\odd passes, while Services and Services\odd\Parameters do not. A value's
// place is a key path, a backslash and the value's name. Value names may hold backslashes, so
// Run\a\b passes as the value "a\b" under Run.
TEST(RestorePlaces, KeysAndValuesOnlyOfTheKindsThePassCleans) {
    struct Case {
        BackupKind kind;
        std::wstring place;
        bool allowed;
    };
    const std::wstring hklm = L"HKEY_LOCAL_MACHINE\\";
    const std::wstring hkcu = L"HKEY_CURRENT_USER\\";
    const std::wstring version = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\";
    // The root matters as much as the rest of the path: RunServices, Uninstall\HSA and
    // Default_Page_URL pass under HKEY_LOCAL_MACHINE and are refused under HKEY_CURRENT_USER.
    // Under Enum\Root the accepted depth ends at x, x\0000 or x\0000\Control, so 0001, Properties
    // and anything below Control fail, and so does a doubled backslash before 0000.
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
    // This place passes as a key, so the refusal here comes from the kind alone: a file backup
    // must not reach the registry by naming a key.
    EXPECT_FALSE(IsRegistryRestorePlace(BackupKind::File, hklm + L"SYSTEM\\CurrentControlSet\\Services\\odd"));
}

// Taking int lets callers write plain numbers in braces; a list of std::uint8_t variables would
// need casts at the call. Each number keeps its low eight bits.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> bytes) {
    std::vector<std::uint8_t> out;
    for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

// Writes each character as two bytes, low byte first, as the registry stores text: "1" becomes 31
// 00, then 00 00 when withNul is set. Pass false for data stored without an end mark. Characters
// above 0xFFFF are not split into surrogate pairs, so keep test text within 16-bit units.
std::vector<std::uint8_t> Utf16Bytes(const std::wstring& text, bool withNul = true) {
    std::vector<std::uint8_t> out;
    for (wchar_t c : text) {
        out.push_back(static_cast<std::uint8_t>(c & 0xFF));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    if (withNul) out.insert(out.end(), {0, 0});
    return out;
}

// Order counts, and names and paths are compared with their letter case, because a round trip must
// change nothing. Sizes are compared before any element, which keeps the indexes into b in range.
bool SameRecords(const std::vector<RegKeyRecord>& a, const std::vector<RegKeyRecord>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].path != b[i].path || a[i].values.size() != b[i].values.size()) return false;
        for (std::size_t j = 0; j < a[i].values.size(); ++j)
            if (a[i].values[j].name != b[i].values[j].name || a[i].values[j].type != b[i].values[j].type ||
                a[i].values[j].bytes != b[i].values[j].bytes)
                return false;
    }
    return true;
}

// The format line and the empty line after it. Rows that test something later in the file start
// with this, so that their refusal does not come from a bad header.
const std::wstring kHead = L"Windows Registry Editor Version 5.00\r\n\r\n";
// Has no backslash at the end, so tests can append "\\Enum" for a key below it or "2" for a
// sibling whose name begins the same way.
const std::wstring kServiceKey = L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\odd";
const std::wstring kRunKey = L"HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

TEST(SavedRegFile, WhatTheWriterWritesReadsBackAndWritesOutByteForByte) {
    // Long enough that its hex list needs wrapped lines. The cast wraps at 256, so byte 37 is 259
    // - 256 = 3, and the first 256 bytes hold each byte value once, which covers every pair of hex
    // digits.
    std::vector<std::uint8_t> long_(300);
    for (std::size_t i = 0; i < long_.size(); ++i) long_[i] = static_cast<std::uint8_t>(i * 7);
    // The last number before each value's bytes is its registry type. Several rows hold data that
    // does not fit its type's usual form: "odd string" has no end mark and "Short" is a dword of
    // two bytes, yet both must come back with the same type and bytes. The value with tabs, quotes
    // and a bracketed root name shows that such text inside a name or string is not taken for
    // syntax.
    const std::vector<RegKeyRecord> keys = {
        {kServiceKey,
         {{L"", 1, Utf16Bytes(L"default")},
          {L"ImagePath", 2, Utf16Bytes(L"%SystemRoot%\\x.exe")},
          {L"Start", 4, Bytes({2, 0, 0, 0})},
          {L"Blob", 3, long_},
          {L"Empty", 3, {}},
          {L"None", 0, {}},
          {L"Multi", 7, Utf16Bytes(std::wstring(L"a\0b\0", 4))},
          {L"Qword", 11, Bytes({1, 2, 3, 4, 5, 6, 7, 8})},
          {L"a \"quoted\" \\ name\twith a tab", 1, Utf16Bytes(L"\"c:\\a b\\x.exe\" /s\t[HKEY_CURRENT_USER]")},
          {L"odd string", 1, Utf16Bytes(L"no nul", false)},
          {L"Short", 4, Bytes({1, 2})}}},
        {kServiceKey + L"\\Enum", {}},
        {kServiceKey + L"\\Enum\\link", {{L"SymbolicLinkValue", 6, Utf16Bytes(L"\\Registry\\Machine\\X", false)}}},
    };
    const std::wstring text = RegFileText(keys);
    const auto read = ReadSavedRegFile(text);
    // The tests below read through the result, so a refusal has to stop the test here.
    ASSERT_TRUE(read);
    EXPECT_TRUE(SameRecords(*read, keys));
    // Equal records alone would not show that the text is stable, so the records just read are
    // written again and compared with the first text.
    EXPECT_EQ(RegFileText(*read), text);
    EXPECT_TRUE(RegFileStaysInPlace(*read, BackupKind::Key, kServiceKey));
    // Index 2 is the key that holds SymbolicLinkValue; index 0 has ordinary values and must not
    // count as a link.
    EXPECT_TRUE(IsLinkRecord((*read)[2]));
    EXPECT_FALSE(IsLinkRecord((*read)[0]));
    // A key with no values, alone.
    const std::vector<RegKeyRecord> bare = {{kServiceKey, {}}};
    const auto readBare = ReadSavedRegFile(RegFileText(bare));
    ASSERT_TRUE(readBare);
    EXPECT_TRUE(SameRecords(*readBare, bare));
}

TEST(SavedRegFile, AnythingTheWriterDoesNotWriteIsRefused) {
    // Ends after the header's own line break. Each row adds its values and the empty line that
    // closes a section, which makes a missing or extra break visible in the row.
    const std::wstring section = L"[" + kServiceKey + L"]\r\n";
    const std::wstring runHeader = L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n";
    // In the text itself the backslash is doubled, as the format escapes it, so this line is well
    // formed and would set a value if a reader took it under the Run header.
    const std::wstring injected = L"\"evil\"=\"c:\\\\evil.exe\"\r\n";
    // reg.exe reads a line in parts of 4,095 characters: a padded line once hid a header.
    const std::wstring padded = std::wstring(1, L'\0') + std::wstring(4094, L' ') + runHeader;
    struct Case {
        const char* what;
        std::wstring text;
    };
    // Many rows are text that a more tolerant reader would take. Accepting just the writer's own
    // form keeps the records that are checked from differing from what another reader of the same
    // text would import. For example, hex(1):31,00,00,00 is the string "1" with its end mark,
    // which the writer puts in quotes, so the hex spelling is refused although its data is sound.
    // The padded row places 1 + 4094 = 4095 characters before its header.
    const Case cases[] = {
        {"a comment", kHead + section + L"; note\r\n\r\n"},
        {"a comment that goes on", kHead + section + L";\\\r\n" + runHeader + injected + L"\r\n"},
        {"a string line that goes on", kHead + section + L"\"Start Page\"=\"http://x/\" ;\\\r\n" + runHeader + injected + L"\r\n"},
        {"a string line that goes on by itself", kHead + section + L"\"Start Page\"=\"http://x/\\\"\r\n  00\r\n\r\n"},
        {"a line that starts with a NUL", kHead + section + padded + injected + L"\r\n"},
        {"a NUL in a name", kHead + section + std::wstring(L"\"a\0b\"=\"1\"\r\n\r\n", 14)},
        {"a hex list that goes on into a header", kHead + section + L"\"b\"=hex:01,\\\r\n" + runHeader + L"\r\n"},
        {"a hex list that goes on without its comma", kHead + section + L"\"b\"=hex:01\\\r\n  02\r\n\r\n"},
        {"a lone CR", kHead + section + L"\"a\"=\"1\"\r" + runHeader + L"\r\n"},
        {"a lone LF", kHead + section + L"\"a\"=\"1\"\n" + runHeader + L"\r\n"},
        {"no line break at the end", kHead + section + L"\"a\"=\"1\"\r\n"},
        {"a section without its empty line", kHead + section + L"\"a\"=\"1\"\r\n" + runHeader + L"\r\n"},
        {"a header after blanks", kHead + section + L"\r\n  " + runHeader + L"\r\n"},
        {"a value before any section", kHead + injected + L"\r\n" + section + L"\r\n"},
        {"a string written as hex", kHead + section + L"\"a\"=hex(1):31,00,00,00\r\n\r\n"},
        {"capital hex digits", kHead + section + L"\"a\"=hex:AB\r\n\r\n"},
        {"a short dword", kHead + section + L"\"a\"=dword:0001\r\n\r\n"},
        {"a section that deletes", kHead + L"[-" + kServiceKey + L"]\r\n\r\n"},
        {"a value that deletes", kHead + section + L"\"a\"=-\r\n\r\n"},
        {"an escape the writer does not make", kHead + section + L"\"a\\n\"=\"1\"\r\n\r\n"},
        {"a long line where the writer wraps", kHead + section + L"\"b\"=hex:" + [] {
             // Forty bytes of two digits and 39 commas make 40 * 2 + 39 = 119 characters on one
             // line. The digits are well formed, so the missing wrap is what this row is about.
             std::wstring list;
             for (int i = 0; i < 40; ++i) list += i == 0 ? L"00" : L",00";
             return list;
         }() + L"\r\n\r\n"},
        {"an older format", L"REGEDIT4\r\n\r\n" + section + L"\r\n"},
        {"no header", section + L"\r\n"},
        {"nothing", L""},
    };
    // A refusal is an empty result for the whole text; the sections read before the bad line are
    // not handed back.
    for (const Case& c : cases) EXPECT_FALSE(ReadSavedRegFile(c.text)) << c.what;
}

// For a key, the place itself must be among the sections and the others must lie below it. For a
// value, there must be one section, the value's key, holding just that value. Records that break
// this are refused as a whole.
TEST(SavedRegFile, WrittenOnlyWhenEverySectionStaysAtItsPlace) {
    const std::wstring key = kServiceKey;
    const std::wstring run = kRunKey;
    const RegValueRecord one{L"a", 1, Utf16Bytes(L"1")};
    // The data is the link's target, stored without an end mark. Writing to a key below a registry
    // link reaches the target instead, so a section at \l\x would land under
    // HKEY_LOCAL_MACHINE\Software although its path seems to stay in place. That is why a key
    // below a link is refused and a key beside it is not.
    const RegValueRecord link{L"SymbolicLinkValue", 6, Utf16Bytes(L"\\Registry\\Machine\\Software", false)};
    struct Case {
        const char* what;
        BackupKind kind;
        std::wstring place;
        std::vector<RegKeyRecord> keys;
        bool ok;
    };
    const Case cases[] = {
        {"the key and keys below it", BackupKind::Key, key, {{key, {one}}, {key + L"\\Enum", {one}}}, true},
        {"the key in other letters", BackupKind::Key, key,
         {{L"HKEY_LOCAL_MACHINE\\system\\currentcontrolset\\services\\ODD", {}}}, true},
        {"a key whose name holds a bracket", BackupKind::Key, key, {{key, {}}, {key + L"\\a]", {}}}, true},
        {"a link and a key beside it", BackupKind::Key, key, {{key, {}}, {key + L"\\l", {link}}, {key + L"\\m", {}}}, true},
        {"a key below a link", BackupKind::Key, key, {{key, {}}, {key + L"\\l", {link}}, {key + L"\\l\\x", {one}}}, false},
        {"the place as a link with a key below", BackupKind::Key, key, {{key, {link}}, {key + L"\\x", {one}}}, false},
        {"a section elsewhere", BackupKind::Key, key, {{key, {}}, {run, {one}}}, false},
        {"only keys below the place", BackupKind::Key, key, {{key + L"\\Enum", {}}}, false},
        {"a sibling that shares the beginning of the name", BackupKind::Key, key, {{key + L"2", {}}}, false},
        {"the parent", BackupKind::Key, key, {{L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services", {}}}, false},
        {"no section", BackupKind::Key, key, {}, false},
        {"the one value", BackupKind::Value, run + L"\\evil", {{run, {{L"evil", 1, Utf16Bytes(L"c:\\x.exe")}}}}, true},
        {"a value whose name needs escapes", BackupKind::Value, run + L"\\a\"b\\c", {{run, {{L"a\"b\\c", 1, {}}}}}, true},
        {"the default value", BackupKind::Value, run + L"\\", {{run, {{L"", 1, Utf16Bytes(L"1")}}}}, true},
        {"a second value beside it", BackupKind::Value, run + L"\\a", {{run, {one, {L"other", 1, {}}}}}, false},
        {"another value than its place", BackupKind::Value, run + L"\\evil", {{run, {one}}}, false},
        {"a second section", BackupKind::Value, run + L"\\a", {{run, {one}}, {run, {}}}, false},
        {"the value under another key", BackupKind::Value, run + L"\\a", {{key, {one}}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RegFileStaysInPlace(c.keys, c.kind, c.place), c.ok) << c.what;
        // What the writer wrote of them reads back to the same verdict.
        const auto read = ReadSavedRegFile(RegFileText(c.keys));
        // Refused rows must be readable too, even the one with no section: reading judges the form
        // of the text, and the place is judged afterwards. A failure here ends the whole test, so
        // later rows are not tried.
        ASSERT_TRUE(read) << c.what;
        EXPECT_EQ(RegFileStaysInPlace(*read, c.kind, c.place), c.ok) << c.what;
    }
}

// Two things must hold: the owner is SYSTEM, the administrators or the given user, and no allowing
// entry gives anyone else a right to change the folder, its contents or its access list. Reading
// by others is fine.
TEST(FolderRights, OnlyTheProgramsOwnFolderIsRestoredFrom) {
    const std::wstring user = L"S-1-5-21-1-2-3-1000";
    // Differs from user just in its last number, so the whole identifier has to be compared, not
    // the part shared by accounts of one machine.
    const std::wstring other = L"S-1-5-21-1-2-3-1001";
    const std::wstring system = L"S-1-5-18", admins = L"S-1-5-32-544", everyone = L"S-1-1-0", users = L"S-1-5-32-545";
    // kRead has none of the bits that the rows add to it, such as 0x2, 0x4, 0x40 or 0x10000. Each
    // of those rows therefore fails through its one added right.
    constexpr std::uint32_t kFull = 0x1f01ff, kRead = 0x1200a9;
    struct Case {
        const char* what;
        FolderAccess access;
        bool ours;
    };
    // In each entry the first field tells allow from deny, so a denied kFull for everyone grants
    // nothing and the folder still passes. The last row is different from a list with no entries:
    // on Windows a folder without an access list is open to everyone, so it must be refused.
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
