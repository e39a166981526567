// Emptying the temporary folder, on a planted tree in a scratch folder of its
// own (never the prefix's real temporary folder: other tests keep their files
// there), and the refusal of folders that are not temporary.
#include "pass/temp_folder_clean.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/folders.h"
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
    ASSERT_TRUE(testing::PlantFolderLink(outside / L"full", temp / L"link to full"));
    ASSERT_TRUE(testing::PlantFolderLink(outside / L"empty", temp / L"a\\link to empty"));

    FindFilesInSubdirectory(temp.path() + L"\\");

    EXPECT_TRUE(platform::FolderExists(temp.path())) << "the folder given stays";
    EXPECT_TRUE(platform::FileExists(temp / L"0busy\\in use.tmp"));
    EXPECT_TRUE(platform::FolderExists(temp / L"0busy"));
    for (const wchar_t* gone : {L"plain.tmp", L"readonly.tmp", L"hidden.tmp", L"system.tmp", L"a\\b",
                                L"0busy\\free.tmp", L"0busy\\inner", L"zlater"})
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

TEST(TempFolderClean, AFolderThatIsNotThereIsLeftAlone) {
    ScratchFolder scratch(L"tempmissing");
    FindFilesInSubdirectory(scratch / L"missing\\");
    FindFilesInSubdirectory(L"");
    EXPECT_FALSE(Exists(scratch / L"missing"));
}

TEST(TempFolderClean, OnlyATemporaryFolderMayBeEmptied) {
    const std::vector<std::wstring> system = {L"C:\\windows", L"C:\\windows\\system32", L"C:\\users\\me",
                                              L"C:\\Temp\\Program Files"};
    struct Case {
        const wchar_t* folder;
        bool temporary;
    };
    const Case cases[] = {
        {L"C:\\users\\me\\Temp\\", true},
        {L"C:\\users\\me\\AppData\\Local\\TEMP", true},
        {L"C:\\users\\me\\tmp\\", true},
        {L"C:\\users\\me\\Temp\\2\\", true},   // a terminal server's session folder
        {L"C:\\users\\me\\Temp\\12", true},
        {L"C:\\windows\\Temp\\", true},      // inside the Windows folder, holding none of them
        {L"", true},                         // names no folder: there is nothing to empty
        // Any other name: a user's own folders, whatever TMP says.
        {L"C:\\users\\me\\Documents\\", false},
        {L"C:\\users\\me\\Temporary", false},
        {L"C:\\users\\me\\Temp\\2a", false},
        {L"C:\\users\\me\\Temp\\Photos", false},
        {L"C:\\users\\me\\2", false},
        {L"C:\\Temp\\1\\2", false},
        {L"C:\\win\\", false},
        {L"C:\\users\\Public", false},
        {L"C:\\ProgramData", false},
        {L"C:\\Program Files", false},
        {L"C:\\Temp", false},                  // holds one of the folders kept
        {L"\\\\server\\share\\temp\\", false},  // cannot be looked at: no share answers here
        {L"C:\\", false},
        {L"D:\\", false},
        {L"\\\\server\\share\\", false},
        {L"C:\\Windows\\", false},
        {L"c:\\WINDOWS", false},
        {L"C:\\windows\\System32\\", false},
        {L"C:\\windows\\system32\\..\\", false},
        {L"C:\\Users\\Me\\", false},
        {L"C:\\users\\", false},             // holds the profile
        {L"C:\\users\\me\\Temp\\..\\..\\", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsTemporaryFolder(c.folder, system), c.temporary)
            << std::string(c.folder, c.folder + wcslen(c.folder));
    }
    // What a fresh prefix and a fresh Windows set TMP to.
    EXPECT_TRUE(IsTemporaryFolder(platform::UserProfileFolder() + L"\\Temp\\", system));
    EXPECT_TRUE(IsTemporaryFolder(platform::UserProfileFolder() + L"\\AppData\\Local\\Temp\\", system));
    // The profile the pass keeps is the one the system reports.
    wchar_t environment[MAX_PATH] = {};
    ASSERT_GT(::GetEnvironmentVariableW(L"USERPROFILE", environment, MAX_PATH), 0u);
    EXPECT_EQ(platform::UserProfileFolder(), environment);
    EXPECT_TRUE(platform::FolderExists(platform::UserProfileFolder()));
}

