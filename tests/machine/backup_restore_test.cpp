// Restores from backup folders against the real files, keys and access lists
// of the prefix: folders made by hand as a tamperer would make them are
// refused with their line and write nothing, what the user has set since is
// kept, and what is put back has its attributes, times and access list.
#include "backup/backup_restore.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backup/backup_session.h"
#include "backup/backup_text.h"
#include "backup/key_export.h"
#include "core/scan_state.h"
#include "core/settings.h"
#include "platform/folders.h"
#include "platform/hashing.h"
#include "platform/protected_folders.h"
#include "recorded_report.h"
#include "reflist/digest_text.h"
#include "registry_test_keys.h"
#include "services/random_device_keys.h"
#include "services/saved_key_access.h"
#include "test_support.h"

namespace kestrine {
namespace {

using platform::RegistryRoot;
using testing::ScratchFolder;

// Both paths leave out the root. The registry calls take the root as a separate argument, while
// manifests and report lines need its name put in front, as kHkcuRun does.
const std::wstring kServices = L"SYSTEM\\CurrentControlSet\\Services";
const std::wstring kRun = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";


// The size counts the terminating NUL, as registry strings are stored with it: L"1" becomes 4
// bytes, two for the digit and two for the NUL. The same bytes serve for planting a value and for
// comparing what was read back.
std::string Utf16(const std::wstring& text) {
    return std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(wchar_t));
}

// The real folders of the prefix, asked for on each call. A place outside them, such as the user's
// Startup folder, is what the first refusal case tries.
FileRestoreFolders Places() {
    return FileRestoreFolders{platform::WindowsFolder(), platform::SystemFolder(), platform::SystemWow64Folder()};
}

// Gives the digest in the form a manifest line carries. Widening one char at a time is enough
// because the digest text is plain ASCII.
std::wstring Md5Text(const std::string& bytes) {
    const platform::Md5Provider md5;
    const std::string text = DigestText(*md5.OfBytes(bytes));
    return std::wstring(text.begin(), text.end());
}

// True for a folder as well as for a file.
bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The attributes are cleared first because DeleteFileW refuses a read-only file, and one test
// restores a file with that attribute. Results are ignored: cleanup also runs for files that were
// never created.
void RemoveFile(const std::wstring& path) {
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(path.c_str());
}

// A missing key or value is passed over in silence, since the cleanup also names values that a
// refused restore never wrote.
void DeleteRunValue(const std::wstring& name) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kRun.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    ::RegDeleteValueW(key, name.c_str());
    ::RegCloseKey(key);
}

// The byte count includes the final NUL that Utf16 adds, so the stored value is a complete REG_SZ
// string.
void PlantRunValue(const std::wstring& name, const std::wstring& text) {
    const std::string bytes = Utf16(text);
    testing::PlantValue(RegistryRoot::CurrentUser, kRun, name, REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size()));
}

// Reports a failed change of the access list at its cause, and not just through a restore that
// then fails to refuse.
void OpenToEveryone(const std::wstring& folder) { EXPECT_TRUE(testing::OpenToEveryone(folder)); }

// What the test plants in the prefix's real places, removed when it goes.
struct Planted {
    // Full paths, noted before anything creates the file, so a file that a restore wrote against
    // expectation is removed too.
    std::vector<std::wstring> files;
    std::vector<std::wstring> serviceKeys;  // names under Services
    std::vector<std::wstring> runValues;    // names under HKCU Run
    std::vector<std::wstring> links;        // Unix links, removed as links
    // Runs on an early return from a failed ASSERT as well. The tests declare the scratch folder
    // before this object, so this destructor runs first, and by the time the scratch folder goes
    // no planted link is left in it.
    ~Planted() {
        for (const std::wstring& link : links) testing::RemoveFolderLink(link);
        for (const std::wstring& file : files) RemoveFile(file);
        // Deletes through UnlockAndDelete because a test may have given the key a restrictive
        // access list. The key may already be gone, as the tests delete some themselves between
        // backup and restore.
        for (const std::wstring& key : serviceKeys) testing::UnlockAndDelete(RegistryRoot::LocalMachine, kServices + L"\\" + key);
        for (const std::wstring& value : runValues) DeleteRunValue(value);
    }
    // Handing the path back lets a test name a file and register it for removal in one expression.
    std::wstring File(const std::wstring& path) {
        files.push_back(path);
        return path;
    }
    std::wstring WindowsFile(const std::wstring& stem) { return File(platform::WindowsFolder() + L"\\" + testing::UniqueName(stem)); }
    // The list keeps the bare name, and the caller gets the path below the root. The destructor
    // puts kServices in front again, so a full path must not be pushed here.
    std::wstring ServiceKey(const std::wstring& stem) {
        serviceKeys.push_back(testing::UniqueName(stem));
        return kServices + L"\\" + serviceKeys.back();
    }
    // Returns the name alone, since the registry helpers take kRun as a separate argument.
    std::wstring RunValue(const std::wstring& stem) {
        runValues.push_back(testing::UniqueName(stem));
        return runValues.back();
    }
};

