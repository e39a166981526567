// A pass's backups against real files and keys: what the folder holds, that
// its manifest agrees, that reg.exe import and the file restore give back
// exactly what was planted, and the outcomes when no backup can be made.
#include "backup/backup_session.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backup/backup_restore.h"
#include "backup/key_export.h"
#include "platform/file_hash_pool.h"
#include "platform/file_stamps.h"
#include "backup/own_folders.h"
#include "core/report_renderer.h"
#include "platform/access_lists.h"
#include "platform/held_folder.h"
#include "platform/files.h"
#include "platform/folder_listing.h"
#include "platform/folders.h"
#include "platform/hashing.h"
#include "backup/restore_places.h"
#include "registry_test_keys.h"
#include "reflist/digest_text.h"
#include "test_support.h"

namespace kestrine {
namespace {

using platform::RegistryRoot;
using testing::ScratchFolder;
using testing::TestKey;

// One registry value as raw data. The bytes sit in a std::string with its own length, so they may
// hold NULs or be empty, and an empty name stands for the key's default value.
struct PlantedValue {
    std::wstring name;
    DWORD type;
    std::string bytes;
};

// Gives the bytes of a string as the registry stores it, terminating NUL included: size() + 1
// units are taken, which c_str() guarantees are there. L"v" becomes the four bytes 76 00 00 00,
// and an empty string becomes two zero bytes, not none.
std::string Utf16(const std::wstring& text) {
    return std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(wchar_t));
}

// Every type the registry knows, and the data the quoted form cannot carry.
// Not here: a REG_SZ without its terminating NUL, which Wine's reg.exe gives
// back with one added, whatever form the .reg file writes it in.
const std::vector<PlantedValue>& EveryType() {
    // Data with embedded NULs is built with an explicit length, since a plain literal would end at
    // the first one. For the multi value, a, NUL, b, c, NUL make 5 units and Utf16 adds the
    // closing NUL, so 12 bytes are stored. The dword bytes are little-endian, 2a 00 00 80 being
    // 0x8000002A, which sets the top bit.
    static const std::vector<PlantedValue> values = {
        {L"", REG_SZ, Utf16(L"the default")},
        {L"plain", REG_SZ, Utf16(L"C:\\Program Files\\x \"quoted\"")},
        {L"name \"with\" \\ marks", REG_SZ, Utf16(L"v")},
        {L"line break", REG_SZ, Utf16(L"one\r\ntwo")},
        {L"empty string", REG_SZ, Utf16(L"")},
        {L"expand", REG_EXPAND_SZ, Utf16(L"%SystemRoot%\\x")},
        {L"multi", REG_MULTI_SZ, Utf16(std::wstring(L"a\0bc\0", 5))},
        {L"dword", REG_DWORD, std::string("\x2a\x00\x00\x80", 4)},
        {L"short dword", REG_DWORD, std::string("\x01\x02", 2)},
        {L"big endian", REG_DWORD_BIG_ENDIAN, std::string("\x00\x00\x00\x07", 4)},
        {L"qword", REG_QWORD, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
        {L"binary", REG_BINARY, std::string(300, '\xab')},
        {L"empty binary", REG_BINARY, std::string()},
        {L"none", REG_NONE, std::string("\x00\xff", 2)},
    };
    return values;
}

// Plants from the same table that ExpectEveryType reads, so a value added to the table is both
// planted and checked. The size passed is in bytes, not characters, and is 0 for the empty binary
// value.
void PlantEveryType(RegistryRoot root, const std::wstring& path) {
    for (const PlantedValue& v : EveryType())
        testing::PlantValue(root, path, v.name, v.type, v.bytes.data(), static_cast<DWORD>(v.bytes.size()));
}

// Compares type and raw bytes exactly, so a REG_EXPAND_SZ that comes back as REG_SZ fails even if
// its text is the same. EXPECT is used throughout, so one bad value does not hide the results of
// those after it.
void ExpectEveryType(RegistryRoot root, const std::wstring& path) {
    for (const PlantedValue& v : EveryType()) {
        const testing::StoredValue stored = testing::ReadValue(root, path, v.name);
        // Narrowing one character at a time is enough for a label because the names in the table
        // are plain ASCII.
        const std::string label(v.name.begin(), v.name.end());
        EXPECT_TRUE(stored.exists) << label;
        EXPECT_EQ(stored.type, v.type) << label;
        EXPECT_EQ(stored.bytes, v.bytes) << label;
    }
}

// Works out the expected digest with a provider of its own, so nothing the session hashed before
// can affect it. The digest is dereferenced without a test, so hashing is taken to succeed here.
// Widening character by character holds because digest text is ASCII.
std::wstring Md5Text(const std::string& bytes) {
    const platform::Md5Provider md5;
    const std::string text = DigestText(*md5.OfBytes(bytes));
    return std::wstring(text.begin(), text.end());
}

// Text that cannot be decoded gives an empty list instead of stopping the test, so callers must
// assert the size before they index into it.
std::vector<ManifestEntry> ManifestOf(const std::wstring& folder) {
    const auto text = TextOfUtf16File(testing::ReadFileBytes(folder + L"\\backup.txt"));
    return text ? ParseManifest(*text) : std::vector<ManifestEntry>{};
}

// BeginPass by itself touches no disk: the folder waits for the first item saved, and until then
// Folder() is empty.
TEST(BackupSession, APassThatSavesNothingMakesNoFolder) {
    ScratchFolder scratch(L"backups");
    BackupSession session(scratch / L"KS Backups");
    session.BeginPass();
    EXPECT_EQ(session.Folder(), L"");
    EXPECT_FALSE(platform::FolderExists(scratch / L"KS Backups"));
}

// Places of the kinds a pass cleans, each under a name of this run: a file in
// the Windows folder, a service key, a start-up value.
struct CleanedPlaces {
    // The members are initialised in the order they are declared and before the constructor body
    // runs, so key already has its name when CreateKeyAt uses it.
    std::wstring file = platform::WindowsFolder() + L"\\" + testing::UniqueName(L"hijacker.dll");
    std::wstring key = L"SYSTEM\\CurrentControlSet\\Services\\" + testing::UniqueName(L"backupkey");
    std::wstring runKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    std::wstring valueName = testing::UniqueName(L"backupvalue");
    // Just the key is made here. The file and the start-up value are left for the test to plant,
    // so the destructor must cope with either being absent.
    CleanedPlaces() { testing::CreateKeyAt(RegistryRoot::LocalMachine, key); }
    // Cleaning up in a destructor matters because a failed ASSERT returns from the test at once.
    // These places are in the real Windows folder and registry, outside the scratch folder, so
    // nothing else here would remove them.
    ~CleanedPlaces() {
        ::DeleteFileW(file.c_str());
        testing::UnlockAndDelete(RegistryRoot::LocalMachine, key);
        HKEY opened = nullptr;
        // The Run key belongs to the user and may hold other values, so it is opened and one value
        // is deleted from it; the key itself stays.
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, runKey.c_str(), 0, KEY_SET_VALUE, &opened) == ERROR_SUCCESS) {
            ::RegDeleteValueW(opened, valueName.c_str());
            ::RegCloseKey(opened);
        }
    }
};