TEST(TempFolderClean, ThePassStepWritesItsLineOrRefuses) {
    ScratchFolder scratch(L"tempstep");
    const std::wstring temp = scratch / L"Temp";
    PlantFolder(temp);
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

// What TMP can be made to name: the pass's step, with a canary in each
// folder that must come through byte for byte.
TEST(TempFolderClean, RefusesWhatTmpCanBePointedAtAndCleansOnlyTemporaryFolders) {
    ScratchFolder scratch(L"temptrap");
    const std::string canary = "thesis, chapter 1\r\n";
    for (const wchar_t* folder : {L"me", L"me\\Photos", L"Documents", L"ProgramData", L"Program Files", L"outside",
                                  L"outside\\Temp", L"aside", L"Temp", L"Temp\\2"})
        PlantFolder(scratch / folder);
    for (const wchar_t* file : {L"me\\thesis.docx", L"me\\Photos\\wedding.jpg", L"Documents\\thesis.docx",
                                L"ProgramData\\settings.ini", L"Program Files\\tool.exe", L"outside\\Temp\\kept.txt",
                                L"aside\\kept.txt", L"Temp\\beside the session.txt"})
        testing::WriteFileBytes(scratch / file, canary);
    PlantFile(scratch / L"Temp\\2\\old.tmp");
    // A folder named Temp reached through a link, and a link named Temp.
    ASSERT_TRUE(testing::PlantFolderLink(scratch / L"outside", scratch / L"via"));
    ASSERT_TRUE(testing::PlantFolderLink(scratch / L"aside", scratch / L"me\\Tmp"));

    struct Case {
        const wchar_t* tmp;
        bool cleaned;
    };
    const Case cases[] = {
        {L"me", false},          // the profile
        {L"Documents", false},
        {L"ProgramData", false},
        {L"Program Files", false},
        {L"via\\Temp", false},   // behind a link
        {L"me\\Tmp", false},     // itself a link
        {L"Temp\\2", true},      // a session's folder: only it is emptied
    };
    for (const Case& c : cases) {
        ScanState state;
        state.TempDir = scratch / c.tmp + L"\\";
        state.WinDir = platform::WindowsFolder();
        state.SysDir = platform::SystemFolder();
        RecordedReport report;
        testing::RecordingBackups backups;
        report.text = testing::Rendered(PassStep::TempFolder, CleanTempFolder(FindTempFolder(state), {}, backups));
        const std::wstring refused = L"Temp folder not cleaned: " + state.TempDir + L" is not a temporary folder\r\n";
        EXPECT_EQ(report.text, c.cleaned ? L"Attempted Clean Of Temp folder.\r\n" : refused)
            << std::string(c.tmp, c.tmp + wcslen(c.tmp));
    }
    EXPECT_FALSE(Exists(scratch / L"Temp\\2\\old.tmp"));
    EXPECT_TRUE(platform::FolderExists(scratch / L"Temp\\2"));
    for (const wchar_t* file : {L"me\\thesis.docx", L"me\\Photos\\wedding.jpg", L"Documents\\thesis.docx",
                                L"ProgramData\\settings.ini", L"Program Files\\tool.exe", L"outside\\Temp\\kept.txt",
                                L"aside\\kept.txt", L"Temp\\beside the session.txt"})
        EXPECT_EQ(testing::ReadFileBytes(scratch / file), canary) << std::string(file, file + wcslen(file));
    EXPECT_TRUE(testing::RemoveFolderLink(scratch / L"via"));
    EXPECT_TRUE(testing::RemoveFolderLink(scratch / L"me\\Tmp"));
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
