// A pass's manifest cut short, as a power cut or a kill during its last
// write leaves it: at every byte of its last line the restore puts back the
// items before it and never takes the half line for an item.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup/backup_restore.h"
#include "backup/backup_session.h"
#include "platform/folders.h"
#include "registry_test_keys.h"
#include "test_support.h"

namespace kestrine {
namespace {

using platform::RegistryRoot;

const std::wstring kServices = L"SYSTEM\\CurrentControlSet\\Services";

void RemoveFile(const std::wstring& path) {
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(path.c_str());
}

struct PlantedFile {
    std::wstring path = platform::WindowsFolder() + L"\\" + testing::UniqueName(L"cut.dll");
    PlantedFile() { testing::WriteFileBytes(path, "MZ the first item"); }
    ~PlantedFile() { RemoveFile(path); }
};

TEST(ManifestCutShort, EveryCutOfTheLastLineRestoresTheItemsBeforeItAndNoHalfItem) {
    testing::ScratchFolder scratch(L"cut");
    PlantedFile file;
    // The last item is a key, whose line is the longest: it ends with its access list.
    const std::wstring key = kServices + L"\\" + testing::UniqueName(L"cut");
    testing::CreateKeyAt(RegistryRoot::LocalMachine, key);
    ASSERT_TRUE(testing::SetDaclText(RegistryRoot::LocalMachine, key, L"D:P(A;;KA;;;SY)(A;;KA;;;BA)(A;;KR;;;WD)"));

    BackupSession session(scratch / L"Kestrine\\Backups");
    session.BeginPass();
    ASSERT_TRUE(session.SaveFile(file.path));
    ASSERT_TRUE(session.SaveKey(RegistryRoot::LocalMachine, key));
    const std::wstring manifestPath = session.Folder() + L"\\backup.txt";
    const std::string whole = testing::ReadFileBytes(manifestPath);
    RemoveFile(file.path);
    testing::UnlockAndDelete(RegistryRoot::LocalMachine, key);

    // The last line starts after the line break that ends the one before it.
    const std::size_t lastLine = whole.rfind(std::string("\r\0\n\0", 4), whole.size() - 5) + 4;
    ASSERT_GT(lastLine, 4u);
    ASSERT_LT(lastLine, whole.size());
    const RestoreRequest request{session.Folder(), scratch / L"Kestrine",
                                 FileRestoreFolders{platform::WindowsFolder(), platform::SystemFolder(),
                                                    platform::SystemWow64Folder()}};
    const std::vector<std::wstring> firstOnly = {L"Restored 1 of 1 items\r\n", L"Restored : " + file.path + L"\r\n"};
    for (std::size_t cut = lastLine; cut < whole.size(); ++cut) {
        SCOPED_TRACE("cut after byte " + std::to_string(cut) + " of " + std::to_string(whole.size()));
        testing::WriteFileBytes(manifestPath, whole.substr(0, cut));
        ASSERT_EQ(RestoreBackupFolder(request), firstOnly);
        EXPECT_EQ(testing::ReadFileBytes(file.path), "MZ the first item");
        ASSERT_FALSE(testing::KeyIsThere(RegistryRoot::LocalMachine, key));
        RemoveFile(file.path);
    }

    testing::WriteFileBytes(manifestPath, whole);
    const std::vector<std::wstring> lines = RestoreBackupFolder(request);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], L"Restored 2 of 2 items\r\n") << "the whole manifest holds both";
    EXPECT_TRUE(testing::KeyIsThere(RegistryRoot::LocalMachine, key));
    testing::UnlockAndDelete(RegistryRoot::LocalMachine, key);
}

}  // namespace
}  // namespace kestrine