TEST(BackupSession, SavedItemsAgreeWithTheManifestAndRestoreExactlyOnce) {
    ScratchFolder scratch(L"backups");
    CleanedPlaces places;
    const std::wstring file = places.file;
    // The length 18 is given because the literal has a NUL as its third byte: four bytes for MZ,
    // 00 and 01, then 14 for the text. Without it the planted file would be just the two bytes MZ.
    const std::string fileBytes = std::string("MZ\x00\x01 not a program", 18);
    testing::WriteFileBytes(file, fileBytes);
    PlantEveryType(RegistryRoot::LocalMachine, places.key);
    // The key in between, sub, is given no values, so the export must go down through a key with
    // nothing in it to reach the values below.
    const std::wstring deeper = places.key + L"\\sub\\deeper";
    testing::CreateKeyAt(RegistryRoot::LocalMachine, deeper);
    PlantEveryType(RegistryRoot::LocalMachine, deeper);
    // A key with neither values nor subkeys comes back only if the export writes a line for the
    // key itself, so it is planted to test that.
    testing::CreateKeyAt(RegistryRoot::LocalMachine, places.key + L"\\empty sub");
    // The text holds no variable to expand. It is planted as REG_EXPAND_SZ so that the type check
    // after the restore can tell it from an ordinary string.
    const std::string page = Utf16(L"http://hijacked.example/");
    testing::PlantValue(RegistryRoot::CurrentUser, places.runKey, places.valueName, REG_EXPAND_SZ, page.data(),
                        static_cast<DWORD>(page.size()));

    BackupSession session(scratch / L"Kestrine\\Backups");
    session.BeginPass();
    // The order of these three saves fixes the manifest order: entry 0 is the file, 1 the key and
    // 2 the value. The checks and the expected restore lines below depend on it.
    ASSERT_TRUE(session.SaveFile(file));
    ASSERT_TRUE(session.SaveKey(RegistryRoot::LocalMachine, places.key));
    ASSERT_TRUE(session.SaveValue(RegistryRoot::CurrentUser, places.runKey, places.valueName));
    const std::wstring folder = session.Folder();
    // rfind with position 0 can match at the start alone, so a result of 0 means the path begins
    // with this text. Any other path gives npos.
    ASSERT_EQ(folder.rfind(scratch / L"Kestrine\\Backups\\", 0), 0u) << "the folder is under Backups";

    const std::vector<ManifestEntry> manifest = ManifestOf(folder);
    ASSERT_EQ(manifest.size(), 3u);
    EXPECT_EQ(manifest[0].kind, BackupKind::File);
    EXPECT_EQ(manifest[0].place, file);
    EXPECT_EQ(manifest[0].size, fileBytes.size());
    EXPECT_EQ(manifest[0].md5, Md5Text(fileBytes));
    EXPECT_EQ(testing::ReadFileBytes(folder + L"\\" + manifest[0].name), fileBytes);
    EXPECT_EQ(manifest[1].kind, BackupKind::Key);
    // A place in the manifest spells out the root's full name. For a value, the key path and the
    // value name are then joined by one more backslash.
    EXPECT_EQ(manifest[1].place, L"HKEY_LOCAL_MACHINE\\" + places.key);
    EXPECT_EQ(manifest[2].kind, BackupKind::Value);
    EXPECT_EQ(manifest[2].place, L"HKEY_CURRENT_USER\\" + places.runKey + L"\\" + places.valueName);
    const std::string keyFile = testing::ReadFileBytes(folder + L"\\" + manifest[1].name);
    ASSERT_GE(keyFile.size(), 2u);
    // FF FE is the byte order mark of UTF-16 little-endian, the encoding of the exported key file.
    // The size is asserted first so that a shorter file fails plainly.
    EXPECT_EQ(keyFile.substr(0, 2), "\xFF\xFE");

    // Everything removed, then put back from the folder.
    ASSERT_TRUE(::DeleteFileW(file.c_str()));
    // The whole tree goes, subkeys too, so whatever is found after the restore must have come from
    // the backup folder and not from something left behind.
    testing::UnlockAndDelete(RegistryRoot::LocalMachine, places.key);
    HKEY opened = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, places.runKey.c_str(), 0, KEY_SET_VALUE, &opened), ERROR_SUCCESS);
    ::RegDeleteValueW(opened, places.valueName.c_str());
    ::RegCloseKey(opened);

    // The request is used for both restores, so the second differs from the first only in what is
    // already on the machine.
    const RestoreRequest request{folder, scratch / L"Kestrine",
                                 FileRestoreFolders{platform::WindowsFolder(), platform::SystemFolder(), L""}};
    const std::vector<std::wstring> lines = RestoreBackupFolder(request);
    // The report opens with the count, then has one line for each item in manifest order.
    // Comparing the whole vector also catches an extra, missing or reordered line.
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"Restored 3 of 3 items\r\n",
                                                 L"Restored : " + manifest[0].place + L"\r\n",
                                                 L"Restored : " + manifest[1].place + L"\r\n",
                                                 L"Restored : " + manifest[2].place + L"\r\n"}));
    EXPECT_EQ(testing::ReadFileBytes(file), fileBytes);
    ExpectEveryType(RegistryRoot::LocalMachine, places.key);
    ExpectEveryType(RegistryRoot::LocalMachine, deeper);
    EXPECT_TRUE(testing::KeyIsThere(RegistryRoot::LocalMachine, places.key + L"\\empty sub"));
    const testing::StoredValue restored = testing::ReadValue(RegistryRoot::CurrentUser, places.runKey, places.valueName);
    EXPECT_EQ(restored.type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(restored.bytes, page);

    // The same pass again finds everything back; a file the user has put
    // there meanwhile is never overwritten.
    testing::WriteFileBytes(file, "the user's own");
    // The key and the value are still there from the first restore, and the file was just written
    // with other content. What counts is that something is at the place, not whether it equals the
    // backup, so the result is 0 of 3.
    EXPECT_EQ(RestoreBackupFolder(request),
              (std::vector<std::wstring>{L"Restored 0 of 3 items\r\n",
                                         L"Not Restored (already there) : " + manifest[0].place + L"\r\n",
                                         L"Not Restored (already there) : " + manifest[1].place + L"\r\n",
                                         L"Not Restored (already there) : " + manifest[2].place + L"\r\n"}));
    EXPECT_EQ(testing::ReadFileBytes(file), "the user's own");
}