// A pass folder as a tamperer would make one, laid out as the program's own:
// <own>\Backups\<pass>.
struct HandMadePass {
    // The order of these three members matters: each initialiser uses the member above it, and C++
    // initialises them in the order they are declared.
    ScratchFolder scratch{L"restore"};
    std::wstring own = scratch / L"Kestrine";
    // The backups-link case builds its forged pass under this same last name, so this path still
    // leads to a pass folder once Backups has become a link.
    std::wstring folder = own + L"\\Backups\\2026-12-25 10-00-00";
    // The folder starts out protected, so a case that does not open it up must be refused for what
    // it holds. EXPECT is used because GoogleTest's ASSERT macros cannot stand in a constructor.
    HandMadePass() { EXPECT_TRUE(platform::CreateProtectedFolder(folder).ok); }
    // The name is joined on unchecked, which the last case uses: "..\outside.saved" lands in
    // Backups, beside the pass folder.
    void Item(const std::wstring& name, const std::string& bytes) { testing::WriteFileBytes(folder + L"\\" + name, bytes); }
    // Writes the whole manifest at once, so a case with several items joins their lines before
    // calling this.
    void Manifest(const std::wstring& text) { Item(L"backup.txt", Utf16FileBytes(text)); }
    // A whole file item: its saved bytes and its manifest line.
    std::wstring FileItem(const std::wstring& place, const std::wstring& name, const std::string& bytes) {
        // Size and digest are worked out from the very bytes saved, so the entry is truthful and a
        // refusal has to come from something else.
        Item(name, bytes);
        return ManifestLine(ManifestEntry{BackupKind::File, place, bytes.size(), Md5Text(bytes), name});
    }
    // Registry items carry size 0 and an empty digest, unlike file items. The text is stored in
    // the same UTF-16 file form as the manifest.
    std::wstring RegItem(BackupKind kind, const std::wstring& place, const std::wstring& name, const std::wstring& text) {
        Item(name, Utf16FileBytes(text));
        return ManifestLine(ManifestEntry{kind, place, 0, L"", name});
    }
    // Leaves the choice of items and the progress callback unset, which asks for everything in the
    // manifest.
    RestoreRequest Request() const { return RestoreRequest{folder, own, Places()}; }
};

// A correct opening for the planted .reg texts, so that they are refused for what follows it and
// not for their first line.
const std::wstring kRegHead = L"Windows Registry Editor Version 5.00\r\n\r\n";
// The Run key in the form places and .reg headers use. A value's place is this, a backslash and
// the value's name.
const std::wstring kHkcuRun = L"HKEY_CURRENT_USER\\" + kRun;
// Stops just before the place: each case appends its own place and the line break.
const std::wstring kNotAsWritten = L"Not Restored (the saved file is not as Kestrine writes it) : ";

