// Emptying the temporary folder, on a planted tree in a scratch folder of its
// own, and the refusal of folders that are not temporary. Only the pass's
// step tests empty the account's real LocalAppData\Temp, where no other
// test keeps its files (a session folder of a test lives only as long as
// that test).
#include "pass/temp_folder_clean.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/handles.h"
#include "test_support.h"
#include "recorded_report.h"

namespace kestrine {
namespace {

using testing::RecordedReport;

using testing::HeldOpenFile;
using testing::ScratchFolder;

void PlantFile(const std::wstring& path, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
    testing::WriteFileBytes(path, "temp");
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), attributes));
}

void PlantFolder(const std::wstring& path) { ASSERT_TRUE(::CreateDirectoryW(path.c_str(), nullptr)); }

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(TempFolderClean, EmptiesTheTreePastWhatIsInUseAndNeverEntersALink) {
    ScratchFolder outside(L"outside");
    ScratchFolder temp(L"tempclean");
    // What links point to: a folder with a canary, and an empty folder (on
    // Wine, RemoveDirectory through a link would remove that one).
    PlantFolder(outside / L"full");
    PlantFile(outside / L"full\\canary.txt");
    PlantFolder(outside / L"empty");

    PlantFile(temp / L"plain.tmp");
    PlantFile(temp / L"readonly.tmp", FILE_ATTRIBUTE_READONLY);
    PlantFile(temp / L"hidden.tmp", FILE_ATTRIBUTE_HIDDEN);
    PlantFile(temp / L"system.tmp", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
    PlantFolder(temp / L"a");
    PlantFolder(temp / L"a\\b");
    PlantFolder(temp / L"a\\b\\c");
    PlantFile(temp / L"a\\b\\c\\deep.tmp", FILE_ATTRIBUTE_READONLY);
    PlantFolder(temp / L"a\\hidden folder");
    ASSERT_TRUE(::SetFileAttributesW((temp / L"a\\hidden folder").c_str(), FILE_ATTRIBUTE_HIDDEN));
    // A busy folder early in the walk, with removable things beside the file in use.
    PlantFolder(temp / L"0busy");
    PlantFile(temp / L"0busy\\in use.tmp");
    PlantFile(temp / L"0busy\\free.tmp");
    PlantFolder(temp / L"0busy\\inner");
    PlantFile(temp / L"0busy\\inner\\x.tmp");
    HeldOpenFile inUse(temp / L"0busy\\in use.tmp");
    ASSERT_TRUE(inUse.held());
    PlantFolder(temp / L"zlater");
    PlantFile(temp / L"zlater\\after.tmp");
    // A folder another program holds without sharing deletion (its current
    // folder, say): it stays, and is still emptied.
    PlantFolder(temp / L"1held");
    PlantFile(temp / L"1held\\inside.tmp");
    const platform::KernelHandle held(::CreateFileW((temp / L"1held").c_str(), FILE_LIST_DIRECTORY,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(held);
    ASSERT_TRUE(testing::PlantFolderLink(outside / L"full", temp / L"link to full"));
    ASSERT_TRUE(testing::PlantFolderLink(outside / L"empty", temp / L"a\\link to empty"));

    FindFilesInSubdirectory(temp.path() + L"\\");

    EXPECT_TRUE(platform::FolderExists(temp.path())) << "the folder given stays";
    EXPECT_TRUE(platform::FileExists(temp / L"0busy\\in use.tmp"));
    EXPECT_TRUE(platform::FolderExists(temp / L"0busy"));
    EXPECT_TRUE(platform::FolderExists(temp / L"1held"));
    for (const wchar_t* gone : {L"plain.tmp", L"readonly.tmp", L"hidden.tmp", L"system.tmp", L"a\\b",
                                L"0busy\\free.tmp", L"0busy\\inner", L"1held\\inside.tmp", L"zlater"})
        EXPECT_FALSE(Exists(temp / gone)) << std::string(gone, gone + wcslen(gone));
    // Nothing behind a link is touched.
    EXPECT_TRUE(platform::FileExists(outside / L"full\\canary.txt"));
    EXPECT_TRUE(platform::FolderExists(outside / L"empty"));
    // Wine cannot remove a Unix link through its own calls, so there the
    // links stay, and with them the folder "a" that holds one.
    for (const wchar_t* link : {L"link to full", L"a\\link to empty"}) {
        const auto attributes = platform::FileAttributes(temp / link);
        if (attributes) {
            EXPECT_TRUE(*attributes & FILE_ATTRIBUTE_REPARSE_POINT);
        }
    }
    EXPECT_TRUE(testing::RemoveFolderLink(temp / L"link to full"));
    EXPECT_TRUE(testing::RemoveFolderLink(temp / L"a\\link to empty"));
}

TEST(TempFolderClean, AFolderThatIsNotThereOrIsReachedThroughALinkIsLeftAlone) {
    ScratchFolder scratch(L"tempmissing");
    FindFilesInSubdirectory(scratch / L"missing\\");
    FindFilesInSubdirectory(L"");
    EXPECT_FALSE(Exists(scratch / L"missing"));

    ScratchFolder outside(L"templinked");
    PlantFolder(outside / L"Temp");
    PlantFile(outside / L"Temp\\canary.txt");
    ASSERT_TRUE(testing::PlantFolderLink(outside.path(), scratch / L"via"));
    ASSERT_TRUE(testing::PlantFolderLink(outside / L"Temp", scratch / L"Temp"));
    FindFilesInSubdirectory(scratch / L"via\\Temp");  // a link on the way
    FindFilesInSubdirectory(scratch / L"Temp");        // itself a link
    EXPECT_TRUE(platform::FileExists(outside / L"Temp\\canary.txt"));
    EXPECT_TRUE(testing::RemoveFolderLink(scratch / L"via"));
    EXPECT_TRUE(testing::RemoveFolderLink(scratch / L"Temp"));
}

TEST(TempFolderClean, OnlyATemporaryFolderOrItsSessionFolderMayBeEmptied) {
    const std::vector<std::wstring> temporary = {L"C:\\users\\me\\AppData\\Local\\Temp", L"C:\\windows\\Temp\\",
                                                 L"C:\\Temp"};
    const std::vector<std::wstring> system = {L"C:\\windows", L"C:\\windows\\system32", L"C:\\users\\me",
                                              L"C:\\Temp\\Program Files"};
    struct Case {
        const wchar_t* folder;
        bool temporary;
    };
    const Case cases[] = {
        {L"C:\\users\\me\\AppData\\Local\\Temp\\", true},
        {L"c:\\USERS\\me\\appdata\\local\\TEMP", true},
        {L"C:\\users\\me\\AppData\\Local\\Temp\\2\\", true},  // a terminal server's session folder
        {L"C:\\users\\me\\AppData\\Local\\Temp\\12", true},
        {L"C:\\windows\\Temp", true},  // inside the Windows folder, holding none of the kept ones
        {L"C:\\windows\\Temp\\3\\", true},
        {L"", true},  // names no folder: there is nothing to empty
        // Named like one, but not one of them: whatever TMP says.
        {L"C:\\users\\me\\Temp\\", false},
        {L"C:\\users\\me\\AppData\\Local\\Tmp", false},
        {L"C:\\users\\me\\Documents\\Temp", false},
        {L"C:\\users\\other\\AppData\\Local\\Temp", false},
        {L"C:\\users\\me\\AppData\\Local\\Temp\\2a", false},
        {L"C:\\users\\me\\AppData\\Local\\Temp\\Photos", false},
        {L"C:\\users\\me\\AppData\\Local\\Temp\\2\\3", false},
        {L"C:\\users\\me\\AppData\\Local", false},
        {L"C:\\windows\\Temp\\..\\Temp\\..", false},
        {L"C:\\Temp", false},  // listed, but holds one of the folders kept
        {L"C:\\Temp\\1", true},
        {L"\\\\server\\share\\Temp\\", false},
        {L"C:\\", false},
        {L"C:\\windows\\", false},
        {L"C:\\users\\", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsTemporaryFolder(c.folder, temporary, system), c.temporary)
            << std::string(c.folder, c.folder + wcslen(c.folder));
    }
    // The pass's folders are the account's and the Windows folder's, as the system reports them.
    ScanState state;
    state.WinDir = platform::WindowsFolder();
    const std::vector<std::wstring> expected = {platform::LocalAppDataFolder() + L"\\Temp", state.WinDir + L"\\Temp"};
    EXPECT_EQ(TemporaryFolders(state), expected);
    EXPECT_FALSE(platform::LocalAppDataFolder().empty());
    // The profile the pass keeps is the one the system reports.
    wchar_t environment[MAX_PATH] = {};
    ASSERT_GT(::GetEnvironmentVariableW(L"USERPROFILE", environment, MAX_PATH), 0u);
    EXPECT_EQ(platform::UserProfileFolder(), environment);
    EXPECT_TRUE(platform::FolderExists(platform::UserProfileFolder()));
}

TEST(TempFolderClean, ThePassStepWritesItsLineOrRefuses) {
    testing::SessionTempFolder session;
    std::wstring temp = session.path();
    temp.pop_back();
    PlantFile(temp + L"\\old.tmp");
    ScanState state;
    state.TempDir = temp + L"\\";
    state.WinDir = platform::WindowsFolder();
    state.SysDir = platform::SystemFolder();
    // The program run from inside the temp folder (a zip opened without
    // unpacking): its list, log and backups stay, the rest of its folder goes.
    ::CreateDirectoryW((temp + L"\\Temp1_kestrine.zip").c_str(), nullptr);
    const std::wstring program = temp + L"\\Temp1_kestrine.zip";
    ::CreateDirectoryW((program + L"\\KS Backups").c_str(), nullptr);
    ::CreateDirectoryW((program + L"\\KS Backups\\2026-12-22 08-00-00").c_str(), nullptr);
    for (const wchar_t* name : {L"reflist.dll", L"KS LogFile.txt", L"readme.txt", L"KS Backups\\2026-12-22 08-00-00\\file-0001.saved"})
        PlantFile(program + L"\\" + name);
    const std::vector<std::wstring> programFiles = {program + L"\\reflist.dll", program + L"\\ks logfile.txt",
                                                    program + L"\\KS Backups\\"};
    RecordedReport cleaned;
    testing::RecordingBackups backups;
    cleaned.text = testing::Rendered(PassStep::TempFolder, CleanTempFolder(FindTempFolder(state), programFiles, backups));
    EXPECT_EQ(cleaned.text, L"Attempted Clean Of Temp folder.\r\n");
    // The journal names the clean before it begins and after it ends.
    EXPECT_EQ(backups.journal, (std::vector<std::wstring>{L"begin " + state.TempDir + L" ()", L"done " + state.TempDir}));
    EXPECT_FALSE(Exists(temp + L"\\old.tmp"));
    EXPECT_FALSE(Exists(program + L"\\readme.txt"));
    for (const wchar_t* name : {L"reflist.dll", L"KS LogFile.txt", L"KS Backups\\2026-12-22 08-00-00\\file-0001.saved"})
        EXPECT_TRUE(Exists(program + L"\\" + name)) << name;

    // The same folder taken for the Windows folder's parent: refused, nothing removed.
    PlantFile(temp + L"\\kept.tmp");
    state.WinDir = temp + L"\\windows";
    RecordedReport refused;
    backups.journal.clear();
    refused.text = testing::Rendered(PassStep::TempFolder, CleanTempFolder(FindTempFolder(state), {}, backups));
    EXPECT_EQ(refused.text, L"Temp folder not cleaned: " + state.TempDir + L" is not a temporary folder\r\n");
    EXPECT_TRUE(backups.journal.empty()) << "nothing begun";
    EXPECT_TRUE(Exists(temp + L"\\kept.tmp"));
}

// Folders made for a test where none were, and removed again with all they
// hold: only what the test made goes.
class MadeFolders {
public:
    MadeFolders() = default;
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;
    ~MadeFolders() {
        for (auto at = made_.rbegin(); at != made_.rend(); ++at) testing::RemoveTree(*at);
    }
    // Makes the folder and every missing one above it.
    void Make(const std::wstring& folder) {
        for (std::size_t at = folder.find(L'\\', 3);; at = folder.find(L'\\', at + 1)) {
            const std::wstring prefix = folder.substr(0, at);
            if (::CreateDirectoryW(prefix.c_str(), nullptr)) made_.push_back(prefix);
            if (at == std::wstring::npos) break;
        }
        ASSERT_TRUE(platform::FolderExists(folder)) << std::string(folder.begin(), folder.end());
    }

private:
    std::vector<std::wstring> made_;
};

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// TMP and TEMP come from the user's own environment, which the user's
// programs can write: each folder they were found to be pointed at is refused
// with its line and keeps its canary byte for byte, while the account's
// LocalAppData\Temp and a session folder in it are emptied.
TEST(TempFolderClean, TmpOnlyChoosesAmongTheTemporaryFoldersAndEverythingElseKeepsItsFiles) {
    const std::wstring profile = platform::UserProfileFolder();
    const std::wstring users = platform::UsersFolder();
    const std::wstring localTemp = platform::LocalAppDataFolder() + L"\\Temp";
    ASSERT_FALSE(profile.empty());
    ASSERT_FALSE(users.empty());
    const std::wstring session = localTemp + L"\\" + std::to_wstring(::GetCurrentProcessId() % 100000 * 100 + 7);
    const std::wstring sessionLink = session + L"1";
    ScratchFolder outside(L"temprule");
    const std::string canary = "thesis, chapter 1\r\n";
    testing::WriteFileBytes(outside / L"canary.txt", canary);

    MadeFolders made;
    made.Make(localTemp);
    made.Make(session);
    ASSERT_TRUE(testing::PlantFolderLink(outside.path(), sessionLink));
    struct Case {
        std::wstring tmp;
        bool cleaned;
    };
    const std::vector<Case> cases = {
        // The prefix's Documents is a link to the host's home: another real
        // folder of the profile stands in.
        {profile + L"\\Favorites\\Temp", false},
        {users + L"\\Public\\Desktop\\Tmp", false},
        {L"C:\\Temp", false},
        {platform::ProgramDataFolder() + L"\\SomeApp\\Temp", false},
        {platform::ProgramFilesFolder() + L"\\SomeApp\\Temp\\7", false},
        {users + L"\\" + testing::UniqueName(L"other") + L"\\AppData\\Local\\Temp", false},
        {sessionLink, false},  // a session folder that is a link
        {session, true},
        {localTemp, true},
    };
    for (const Case& c : cases) {
        if (c.tmp == sessionLink) continue;
        made.Make(c.tmp);
        testing::WriteFileBytes(c.tmp + L"\\canary.txt", canary);
        PlantFolder(c.tmp + L"\\inner");
        testing::WriteFileBytes(c.tmp + L"\\inner\\canary.txt", canary);
    }
    for (const Case& c : cases) {
        ScanState state;
        state.TempDir = c.tmp + L"\\";
        state.WinDir = platform::WindowsFolder();
        state.SysDir = platform::SystemFolder();
        RecordedReport report;
        testing::RecordingBackups backups;
        report.text = testing::Rendered(PassStep::TempFolder, CleanTempFolder(FindTempFolder(state), {}, backups));
        const std::wstring refused = L"Temp folder not cleaned: " + state.TempDir + L" is not a temporary folder\r\n";
        EXPECT_EQ(report.text, c.cleaned ? L"Attempted Clean Of Temp folder.\r\n" : refused) << Narrow(c.tmp);
        EXPECT_TRUE(platform::FolderExists(c.tmp)) << Narrow(c.tmp);
        if (c.cleaned || c.tmp == sessionLink) continue;
        EXPECT_EQ(testing::ReadFileBytes(c.tmp + L"\\canary.txt"), canary) << Narrow(c.tmp);
        EXPECT_EQ(testing::ReadFileBytes(c.tmp + L"\\inner\\canary.txt"), canary) << Narrow(c.tmp);
    }
    EXPECT_FALSE(Exists(session + L"\\canary.txt"));
    // The real one is emptied, the session folders in it too; the link in it
    // is never entered (Wine cannot remove a Unix link, so there it stays).
    for (const std::wstring& left : testing::NamesMatching(localTemp + L"\\*")) {
        if (left == L"." || left == L"..") continue;
        EXPECT_EQ(localTemp + L"\\" + left, sessionLink) << Narrow(left) << " is left in " << Narrow(localTemp);
    }
    EXPECT_EQ(testing::ReadFileBytes(outside / L"canary.txt"), canary);
    if (Exists(sessionLink)) {
        EXPECT_TRUE(testing::RemoveFolderLink(sessionLink));
    }
}

// The walk's subfolder swapped for a link in the moment between its listing
// and its opening: what the link points to keeps everything, the folder
// behind it included, and the walk goes on past it.
TEST(TempFolderClean, AFolderSwappedForALinkAfterItWasListedIsNeitherEnteredNorRemoved) {
    struct Case {
        const wchar_t* target;  // what the link points to
        bool withFiles;         // else an empty folder, which RemoveDirectory through the link would remove
    };
    const Case cases[] = {{L"full", true}, {L"empty", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.target));
        ScratchFolder outside(L"swaptarget");
        ScratchFolder temp(L"swaptemp");
        PlantFolder(outside / c.target);
        if (c.withFiles) {
            PlantFile(outside / c.target + L"\\canary.txt", FILE_ATTRIBUTE_READONLY);
            PlantFolder(outside / c.target + L"\\inner");
            PlantFile(outside / c.target + L"\\inner\\canary.txt");
        }
        PlantFolder(temp / L"swapped");
        PlantFile(temp / L"swapped\\old.tmp");
        PlantFolder(temp / L"zlater");
        PlantFile(temp / L"zlater\\old.tmp");
        int swaps = 0;
        const BetweenCheckAndOpen swap = [&](const std::wstring& subfolder) {
            if (subfolder != temp / L"swapped") return;
            ++swaps;
            ASSERT_TRUE(::MoveFileW(subfolder.c_str(), (outside / L"moved away").c_str()));
            ASSERT_TRUE(testing::PlantFolderLink(outside / c.target, subfolder));
        };

        FindFilesInSubdirectory(temp.path(), {}, swap);

        EXPECT_EQ(swaps, 1);
        EXPECT_TRUE(platform::FolderExists(outside / c.target));
        if (c.withFiles) {
            EXPECT_TRUE(platform::FileExists(outside / c.target + L"\\canary.txt"));
            EXPECT_TRUE(platform::FileAttributes(outside / c.target + L"\\canary.txt").value_or(0) &
                        FILE_ATTRIBUTE_READONLY);
            EXPECT_TRUE(platform::FileExists(outside / c.target + L"\\inner\\canary.txt"));
        }
        EXPECT_TRUE(platform::FileExists(outside / L"moved away\\old.tmp"));
        EXPECT_FALSE(Exists(temp / L"zlater")) << "the walk goes on past the swapped folder";
        EXPECT_TRUE(testing::RemoveFolderLink(temp / L"swapped"));
        ::SetFileAttributesW((outside / c.target + L"\\canary.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// A second name in the temporary folder for a file elsewhere: only that name
// goes, and the file keeps its attributes; a read-only one keeps the name too.
TEST(TempFolderClean, AHardLinkLosesOnlyItsNameAndNeverTheFilesAttributes) {
    ScratchFolder outside(L"hardlinked");
    ScratchFolder temp(L"hardlinktemp");
    struct Case {
        const wchar_t* name;
        DWORD attributes;
        bool nameStays;
    };
    const Case cases[] = {
        {L"readonly hidden system.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, true},
        {L"hidden system.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE, false},
    };
    for (const Case& c : cases) {
        testing::WriteFileBytes(outside / c.name, "the user's file");
        ASSERT_TRUE(::SetFileAttributesW((outside / c.name).c_str(), c.attributes));
        ASSERT_TRUE(::CreateHardLinkW((temp / c.name).c_str(), (outside / c.name).c_str(), nullptr));
    }
    PlantFile(temp / L"own readonly.tmp", FILE_ATTRIBUTE_READONLY);

    FindFilesInSubdirectory(temp.path());

    for (const Case& c : cases) {
        const std::string label(c.name, c.name + wcslen(c.name));
        EXPECT_EQ(platform::FileAttributes(outside / c.name), std::optional<std::uint32_t>(c.attributes)) << label;
        EXPECT_EQ(testing::ReadFileBytes(outside / c.name), "the user's file") << label;
        EXPECT_EQ(Exists(temp / c.name), c.nameStays) << label;
        ::SetFileAttributesW((outside / c.name).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    EXPECT_FALSE(Exists(temp / L"own readonly.tmp")) << "a file of its own is still reset and removed";
}

}  // namespace
}  // namespace kestrine
