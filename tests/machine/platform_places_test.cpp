// The platform's 32-bit places of 64-bit Windows and its protected folders,
// against the prefix (a 64-bit one, as the tests run in).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/folders.h"
#include "platform/protected_folders.h"
#include "platform/registry.h"
#include "test_support.h"

namespace kestrine {
namespace {

using platform::RegistryRoot;
using platform::RegistryView;

TEST(SystemWow64Folder, IsTheRedirectedSystemFolderOfA64BitPrefix) {
    const std::wstring wow = platform::SystemWow64Folder();
    // Ends the test on an empty path, which would pass the next check without naming a folder.
    ASSERT_FALSE(wow.empty());
    EXPECT_NE(wow, platform::SystemFolder());
    // Compares as many characters as the Windows folder has, case included: for C:\windows, the
    // first 10.
    EXPECT_EQ(wow.substr(0, platform::WindowsFolder().size()), platform::WindowsFolder());
}

// The folders a temp folder may never be nor hold, as the shell names them.
TEST(KeptFolders, TheUsersFolderHoldsTheProfileAndBothProgramFilesFoldersExist) {
    const std::wstring users = platform::UsersFolder(), profile = platform::UserProfileFolder();
    ASSERT_FALSE(users.empty());
    EXPECT_EQ(::CompareStringOrdinal(profile.c_str(), static_cast<int>(users.size()), users.c_str(), -1, TRUE),
              CSTR_EQUAL);
    EXPECT_EQ(profile[users.size()], L'\\');
    const std::wstring programFiles = platform::ProgramFilesFolder(), x86 = platform::ProgramFilesX86Folder();
    EXPECT_NE(programFiles, x86);
    for (const std::wstring& folder : {users, programFiles, x86}) {
        const DWORD attributes = ::GetFileAttributesW(folder.c_str());
        // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so a missing folder
        // has to be ruled out first.
        EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) << folder.c_str();
    }
}

TEST(RegistryView, Wow32OpensTheKeyUnderWow6432Node) {
    const std::wstring name = testing::UniqueName(L"view");
    HKEY made = nullptr;
    // Made through the literal Wow6432Node path, so the key's place does not depend on the view
    // being tested.
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, (L"SOFTWARE\\Wow6432Node\\" + name).c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, &made, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(made);
    const std::wstring path = L"SOFTWARE\\" + name;
    EXPECT_TRUE(platform::OpenKey(RegistryRoot::LocalMachine, path, RegistryView::Wow32).result.ok);
    EXPECT_TRUE(platform::OpenKeyWithAccess(RegistryRoot::LocalMachine, path, KEY_READ, RegistryView::Wow32).result.ok);
    EXPECT_FALSE(platform::OpenKey(RegistryRoot::LocalMachine, path).result.ok);  // not in the program's own view
    ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), KEY_WOW64_32KEY, 0);
}

TEST(CreateProtectedFolder, MakesEveryMissingFolderAndAcceptsOneThatExists) {
    testing::ScratchFolder scratch(L"protected");
    const std::wstring deep = scratch / L"Kestrine\\Backups\\pass";
    // Three levels are missing here, and the path ends in a backslash; the second call below gives
    // the same folder without one.
    ASSERT_TRUE(platform::CreateProtectedFolder(deep + L"\\").ok);
    EXPECT_NE(::GetFileAttributesW(deep.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_TRUE(platform::CreateProtectedFolder(deep).ok);
    // A file in the way is no folder.
    testing::WriteFileBytes(scratch / L"file", "x");
    EXPECT_FALSE(platform::CreateProtectedFolder(scratch / L"file\\below").ok);
    // Deepest first, because RemoveDirectoryW removes only an empty folder.
    for (const wchar_t* inner : {L"Kestrine\\Backups\\pass", L"Kestrine\\Backups", L"Kestrine"})
        ::RemoveDirectoryW((scratch / inner).c_str());
}

}  // namespace
}  // namespace kestrine