TEST(BackupSession, AManifestCutShortStillListsThePassWithTheItemsBeforeTheCut) {
    ScratchFolder scratch(L"backups");
    const std::wstring file = scratch / L"x.dll";
    testing::WriteFileBytes(file, "MZ");
    BackupSession session(scratch / L"Kestrine\\Backups");
    session.BeginPass();
    ASSERT_TRUE(session.SaveFile(file));
    const std::string one = testing::ReadFileBytes(session.Folder() + L"\\backup.txt");
    // Saving the same file again adds a second entry; it is not merged with the first. That gives
    // two manifests that differ by exactly one line.
    ASSERT_TRUE(session.SaveFile(file));
    const std::string two = testing::ReadFileBytes(session.Folder() + L"\\backup.txt");
    ASSERT_EQ(two.rfind(one, 0), 0u) << "the second line follows the first";
    // The first cut, at one.size(), leaves no byte of the second line, and the last, at two.size()
    // - 1, lacks just the final byte. Each must count one item, so a line counts only when it is
    // complete.
    for (std::size_t cut = one.size(); cut < two.size(); ++cut) {
        testing::WriteFileBytes(session.Folder() + L"\\backup.txt", two.substr(0, cut));
        const std::vector<BackupFolderInfo> listed = ListBackupFolders(scratch / L"Kestrine\\Backups");
        ASSERT_EQ(listed.size(), 1u) << "cut at byte " << cut;
        EXPECT_EQ(listed[0].items, 1u) << "cut at byte " << cut;
    }
}