// Each case plants a folder, restores from it, compares the whole report and then checks that
// nothing reached the real places. A right message alone would not show that the refusal came
// before the writing.
TEST(RestoreRefusals, HandMadeFoldersAreRefusedWithTheirLineAndWriteNothing) {
    struct Expectation {
        std::vector<std::wstring> lines;
        // Called after the restore, when the locals of the planting function are gone, so these
        // lambdas capture their paths and names by value.
        std::function<bool()> untouched;
    };
    struct Case {
        const char* what;
        // Returns the expectation along with planting, because the report lines contain unique
        // names that are made up inside the function.
        std::function<Expectation(HandMadePass&, Planted&)> plant;
    };
    const Case cases[] = {
        {"a file place in the Startup folder",
         [](HandMadePass& pass, Planted& planted) {
             const std::wstring place = planted.File(
                 platform::UserProfileFolder() + L"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\" +
                 testing::UniqueName(L"run.bat"));
             // The bytes, size and digest all agree, which leaves the place as the one reason to
             // refuse the item.
             pass.Manifest(pass.FileItem(place, L"file-0001.saved", "start evil.exe\r\n"));
             return Expectation{{L"Restored 0 of 1 items\r\n", L"Not Restored (not a place Kestrine cleans) : " + place + L"\r\n"},
                                [place] { return !Exists(place); }};
         }},
        {"a .reg whose headers leave its place",
         [](HandMadePass& pass, Planted& planted) {
             const std::wstring key = planted.ServiceKey(L"svc");
             const std::wstring value = planted.RunValue(L"injected");
             const std::wstring place = L"HKEY_LOCAL_MACHINE\\" + key;
             // The first header is the place the manifest gives and the second is the Run key, so
             // checking the first header alone would let the file through.
             pass.Manifest(pass.RegItem(BackupKind::Key, place, L"key-0001.reg",
                                        kRegHead + L"[" + place + L"]\r\n\r\n[" + kHkcuRun + L"]\r\n\"" + value +
                                            L"\"=\"evil.exe\"\r\n\r\n"));
             return Expectation{{L"Restored 0 of 1 items\r\n", L"Not Restored (the saved file names other keys) : " + place + L"\r\n"},
                                [key, value] {
                                    // The key named in the manifest must be absent too: the file
                                    // is refused as a whole, and its permitted first part is not
                                    // written either.
                                    return !testing::KeyIsThere(RegistryRoot::LocalMachine, key) &&
                                           !testing::ReadValue(RegistryRoot::CurrentUser, kRun, value).exists;
                                }};
         }},
        {"a value's .reg that writes a second value",
         [](HandMadePass& pass, Planted& planted) {
             const std::wstring value = planted.RunValue(L"saved");
             const std::wstring other = planted.RunValue(L"other");
             const std::wstring place = kHkcuRun + L"\\" + value;
             // The header and the first value match the manifest; the second value sits in the
             // same key. An item that saves one value may hold that value and no more, and the
             // report uses the same wording as for a foreign key.
             pass.Manifest(pass.RegItem(BackupKind::Value, place, L"value-0001.reg",
                                        kRegHead + L"[" + kHkcuRun + L"]\r\n\"" + value + L"\"=\"a\"\r\n\"" + other +
                                            L"\"=\"evil.exe\"\r\n\r\n"));
             return Expectation{{L"Restored 0 of 1 items\r\n", L"Not Restored (the saved file names other keys) : " + place + L"\r\n"},
                                [value, other] {
                                    return !testing::ReadValue(RegistryRoot::CurrentUser, kRun, value).exists &&
                                           !testing::ReadValue(RegistryRoot::CurrentUser, kRun, other).exists;
                                }};
         }},
        {"a comment line that goes on over a header",
         [](HandMadePass& pass, Planted& planted) {
             const std::wstring key = planted.ServiceKey(L"comment");
             const std::wstring value = planted.RunValue(L"injected");
             const std::wstring place = L"HKEY_LOCAL_MACHINE\\" + key;
             // The comment line ends in a backslash. A reader that joins it with the next line
             // loses the Run header in the comment, while one that goes line by line sees a
             // header. The file is refused outright, so the two readings never matter.
             pass.Manifest(pass.RegItem(BackupKind::Key, place, L"key-0001.reg",
                                        kRegHead + L"[" + place + L"]\r\n;\\\r\n[" + kHkcuRun + L"]\r\n\"" + value +
                                            L"\"=\"evil.exe\"\r\n\r\n"));
             return Expectation{{L"Restored 0 of 1 items\r\n", kNotAsWritten + place + L"\r\n"},
                                [key, value] {
                                    return !testing::KeyIsThere(RegistryRoot::LocalMachine, key) &&
                                           !testing::ReadValue(RegistryRoot::CurrentUser, kRun, value).exists;
                                }};
         }},
        {"a string line that goes on over a value",
         [](HandMadePass& pass, Planted& planted) {
             const std::wstring value = planted.RunValue(L"page");
             const std::wstring other = planted.RunValue(L"other");
             const std::wstring place = kHkcuRun + L"\\" + value;
             // The same trick behind a value: after the closing quote come a semicolon and a
             // backslash, so the second value is either part of a comment or a line of its own,
             // depending on the reader.
             pass.Manifest(pass.RegItem(BackupKind::Value, place, L"value-0001.reg",
                                        kRegHead + L"[" + kHkcuRun + L"]\r\n\"" + value + L"\"=\"http://x/\" ;\\\r\n\"" +
                                            other + L"\"=\"evil.exe\"\r\n\r\n"));
             return Expectation{{L"Restored 0 of 1 items\r\n", kNotAsWritten + place + L"\r\n"},
                                [value, other] {
                                    return !testing::ReadValue(RegistryRoot::CurrentUser, kRun, value).exists &&
                                           !testing::ReadValue(RegistryRoot::CurrentUser, kRun, other).exists;
                                }};
         }},
        {"a line that starts with a NUL and is padded to hide a header",
         [](HandMadePass& pass, Planted& planted) {
             const std::wstring key = planted.ServiceKey(L"nul");
             const std::wstring value = planted.RunValue(L"injected");
             const std::wstring place = L"HKEY_LOCAL_MACHINE\\" + key;
             // One NUL and 4094 spaces make 4095 characters, so the Run header's bracket is the
             // 4096th character of its line. The NUL comes from a counted constructor because a
             // plain literal would end at it.
             pass.Manifest(pass.RegItem(BackupKind::Key, place, L"key-0001.reg",
                                        kRegHead + L"[" + place + L"]\r\n" + std::wstring(1, L'\0') +
                                            std::wstring(4094, L' ') + L"[" + kHkcuRun + L"]\r\n\"" + value +
                                            L"\"=\"evil.exe\"\r\n\r\n"));
             return Expectation{{L"Restored 0 of 1 items\r\n", kNotAsWritten + place + L"\r\n"},
                                [key, value] {
                                    return !testing::KeyIsThere(RegistryRoot::LocalMachine, key) &&
                                           !testing::ReadValue(RegistryRoot::CurrentUser, kRun, value).exists;
                                }};
         }},
        {"a pass folder that everyone may write",
         [](HandMadePass& pass, Planted& planted) {
             const std::wstring place = planted.WindowsFile(L"opened.dll");
             pass.Manifest(pass.FileItem(place, L"file-0001.saved", "MZ opened"));
             // The item itself is in order and its place lies in the Windows folder, so the access
             // list is all that stands against it.
             OpenToEveryone(pass.folder);
             // The refusal is about the folder and names no place, yet the manifest's one item is
             // still counted in the total.
             return Expectation{{L"Restored 0 of 1 items\r\n",
                                 L"The backup folder can be changed by other users; nothing was restored.\r\n"},
                                [place] { return !Exists(place); }};
         }},
        {"a program folder above it that everyone may write",
         [](HandMadePass& pass, Planted& planted) {
             const std::wstring place = planted.WindowsFile(L"opened.dll");
             pass.Manifest(pass.FileItem(place, L"file-0001.saved", "MZ opened"));
             // The pass folder keeps its protected list here. A folder two levels up is enough for
             // a refusal, since whoever can write there could swap what lies below.
             OpenToEveryone(pass.own);
             return Expectation{{L"Restored 0 of 1 items\r\n",
                                 L"The backup folder can be changed by other users; nothing was restored.\r\n"},
                                [place] { return !Exists(place); }};
         }},
        // What the restore checks is what it reads: a link is never followed.
        {"a backups folder planted as a link to a forged pass",
         [](HandMadePass& pass, Planted& planted) {
             const std::wstring place = planted.WindowsFile(L"forged.dll");
             const std::wstring forged = pass.scratch / L"forged";
             const std::wstring forgedPass = forged + L"\\2026-12-25 10-00-00";
             EXPECT_TRUE(::CreateDirectoryW(forged.c_str(), nullptr));
             EXPECT_TRUE(::CreateDirectoryW(forgedPass.c_str(), nullptr));
             testing::WriteFileBytes(forgedPass + L"\\file-0001.saved", "MZ forged");
             // The forged manifest is consistent in itself: "MZ forged" is 9 bytes and the digest
             // is of those bytes. Followed through the link, it would offer an item that passes
             // both checks.
             testing::WriteFileBytes(forgedPass + L"\\backup.txt",
                                     Utf16FileBytes(ManifestLine(ManifestEntry{BackupKind::File, place, 9,
                                                                               Md5Text("MZ forged"), L"file-0001.saved"})));
             // RemoveDirectoryW takes empty folders only, so the pass folder goes before Backups,
             // and this case writes its files under the forged folder and not through the pass
             // helpers.
             EXPECT_TRUE(::RemoveDirectoryW(pass.folder.c_str()));
             EXPECT_TRUE(::RemoveDirectoryW((pass.own + L"\\Backups").c_str()));
             EXPECT_TRUE(testing::PlantFolderLink(forged, pass.own + L"\\Backups"));
             planted.links.push_back(pass.own + L"\\Backups");
             // The total is 0, not 1: the forged manifest's item is not even counted, which shows
             // that the link was not followed to read it.
             return Expectation{{L"Restored 0 of 0 items\r\n",
                                 L"The backup folder can be changed by other users; nothing was restored.\r\n"},
                                [place] { return !Exists(place); }};
         }},
        {"a saved item planted as a link to a forged copy",
         [](HandMadePass& pass, Planted& planted) {
             const std::wstring place = planted.WindowsFile(L"linked.dll");
             const std::wstring forged = pass.scratch / L"forged.saved";
             testing::WriteFileBytes(forged, "MZ forged");
             EXPECT_TRUE(testing::PlantFileLink(forged, pass.folder + L"\\file-0001.saved"));
             planted.links.push_back(pass.folder + L"\\file-0001.saved");
             // Size and digest match the file the link points to, so following the link would find
             // nothing wrong. The report calls the item damaged because the link is not read
             // through.
             pass.Manifest(ManifestLine(ManifestEntry{BackupKind::File, place, 9, Md5Text("MZ forged"), L"file-0001.saved"}));
             return Expectation{{L"Restored 0 of 1 items\r\n", L"Restore Failed (damaged backup) : " + place + L"\r\n"},
                                [place] { return !Exists(place); }};
         }},
        {"a manifest with .. in a place and in a name",
         [](HandMadePass& pass, Planted& planted) {
             const std::wstring stem = testing::UniqueName(L"climb.bat");
             const std::wstring place = platform::WindowsFolder() + L"\\..\\" + stem;
             // Where the place would end up if ".." were resolved: the first two characters are
             // the drive, so C:\windows\..\name becomes C:\name. That path is both watched and
             // registered for cleanup.
             const std::wstring climbed = planted.File(platform::WindowsFolder().substr(0, 2) + L"\\" + stem);
             const std::wstring named = planted.WindowsFile(L"named.dll");
             // This file really exists, and the hand-written line gives its true size of 2 and its
             // true digest, so the ".." in the name is what is wrong with it.
             pass.Item(L"..\\outside.saved", "MZ");
             pass.Manifest(pass.FileItem(place, L"file-0001.saved", "evil") + L"File\t" + named + L"\t2\t" + Md5Text("MZ") +
                           L"\t..\\outside.saved\r\n");
             // Two lines were written but the total is 1. The line with ".." in its saved name is
             // neither counted nor reported, while the one with ".." in its place is counted and
             // refused.
             return Expectation{{L"Restored 0 of 1 items\r\n", L"Not Restored (not a place Kestrine cleans) : " + place + L"\r\n"},
                                [climbed, named] { return !Exists(climbed) && !Exists(named); }};
         }},
    };
    // Each case gets a fresh pass folder and fresh names. Planted comes second so that it is
    // destroyed first, while the scratch folder with its links still exists.
    for (const Case& c : cases) {
        HandMadePass pass;
        Planted planted;
        const Expectation expected = c.plant(pass, planted);
        EXPECT_EQ(RestoreBackupFolder(pass.Request()), expected.lines) << c.what;
        EXPECT_TRUE(expected.untouched()) << c.what << ": something was written";
    }
}