// A registry link is saved as the link, its target's path, whether it is
// the key saved or lies below it: what it points to is not the backup's.
TEST(KeyExport, ALinkIsReadAsTheLinkAndNotEntered) {
    // The planted value lies in a subkey of the link's target. If the export entered a link, Child
    // and its Setting would appear as extra keys in the tree.
    TestKey victim(RegistryRoot::LocalMachine, L"exportvictim");
    const DWORD one = 1;
    testing::PlantValue(victim.root(), victim.Plant(L"Child"), L"Setting", REG_DWORD, &one, sizeof one);
    TestKey key(RegistryRoot::LocalMachine, L"exportlinks");
    testing::PlantKeyLink(key.root(), key / L"below", victim.path());
    testing::PlantKeyLink(key.root(), key / L"itself", victim.path());
    // A registry link holds its target as a kernel path, which begins with \Registry\Machine and
    // not with HKEY_LOCAL_MACHINE.
    const std::wstring target = L"\\Registry\\Machine\\" + victim.path();
    // The range ends at target.size(), so the terminating NUL is left out, unlike in Utf16: link
    // data is the bare path, and two extra bytes would fail the comparison.
    const std::vector<std::uint8_t> targetBytes(reinterpret_cast<const std::uint8_t*>(target.c_str()),
                                                reinterpret_cast<const std::uint8_t*>(target.c_str() + target.size()));
    const RegValueRecord link{L"SymbolicLinkValue", REG_LINK, targetBytes};

    const auto tree = ReadKeyTree(key.root(), key.path());
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->size(), 3u) << "the key and its two links, nothing behind them";
    // The key asked for comes first in the tree, and it has no values of its own.
    EXPECT_TRUE((*tree)[0].values.empty());
    // Both links have the same target, so one expected record serves for both and the test does
    // not depend on which is listed first.
    for (size_t i : {1u, 2u}) {
        ASSERT_EQ((*tree)[i].values.size(), 1u);
        EXPECT_EQ((*tree)[i].values[0].name, link.name);
        EXPECT_EQ((*tree)[i].values[0].type, link.type);
        EXPECT_EQ((*tree)[i].values[0].bytes, link.bytes);
    }
    // Here the link is the key asked for, not one found on the way down. An ordinary open would
    // follow it and read the target, whose Child would make the size 2.
    const auto itself = ReadKeyTree(key.root(), key / L"itself");
    ASSERT_TRUE(itself);
    ASSERT_EQ(itself->size(), 1u);
    // The record must carry the link's own place. With the target's path, a restore would write to
    // the key the link points to.
    EXPECT_EQ((*itself)[0].path, KeyPlace(key.root(), key / L"itself"));
    EXPECT_EQ((*itself)[0].values.size(), 1u);
}