TEST(RestoreKeepsWhatIsThere, AValueSetSinceIsKeptAndOneThePassResetIsPutBack) {
    struct Case {
        const char* what;
        // Runs between the backup and the restore, and sets the state that the restore finds.
        std::function<void(const std::wstring& name)> since;  // what happens after the backup
        std::wstring line;
        std::wstring after;
    };
    const std::wstring hijacked = L"c:\\windows\\evil.exe";
    // The three states a saved value can be found in. Missing, or holding the page the pass itself
    // resets to, it is put back; holding other text, it counts as the user's own and stays.
    const Case cases[] = {
        {"deleted", [](const std::wstring& name) { DeleteRunValue(name); }, L"Restored : ", hijacked},
        {"set by the user since", [](const std::wstring& name) { PlantRunValue(name, L"the user's own"); },
         L"Not Restored (already there) : ", L"the user's own"},
        {"reset by the pass", [](const std::wstring& name) { PlantRunValue(name, settings::ResetPageUrl); },
         L"Restored : ", hijacked},
    };
    for (const Case& c : cases) {
        ScratchFolder scratch(L"restorevalue");
        Planted planted;
        const std::wstring name = planted.RunValue(L"page");
        PlantRunValue(name, hijacked);
        // The session chooses its pass folder itself, so its path is asked from Folder() after
        // something has been saved.
        BackupSession session(scratch / L"Kestrine\\Backups");
        session.BeginPass();
        ASSERT_TRUE(session.SaveValue(RegistryRoot::CurrentUser, kRun, name)) << c.what;
        c.since(name);
        const std::wstring place = kHkcuRun + L"\\" + name;
        const bool restored = c.line == L"Restored : ";
        EXPECT_EQ(RestoreBackupFolder(RestoreRequest{session.Folder(), scratch / L"Kestrine", Places()}),
                  (std::vector<std::wstring>{restored ? L"Restored 1 of 1 items\r\n" : L"Restored 0 of 1 items\r\n",
                                             c.line + place + L"\r\n"}))
            << c.what;
        // Compares the raw bytes with the final NUL, so a value put back without its terminator
        // would fail.
        EXPECT_EQ(testing::ReadValue(RegistryRoot::CurrentUser, kRun, name).bytes, Utf16(c.after)) << c.what;
    }
}

// The restore window puts back the ticked items only: the others stay away,
// the count is of the items asked for, and each is told before it goes back.
TEST(RestoreOfChosenItems, PutsBackOnlyTheChosenItemsInTheManifestsOrder) {
    ScratchFolder scratch(L"restorechosen");
    Planted planted;
    const std::wstring first = planted.WindowsFile(L"first.dll"), second = planted.WindowsFile(L"second.dll"),
                       third = planted.WindowsFile(L"third.dll");
    BackupSession session(scratch / L"Kestrine\\Backups");
    session.BeginPass();
    // Each file is removed as soon as it is saved, so its presence later can only come from the
    // restore.
    for (const std::wstring* path : {&first, &second, &third}) {
        testing::WriteFileBytes(*path, "MZ saved");
        ASSERT_TRUE(session.SaveFile(*path));
        RemoveFile(*path);
    }
    struct Told {
        std::size_t done, total;
        std::wstring place;
        bool operator==(const Told& o) const { return done == o.done && total == o.total && place == o.place; }
    };
    std::vector<Told> told;
    RestoreRequest request{session.Folder(), scratch / L"Kestrine", Places()};
    // Positions count from 0 in the manifest. Of {2, 0, 7}, 7 is dropped, which gives a total of
    // 2, and the others go back in manifest order: first, then third.
    request.chosen = std::vector<std::size_t>{2, 0, 7};  // 7: no such item
    request.progress = [&](std::size_t done, std::size_t total, const std::wstring& place) {
        told.push_back(Told{done, total, place});
    };
    EXPECT_EQ(RestoreBackupFolder(request),
              (std::vector<std::wstring>{L"Restored 2 of 2 items\r\n", L"Restored : " + first + L"\r\n",
                                         L"Restored : " + third + L"\r\n"}));
    // The callback comes before each item with the number already done, and once more at the end
    // with an empty place: 0 of 2, 1 of 2, then 2 of 2.
    EXPECT_TRUE(told == (std::vector<Told>{{0, 2, first}, {1, 2, third}, {2, 2, L""}}));
    EXPECT_TRUE(Exists(first));
    EXPECT_FALSE(Exists(second)) << "an item left unticked came back";
    EXPECT_TRUE(Exists(third));

    // An empty choice is not the same as none: left unset, the request restores everything; set to
    // an empty list, it restores nothing and reports 0 of 0.
    request.chosen = std::vector<std::size_t>{};
    EXPECT_EQ(RestoreBackupFolder(request), std::vector<std::wstring>{L"Restored 0 of 0 items\r\n"});
    EXPECT_FALSE(Exists(second));
}