TEST(BackupSession, NoBackupWhereTheItemCannotBeRead) {
    ScratchFolder scratch(L"backups");
    const std::wstring file = scratch / L"hijacker.dll";
    testing::WriteFileBytes(file, "MZ");
    BackupSession session(scratch / L"other");
    session.BeginPass();
    EXPECT_FALSE(session.SaveFile(scratch / L"never there.dll"));
    EXPECT_FALSE(session.SaveKey(RegistryRoot::LocalMachine, L"Software\\KestrineTest-never-there"));
    // The item is read before a folder is made for it, so neither failure leaves an empty pass
    // behind. The notes stay empty too, since the folder was not the reason.
    EXPECT_EQ(session.Folder(), L"") << "a failed item makes no folder";
    EXPECT_TRUE(session.TakeFolderNotes().empty());
    EXPECT_TRUE(platform::FileExists(file));
}

// The pattern also matches the entries for the folder itself and its parent, which is why the
// expected lists contain "." and "..".
std::vector<std::wstring> CanaryNames(const std::wstring& canary) { return testing::NamesMatching(canary + L"\\*"); }

// What stands in the way: a plain file, a link to the canary folder, or a real folder with content
// that everyone may change.
enum class Squatter { File, Link, OpenFolder };

// Kestrine or its Backups squatted before the first save: the squatter is
// moved aside as itself, the backups go into a fresh folder, the canary a
// link led to keeps every file and gains none, and one note says so.
TEST(BackupSession, ASquatterIsMovedAsideAndTheBackupsGoIntoAFreshFolder) {
    struct Case {
        const char* what;
        const wchar_t* at;
        Squatter squatter;
    };
    const Case cases[] = {
        {"Kestrine as a file", L"Kestrine", Squatter::File},
        {"Kestrine as a link", L"Kestrine", Squatter::Link},
        {"Backups as a link", L"Kestrine\\Backups", Squatter::Link},
        {"Backups as a folder everyone may change", L"Kestrine\\Backups", Squatter::OpenFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch(L"squat");
        const std::wstring file = scratch / L"hijacker.dll";
        testing::WriteFileBytes(file, "MZ");
        const std::wstring canary = scratch / L"canary";
        ASSERT_TRUE(::CreateDirectoryW(canary.c_str(), nullptr));
        testing::WriteFileBytes(canary + L"\\system.dll", "someone's");
        const std::wstring at = scratch / c.at;
        // A squatter at Backups needs its parent to exist first. When Kestrine itself is squatted
        // the folder must not be made, or the squatter's place would be taken.
        if (std::wstring(c.at) != L"Kestrine") {
            ASSERT_TRUE(::CreateDirectoryW((scratch / L"Kestrine").c_str(), nullptr));
        }
        switch (c.squatter) {
            case Squatter::File: testing::WriteFileBytes(at, "in the way"); break;
            case Squatter::Link: ASSERT_TRUE(testing::PlantFolderLink(canary, at)); break;
            case Squatter::OpenFolder:
                ASSERT_TRUE(::CreateDirectoryW(at.c_str(), nullptr));
                testing::WriteFileBytes(at + L"\\planted.txt", "a forged pass");
                ASSERT_TRUE(testing::OpenToEveryone(at));
                break;
        }

        // The renaming function is passed in because Wine's own rename acts on what a link points
        // to, which would move the canary and not the link. The session keeps using owners through
        // a pointer, so owners is declared first and outlives it.
        OwnFolders owners(scratch.path(), testing::RenameLinksOnTheHost);
        BackupSession session(scratch / L"Kestrine\\Backups", &owners);
        session.BeginPass();
        // The first save does the moving aside. The second must find the fresh folder in order,
        // adding a second item to the same manifest but no second note.
        ASSERT_TRUE(session.SaveFile(file));
        ASSERT_TRUE(session.SaveFile(file));
        EXPECT_EQ(session.Folder().rfind(scratch / L"Kestrine\\Backups\\", 0), 0u);
        EXPECT_EQ(ManifestOf(session.Folder()).size(), 2u);

        const std::vector<OwnFolderNote> notes = session.TakeFolderNotes();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].folder, at);
        const std::wstring movedTo = notes[0].movedTo;
        // The new name is the old path with ".untrusted-" and a further part that the test leaves
        // open, so the squatter stays beside the place it took.
        EXPECT_EQ(movedTo.rfind(at + L".untrusted-", 0), 0u);
        EXPECT_EQ(OwnFolderLine(notes[0]), L"Moved Aside (not Kestrine's own) : " + at + L" to " + movedTo);
        EXPECT_TRUE(session.TakeFolderNotes().empty()) << "said once";
        EXPECT_EQ(CanaryNames(canary), (std::vector<std::wstring>{L".", L"..", L"system.dll"}));
        switch (c.squatter) {
            case Squatter::File: EXPECT_EQ(testing::ReadFileBytes(movedTo), "in the way"); break;
            case Squatter::Link: EXPECT_TRUE(testing::RemoveFolderLink(movedTo)); break;
            case Squatter::OpenFolder: EXPECT_EQ(testing::ReadFileBytes(movedTo + L"\\planted.txt"), "a forged pass"); break;
        }
        // The fresh folder is the program's own: a second session uses it as it is.
        BackupSession again(scratch / L"Kestrine\\Backups", &owners);
        again.BeginPass();
        ASSERT_TRUE(again.SaveFile(file));
        EXPECT_TRUE(again.TakeFolderNotes().empty());
    }
}