// A TAB in a key's or a value's name once split its manifest line: the item
// was removed and could not come back.
TEST(RestoreOfTabNames, AKeyAndAValueWithATabInTheirNamesComeBack) {
    ScratchFolder scratch(L"restoretab");
    Planted planted;
    const std::wstring value = planted.RunValue(L"tab\tvalue");
    PlantRunValue(value, L"c:\\windows\\tabbed.exe");
    const std::wstring key = planted.ServiceKey(L"tab\tkey");
    testing::CreateKeyAt(RegistryRoot::LocalMachine, key);
    const DWORD number = 3;
    // The value inside the key has a TAB in its name too, so the saved key file is tested with one
    // as well as the manifest line.
    testing::PlantValue(RegistryRoot::LocalMachine, key, L"Start\tup", REG_DWORD, &number, sizeof number);

    BackupSession session(scratch / L"Kestrine\\Backups");
    session.BeginPass();
    ASSERT_TRUE(session.SaveValue(RegistryRoot::CurrentUser, kRun, value));
    ASSERT_TRUE(session.SaveKey(RegistryRoot::LocalMachine, key));
    DeleteRunValue(value);
    testing::UnlockAndDelete(RegistryRoot::LocalMachine, key);

    // The report shows the names with their real TAB, not with whatever form the manifest stores
    // it in.
    const std::wstring valuePlace = kHkcuRun + L"\\" + value, keyPlace = L"HKEY_LOCAL_MACHINE\\" + key;
    EXPECT_EQ(RestoreBackupFolder(RestoreRequest{session.Folder(), scratch / L"Kestrine", Places()}),
              (std::vector<std::wstring>{L"Restored 2 of 2 items\r\n", L"Restored : " + valuePlace + L"\r\n",
                                         L"Restored : " + keyPlace + L"\r\n"}));
    EXPECT_EQ(testing::ReadValue(RegistryRoot::CurrentUser, kRun, value).bytes, Utf16(L"c:\\windows\\tabbed.exe"));
    EXPECT_EQ(testing::ReadValue(RegistryRoot::LocalMachine, key, L"Start\tup").bytes,
              std::string(reinterpret_cast<const char*>(&number), sizeof number));
}

// Keys and values are written through the registry, not imported: what is
// read back of a restored tree is written out to the saved file byte for
// byte, every value type and a registry link below the key included.
TEST(RestoreExactly, ARestoredKeyTreeWrittenOutIsTheSavedFile) {
    ScratchFolder scratch(L"restoretree");
    Planted planted;
    const std::wstring key = planted.ServiceKey(L"tree");
    // Creates the levels in between as well, so the saved tree is three keys deep.
    testing::CreateKeyAt(RegistryRoot::LocalMachine, key + L"\\Parameters\\Deeper");
    const std::string text = Utf16(L"%SystemRoot%\\x.exe");
    testing::PlantValue(RegistryRoot::LocalMachine, key, L"ImagePath", REG_EXPAND_SZ, text.data(),
                        static_cast<DWORD>(text.size()));
    const DWORD number = 2;
    testing::PlantValue(RegistryRoot::LocalMachine, key, L"Start", REG_DWORD, &number, sizeof number);
    std::string blob(300, '\0');
    // The product is cut to one byte: i = 37 gives 259, stored as 3. As 7 and 256 share no factor,
    // the first 256 bytes hold every byte value once, line break and NUL codes included.
    for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>(i * 7);
    testing::PlantValue(RegistryRoot::LocalMachine, key + L"\\Parameters", L"Blob", REG_BINARY, blob.data(),
                        static_cast<DWORD>(blob.size()));
    // The explicit length of 5 keeps the NULs inside: a, NUL, b, NUL, NUL, the two strings and the
    // empty one that ends the list. Without it the string would stop after the a.
    const std::wstring multi(L"a\0b\0\0", 5);
    testing::PlantValue(RegistryRoot::LocalMachine, key + L"\\Parameters", L"Multi", REG_MULTI_SZ, multi.data(),
                        static_cast<DWORD>(multi.size() * sizeof(wchar_t)));
    // An empty name stands for the key's default value, which .reg files write differently from
    // named values.
    testing::PlantValue(RegistryRoot::LocalMachine, key + L"\\Parameters\\Deeper", L"", REG_SZ, text.data(),
                        static_cast<DWORD>(text.size()));
    // A value with a type but no data, so that the length 0 has to survive the round trip too.
    testing::PlantValue(RegistryRoot::LocalMachine, key + L"\\Parameters\\Deeper", L"Empty", REG_NONE, nullptr, 0);
    testing::PlantKeyLink(RegistryRoot::LocalMachine, key + L"\\Link", L"SOFTWARE\\KestrineRestoreLinkTarget");

    BackupSession session(scratch / L"Kestrine\\Backups");
    session.BeginPass();
    ASSERT_TRUE(session.SaveKey(RegistryRoot::LocalMachine, key));
    testing::UnlockAndDelete(RegistryRoot::LocalMachine, key);
    // If the key were still there, the comparison below could succeed without the restore having
    // written anything.
    ASSERT_FALSE(testing::KeyIsThere(RegistryRoot::LocalMachine, key));

    const std::wstring place = L"HKEY_LOCAL_MACHINE\\" + key;
    EXPECT_EQ(RestoreBackupFolder(RestoreRequest{session.Folder(), scratch / L"Kestrine", Places()}),
              (std::vector<std::wstring>{L"Restored 1 of 1 items\r\n", L"Restored : " + place + L"\r\n"}));
    const auto manifest = TextOfUtf16File(testing::ReadFileBytes(session.Folder() + L"\\backup.txt"));
    ASSERT_TRUE(manifest);
    const std::vector<ManifestEntry> entries = ParseManifest(*manifest);
    ASSERT_EQ(entries.size(), 1u);
    // The saved file's name is taken from the manifest, since the session chooses it.
    const auto saved = TextOfUtf16File(testing::ReadFileBytes(session.Folder() + L"\\" + entries[0].name));
    ASSERT_TRUE(saved);
    const auto restored = ReadKeyTree(RegistryRoot::LocalMachine, key);
    ASSERT_TRUE(restored);
    // Reads the restored tree from the registry and turns it into .reg text again. Any difference
    // in type, data, name or order would show as a different text.
    EXPECT_TRUE(RegFileText(*restored) == *saved) << std::string(saved->begin(), saved->end());
    // The link is a link again, not a key of its own with the value in it.
    EXPECT_TRUE(testing::DeleteKeyLink(RegistryRoot::LocalMachine, key + L"\\Link"));
}

// Takes the high half first, as the number is read, while FILETIME stores the low half first.
FILETIME Time(DWORD high, DWORD low) { return FILETIME{low, high}; }