// Kestrine or its Backups planted as a link to another folder, where the link
// cannot be moved as the link (Wine renames only what a link points to):
// nothing is saved, the folder it leads to gains nothing and stays where it
// is, and one note for the pass says why.
TEST(BackupSession, NoBackupThroughAFolderPlantedAsALink) {
    for (const wchar_t* linked : {L"Kestrine", L"Kestrine\\Backups"}) {
        SCOPED_TRACE(std::string(linked, linked + std::wcslen(linked)));
        ScratchFolder scratch(L"backuplink");
        const std::wstring file = scratch / L"hijacker.dll";
        testing::WriteFileBytes(file, "MZ");
        const std::wstring canary = scratch / L"canary";
        ASSERT_TRUE(::CreateDirectoryW(canary.c_str(), nullptr));
        testing::WriteFileBytes(canary + L"\\system.dll", "someone's");
        if (std::wstring(linked) != L"Kestrine") {
            ASSERT_TRUE(::CreateDirectoryW((scratch / L"Kestrine").c_str(), nullptr));
        }
        ASSERT_TRUE(testing::PlantFolderLink(canary, scratch / linked));

        // No OwnFolders is passed here, so the session has no renaming function that could move
        // the link as a link. That is the difference from the test above.
        BackupSession session(scratch / L"Kestrine\\Backups");
        session.BeginPass();
        EXPECT_FALSE(session.SaveFile(file));
        EXPECT_FALSE(session.SaveFile(file));
        EXPECT_EQ(session.Folder(), L"");
        const std::vector<OwnFolderNote> notes = session.TakeFolderNotes();
        ASSERT_EQ(notes.size(), 1u) << "one line for the pass, not one for each item";
        // The line names the folder that is the link, not the backup folder asked for: with
        // Kestrine linked, the path ends there, although the session was given Kestrine\Backups.
        EXPECT_EQ(OwnFolderLine(notes[0]),
                  L"Backups Not Saved (not Kestrine's own, error 1920) : " + (scratch / linked));
        EXPECT_EQ(CanaryNames(canary), (std::vector<std::wstring>{L".", L"..", L"system.dll"}));
        EXPECT_EQ(testing::NamesMatching(scratch / L"*.untrusted-*"), std::vector<std::wstring>{});
        // Besides tidying up, this shows that the link is still at its place and still a link
        // after both refused saves.
        EXPECT_TRUE(testing::RemoveFolderLink(scratch / linked));
    }
}

// The owner probe: the running user is accepted only when a folder made
// with the protected list reads back with that owner (as every folder does
// under Wine); a probe name someone else made first accepts nobody, and a
// folder the user owns is then not the program's own.
TEST(OwnFolders, TheRunningUserIsAcceptedOnlyWhereTheProbeShowsIt) {
    ScratchFolder scratch(L"probe");
    OwnFolders owners(scratch.path());
    EXPECT_EQ(owners.AcceptedOwner(), platform::CurrentUserSid());
    // The listing has only the folder itself and its parent, so the probe folder was removed once
    // its owner had been read.
    EXPECT_EQ(testing::NamesMatching(scratch / L"*"), (std::vector<std::wstring>{L".", L".."})) << "the probe went";
    // Made the ordinary way and not by OwnFolders, so IsOurs can say yes only because the running
    // user is an accepted owner.
    ASSERT_TRUE(::CreateDirectoryW((scratch / L"mine").c_str(), nullptr));
    EXPECT_TRUE(owners.IsOurs(platform::HeldFolder(scratch / L"mine")));

    // The probe name ends in the process id, so the test, running in the same process, can work it
    // out and take it first.
    const std::wstring probe = scratch / (L"Kestrine.probe-" + std::to_wstring(::GetCurrentProcessId()));
    ASSERT_TRUE(::CreateDirectoryW(probe.c_str(), nullptr));
    // A new object is needed to meet the planted probe. Its accepted owner is the empty string,
    // which stands for nobody, so the folder accepted a moment ago is now refused.
    OwnFolders squatted(scratch.path());
    EXPECT_EQ(squatted.AcceptedOwner(), L"");
    EXPECT_FALSE(squatted.IsOurs(platform::HeldFolder(scratch / L"mine")));
    EXPECT_TRUE(platform::FolderExists(probe)) << "a probe name made by another is not the program's to remove";
}

// One session hashes every file of every pass: each digest is of its own
// file alone, whatever came before it (a large one, an empty one).
TEST(BackupSession, EachSavedFileHasTheDigestOfItsOwnContent) {
    struct Case {
        const char* name;
        std::string bytes;
        const wchar_t* md5;
    };
    // The digests are written out, not computed, so a fault in the shared hashing code could not
    // hide by appearing on both sides. The first file is 1,048,577 bytes, one past 1 MiB, and the
    // empty file comes straight after it, where bytes left over in the hash would show.
    const std::vector<std::vector<Case>> passes = {
        {
            {"past the hashing chunk", std::string(1 << 20, 'a') + "b", L"B67A5F55DADE2839F62150D7353FDF03"},
            {"empty", "", L"D41D8CD98F00B204E9800998ECF8427E"},
            {"one byte", "a", L"0CC175B9C0F1B6A831C399E269772661"},
            {"three bytes", "abc", L"900150983CD24FB0D6963F7D28E17F72"},
        },
        {
            {"after a pass", "message digest", L"F96B697D7CB7938D525A2F31AAF161D0"},
            {"once more", "abc", L"900150983CD24FB0D6963F7D28E17F72"},
        },
    };
    ScratchFolder scratch(L"backups");
    // The session is made outside the loop on purpose: the second pass has to hash correctly with
    // whatever state the first one left.
    BackupSession session(scratch / L"KS Backups");
    for (const std::vector<Case>& pass : passes) {
        session.BeginPass();
        for (std::size_t i = 0; i < pass.size(); ++i) {
            // The second pass writes item0.dll and item1.dll again with new content, so a digest
            // remembered by path would be caught.
            const std::wstring file = scratch / (L"item" + std::to_wstring(i) + L".dll");
            testing::WriteFileBytes(file, pass[i].bytes);
            ASSERT_TRUE(session.SaveFile(file)) << pass[i].name;
        }
        // Folder() now names this pass's folder, so the manifest holds 4 entries in the first
        // round and 2 in the second, not 6.
        const std::vector<ManifestEntry> manifest = ManifestOf(session.Folder());
        ASSERT_EQ(manifest.size(), pass.size());
        for (std::size_t i = 0; i < pass.size(); ++i) {
            EXPECT_EQ(manifest[i].md5, pass[i].md5) << pass[i].name;
            EXPECT_EQ(manifest[i].size, pass[i].bytes.size()) << pass[i].name;
            EXPECT_EQ(testing::ReadFileBytes(session.Folder() + L"\\" + manifest[i].name), pass[i].bytes)
                << pass[i].name;
        }
    }
}