TEST(RestoreExactly, FilesGetTheirAttributesAndTimesAndKeysTheirAccessList) {
    ScratchFolder scratch(L"restoreexact");
    Planted planted;
    const std::wstring file = planted.WindowsFile(L"stamped.dll");
    testing::WriteFileBytes(file, "MZ stamped");
    const FILETIME written = Time(0x01d10000, 0x22345678);
    {
        // The right to write attributes is all SetFileTime needs. The handle shares the file with
        // nobody, so the block closes it before the backup has to read the file.
        HANDLE handle = ::CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        const FILETIME created = Time(0x01d00000, 0x12345678);
        EXPECT_TRUE(::SetFileTime(handle, &created, nullptr, &written));
        ::CloseHandle(handle);
    }
    const DWORD attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), attributes));

    // A protected list that takes nothing from the parent key: full access for the system and
    // administrators, read access for everyone. A key created anew would inherit another list, so
    // finding this one shows that it was put back.
    const std::wstring locked = L"D:P(A;;KA;;;SY)(A;;KA;;;BA)(A;;KR;;;WD)";
    const std::wstring lockedKey = planted.ServiceKey(L"locked");
    testing::CreateKeyAt(RegistryRoot::LocalMachine, lockedKey);
    const DWORD number = 7;
    testing::PlantValue(RegistryRoot::LocalMachine, lockedKey, L"Start", REG_DWORD, &number, sizeof number);
    ASSERT_TRUE(testing::SetDaclText(RegistryRoot::LocalMachine, lockedKey, locked));
    // A key a cleaner opened up before it read it keeps the list from before.
    const std::wstring openedKey = planted.ServiceKey(L"openedup");
    testing::CreateKeyAt(RegistryRoot::LocalMachine, openedKey);
    ASSERT_TRUE(testing::SetDaclText(RegistryRoot::LocalMachine, openedKey, locked));
    const std::wstring before = AccessListText(SaveKeyAccess(RegistryRoot::LocalMachine, openedKey));
    // Makes sure that the list reads back as the same text, because the comparisons after the
    // restore rely on it.
    ASSERT_EQ(before, locked);
    // Now everyone has full access. This is the list the key really has when it is saved, so the
    // earlier one has to be handed to the session as text.
    ASSERT_TRUE(testing::SetDaclText(RegistryRoot::LocalMachine, openedKey, L"D:(A;;KA;;;WD)"));

    BackupSession session(scratch / L"Kestrine\\Backups");
    session.BeginPass();
    ASSERT_TRUE(session.SaveFile(file));
    ASSERT_TRUE(session.SaveKey(RegistryRoot::LocalMachine, lockedKey));
    ASSERT_TRUE(session.SaveOpenedUpKey(RegistryRoot::LocalMachine, openedKey, before));
    RemoveFile(file);
    testing::UnlockAndDelete(RegistryRoot::LocalMachine, lockedKey);
    testing::UnlockAndDelete(RegistryRoot::LocalMachine, openedKey);

    const RestoreRequest request{session.Folder(), scratch / L"Kestrine", Places()};
    // The items come back in the order they were saved, each with its own line.
    EXPECT_EQ(RestoreBackupFolder(request),
              (std::vector<std::wstring>{L"Restored 3 of 3 items\r\n", L"Restored : " + file + L"\r\n",
                                         L"Restored : HKEY_LOCAL_MACHINE\\" + lockedKey + L"\r\n",
                                         L"Restored : HKEY_LOCAL_MACHINE\\" + openedKey + L"\r\n"}));
    // Compares the whole attribute word, so an attribute lost or added by the restore fails here.
    EXPECT_EQ(::GetFileAttributesW(file.c_str()), attributes);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data));
    // Wine keeps the write time a program sets, not the creation time.
    EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, written.dwHighDateTime);
    EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, written.dwLowDateTime);
    EXPECT_EQ(testing::DaclText(RegistryRoot::LocalMachine, lockedKey), locked);
    EXPECT_EQ(testing::ReadValue(RegistryRoot::LocalMachine, lockedKey, L"Start").bytes,
              std::string(reinterpret_cast<const char*>(&number), sizeof number));
    // The list from before the key was opened up, not the one it had at the moment of saving.
    EXPECT_EQ(testing::DaclText(RegistryRoot::LocalMachine, openedKey), locked);

    // A manifest written before files had stamps still restores.
    RemoveFile(file);
    const auto text = TextOfUtf16File(testing::ReadFileBytes(session.Folder() + L"\\backup.txt"));
    ASSERT_TRUE(text);
    std::vector<ManifestEntry> entries = ParseManifest(*text);
    ASSERT_EQ(entries.size(), 3u);
    // Without its stamp the entry writes a line in the older form. The new manifest holds this one
    // line, which is why the same request now reports 1 of 1.
    entries[0].stamp.reset();
    testing::WriteFileBytes(session.Folder() + L"\\backup.txt", Utf16FileBytes(ManifestLine(entries[0])));
    EXPECT_EQ(RestoreBackupFolder(request),
              (std::vector<std::wstring>{L"Restored 1 of 1 items\r\n", L"Restored : " + file + L"\r\n"}));
    // With no stamp in the manifest just the contents are checked, not the times or attributes.
    EXPECT_EQ(testing::ReadFileBytes(file), "MZ stamped");
}

TEST(BackupOfLineBreakNames, AKeyWithCrLfBelowItIsNotExportedAndStillDeleted) {
    ScratchFolder scratch(L"crlf");
    testing::TestKey key(RegistryRoot::LocalMachine, L"crlf");
    const std::wstring device = key.Plant(L"device");
    // Written raw into a .reg header, this name would close the bracket after the a and start a
    // second header for a key under HKEY_CURRENT_USER. The backslashes in it also make further
    // levels of keys.
    testing::CreateKeyAt(RegistryRoot::LocalMachine, device + L"\\a]\r\n[HKEY_CURRENT_USER\\Software\\KestrineInjected");
    const std::string injected = Utf16(L"1");
    testing::PlantValue(RegistryRoot::LocalMachine, device, L"v\r\n[x]", REG_SZ, injected.data(),
                        static_cast<DWORD>(injected.size()));

    BackupSession session(scratch / L"Kestrine\\Backups");
    session.BeginPass();
    // The value's own name holds a line break, so saving it alone is refused as well.
    EXPECT_FALSE(session.SaveValue(RegistryRoot::LocalMachine, device, L"v\r\n[x]"));
    // The failed backup does not stop the deletion. The result carries both facts apart: the key
    // was removed, and its backup failed.
    const ScanItem removed = DeleteDeviceKey(session, RegistryRoot::LocalMachine, key.path(), L"device");
    EXPECT_EQ(removed.outcome, Outcome::Removed);
    EXPECT_EQ(removed.backup, BackupState::Failed);
    EXPECT_FALSE(testing::KeyIsThere(RegistryRoot::LocalMachine, device)) << "the deletion goes on";
    // An empty path means that neither of the two refused saves left a pass folder behind.
    EXPECT_EQ(session.Folder(), L"") << "nothing was exported";
    EXPECT_FALSE(testing::KeyIsThere(RegistryRoot::CurrentUser, L"Software\\KestrineInjected"));
}

}  // namespace
}  // namespace kestrine