// Copies made on several threads at once become items in the order they are
// listed, numbered on with the items saved between them, each as SaveFile
// saves it; a copy that failed lists nothing, and one never listed leaves
// no file behind.
TEST(BackupSession, CopiesMadeAheadAreListedAsSaveFileSavesThem) {
    ScratchFolder scratch(L"backups");
    struct Planted { const wchar_t* name; std::string bytes; };
    const Planted planted[] = {
        {L"large.dll", std::string(3 << 20, 'q') + "tail"},
        {L"empty.dll", ""},
        {L"small.exe", "MZ small"},
    };
    std::vector<std::wstring> files;
    for (const Planted& p : planted) {
        files.push_back(scratch / p.name);
        testing::WriteFileBytes(files.back(), p.bytes);
    }
    const std::wstring missing = scratch / L"never there.dll";
    const std::wstring saved = scratch / L"saved.dll";
    testing::WriteFileBytes(saved, "saved the usual way");

    BackupSession session(scratch / L"KS Backups");
    session.BeginPass();
    // The order of calls is BeginPass, then ReadyCopies, then CopyAhead on the pool's threads.
    // ListCopy follows on the test's own thread.
    ASSERT_TRUE(session.ReadyCopies());
    std::vector<std::wstring> copied = files;
    copied.push_back(missing);
    copied.push_back(files[2]);  // copied, then dropped
    // There is a slot for each job before any job starts. Each job writes its own slot and the
    // vector does not grow meanwhile, so no lock is needed.
    std::vector<std::unique_ptr<FileCopy>> copies(copied.size());
    {
        platform::FileHashPool pool(3);
        // The index is captured by value because the loop has moved on by the time a job runs; by
        // reference, jobs could write to the wrong slot.
        for (std::size_t i = 0; i < copied.size(); ++i)
            pool.Run([&, i](const platform::Md5Provider& md5) { copies[i] = session.CopyAhead(copied[i], md5); });
        // Waits for as many finished jobs as were started, five here, asking again whenever
        // TakeNext returns false. No slot is read until then, since a job might still be filling
        // it.
        for (std::size_t i = 0; i < copied.size(); ++i)
            while (!pool.TakeNext(1000)) {
            }
    }
    // Listing follows neither the order of copying nor that of finishing: small.exe was third in
    // the copy list and becomes item 1, then the ordinary save takes 2 and large.dll takes 3.
    EXPECT_TRUE(session.ListCopy(files[2], std::move(copies[2])));
    EXPECT_TRUE(session.SaveFile(saved));
    EXPECT_TRUE(session.ListCopy(files[0], std::move(copies[0])));
    // A failed copy uses up no number, so empty.dll, listed next, becomes item 4 and the numbering
    // has no gap.
    EXPECT_FALSE(session.ListCopy(missing, std::move(copies[3])));
    EXPECT_TRUE(session.ListCopy(files[1], std::move(copies[1])));
    // Slot 4 is the second copy of small.exe. Destroying it unlisted must also remove the file it
    // made, which the comparison of folder names at the end would otherwise show.
    copies[4].reset();
    EXPECT_TRUE(session.ListCopy(saved, nullptr)) << "without a copy, the file is saved then";

    const std::vector<std::wstring> order = {files[2], saved, files[0], files[1], saved};
    const std::vector<ManifestEntry> manifest = ManifestOf(session.Folder());
    ASSERT_EQ(manifest.size(), order.size());
    std::set<std::wstring> names = {L"backup.txt"};
    for (std::size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string bytes = testing::ReadFileBytes(order[i]);
        // Item numbers start at 1 while the manifest is indexed from 0, hence i + 1.
        EXPECT_EQ(manifest[i].name, BackupItemName(i + 1, BackupKind::File));
        EXPECT_EQ(manifest[i].place, order[i]);
        EXPECT_EQ(manifest[i].size, bytes.size());
        EXPECT_EQ(manifest[i].md5, Md5Text(bytes));
        const platform::FileStamp stamp = platform::ReadFileStamp(order[i]);
        ASSERT_TRUE(manifest[i].stamp.has_value());
        EXPECT_EQ(manifest[i].stamp->written, stamp.written);
        EXPECT_EQ(testing::ReadFileBytes(session.Folder() + L"\\" + manifest[i].name), bytes);
        names.insert(manifest[i].name);
    }
    // Comparing the full set of names works both ways: a leftover from the failed or dropped copy
    // would be extra, and a listed item without its file would be missing.
    std::set<std::wstring> held;
    for (const platform::FolderEntry& entry : platform::ListFolder(session.Folder()).entries) held.insert(entry.name);
    EXPECT_EQ(held, names);
}

TEST(BackupSession, EachPassHasItsOwnFolderListedNewestFirst) {
    ScratchFolder scratch(L"backups");
    const std::wstring file = scratch / L"x.dll";
    testing::WriteFileBytes(file, "MZ");
    BackupSession session(scratch / L"KS Backups");
    std::vector<std::wstring> folders;
    for (int pass = 0; pass < 2; ++pass) {
        session.BeginPass();
        // The first pass saves one item and the second two, so the counts alone tell the folders
        // apart when the listing is checked.
        for (int item = 0; item <= pass; ++item) ASSERT_TRUE(session.SaveFile(file));
        folders.push_back(session.Folder());
    }
    ASSERT_NE(folders[0], folders[1]) << "two passes in the same second still get two folders";
    const std::vector<BackupFolderInfo> listed = ListBackupFolders(scratch / L"KS Backups");
    // With the newest first, entry 0 is the second pass with 2 items and entry 1 is the first pass
    // with 1.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].path, folders[1]);
    EXPECT_EQ(listed[0].items, 2u);
    EXPECT_EQ(listed[1].path, folders[0]);
    EXPECT_EQ(listed[1].items, 1u);
}

}  // namespace
}  // namespace kestrine
