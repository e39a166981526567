// Removing a matched file, against real files, processes, start-up values
// and regsvr32.exe of the prefix. Processes are copies of the waiting program
// that this test starts. The shell's end is proved in shell_shutdown_test.
#include "removal/matched_file_removal.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "../fixtures/waiting_process/started_process.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "removal/process_control.h"
#include "registry_test_keys.h"
#include "test_support.h"

namespace kestrine {
namespace {

// Backups these tests do not look at.
Backups& Unchecked() {
    static testing::RecordingBackups backups;
    return backups;
}

using platform::RegistryRoot;
using testing::ScratchFolder;
using testing::StartedProcess;

using testing::UniqueName;

ScanState State(bool explorerShutdownAllowed) {
    ScanState state;
    state.SysDir = platform::SystemFolder();
    state.ExplorerShutdownAllowed = explorerShutdownAllowed;
    return state;
}

std::wstring FolderOf(const ScratchFolder& scratch) { return scratch.path() + L"\\"; }

// Deleting fails with a sharing violation: someone holds the file open.
bool DeletionRefused(const std::wstring& path) {
    return !::DeleteFileW(path.c_str()) && ::GetLastError() == ERROR_SHARING_VIOLATION;
}

// The libraries a test loaded through regsvr32 must be let go before the
// scratch folder can be removed.
void WaitForRegsvr32ToEnd() {
    testing::WaitUntil([] { return FindProcessId(L"regsvr32.exe") == 0; }, 120000);
}

TEST(RemoveMatchedFile, DeletesReadOnlyHiddenAndSystemFiles) {
    ScratchFolder scratch(L"attributes");
    const DWORD attributes[] = {FILE_ATTRIBUTE_NORMAL,
                                FILE_ATTRIBUTE_READONLY,
                                FILE_ATTRIBUTE_HIDDEN,
                                FILE_ATTRIBUTE_SYSTEM,
                                FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                    FILE_ATTRIBUTE_ARCHIVE};
    for (const DWORD attribute : attributes) {
        SCOPED_TRACE(attribute);
        const std::wstring name = UniqueName(L"matched" + std::to_wstring(attribute) + L".dll");
        testing::WriteFileBytes(scratch / name, "MZ not really a library");
        ASSERT_TRUE(::SetFileAttributesW((scratch / name).c_str(), attribute));
        RemoveMatchedFile(State(false), nullptr, FolderOf(scratch), name, Unchecked());
        EXPECT_FALSE(platform::FileExists(scratch / name));
    }
    WaitForRegsvr32ToEnd();
}

TEST(RemoveMatchedFile, EndsTheProcessOfTheSameNameThatHoldsTheFile) {
    ScratchFolder scratch(L"running");
    const std::wstring name = UniqueName(L"Matched.exe");
    StartedProcess running(scratch / name, scratch / name);  // runs from the file and holds it open
    ASSERT_TRUE(DeletionRefused(scratch / name));

    RemoveMatchedFile(State(false), nullptr, FolderOf(scratch), name, Unchecked());

    EXPECT_TRUE(running.WaitForEnd());
    EXPECT_FALSE(platform::FileExists(scratch / name));
    WaitForRegsvr32ToEnd();
}

TEST(RemoveMatchedFile, EndsEveryProcessOfTheNameNotOnlyTheFirst) {
    ScratchFolder scratch(L"many");
    ScratchFolder elsewhere(L"elsewhere");
    const std::wstring name = UniqueName(L"Twice.exe");
    // The oldest is ended first: once the holder is gone the file can go,
    // while two more of the same name still run from another folder.
    StartedProcess holder(scratch / name, scratch / name);
    StartedProcess first(elsewhere / name);
    StartedProcess second(elsewhere / name);

    RemoveMatchedFile(State(false), nullptr, FolderOf(scratch), name, Unchecked());

    EXPECT_TRUE(first.WaitForEnd());
    EXPECT_TRUE(second.WaitForEnd());
    EXPECT_TRUE(holder.WaitForEnd());
    EXPECT_FALSE(platform::FileExists(scratch / name));
    WaitForRegsvr32ToEnd();
}

struct StartupKey {
    RegistryRoot root;
    const wchar_t* path;
};
const StartupKey kStartupKeys[] = {
    {RegistryRoot::CurrentUser, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"},
    {RegistryRoot::CurrentUser, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce"},
    {RegistryRoot::LocalMachine, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"},
    {RegistryRoot::LocalMachine, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce"},
    {RegistryRoot::LocalMachine, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunServices"},
};

// Values this test planted in the start-up keys, deleted when it goes. The
// keys themselves stay: other tests may use them at the same time.
class PlantedStartupValues {
public:
    ~PlantedStartupValues() {
        for (const auto& [key, name] : planted_) {
            HKEY handle = nullptr;
            if (::RegOpenKeyExW(testing::RootHandle(key.root), key.path, 0, KEY_SET_VALUE, &handle) != ERROR_SUCCESS)
                continue;
            ::RegDeleteValueW(handle, name.c_str());
            ::RegCloseKey(handle);
        }
    }
    void Plant(const StartupKey& key, const std::wstring& name, const std::wstring& data) {
        testing::CreateKeyAt(key.root, key.path);  // RunServices is not in a fresh prefix
        testing::PlantValue(key.root, key.path, name, REG_SZ, data.c_str(),
                            static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
        planted_.emplace_back(key, name);
    }

private:
    std::vector<std::pair<StartupKey, std::wstring>> planted_;
};

TEST(RemoveMatchedFile, RemovesStartupValuesNamedLikeAProgramFile) {
    struct Case {
        std::wstring name;
        bool removed;
    };
    const Case cases[] = {
        {UniqueName(L"tool.exe.bak"), true},  // ".exe" in the middle
        {UniqueName(L"TOOL.EXE"), true},
        {UniqueName(L"library.dll"), false},
    };
    ScratchFolder scratch(L"startup");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = scratch / c.name;
        testing::WriteFileBytes(path, "matched");
        PlantedStartupValues values;
        for (const StartupKey& key : kStartupKeys) values.Plant(key, c.name, path);
        const std::wstring other = UniqueName(L"pointing at the file");
        values.Plant(kStartupKeys[0], other, path);

        // No backup can be made: the values go anyway, and the caller learns which.
        testing::RecordingBackups failing(false);
        const std::vector<std::wstring> unsaved =
            RemoveMatchedFile(State(false), nullptr, FolderOf(scratch), c.name, failing);

        std::vector<std::wstring> places, calls;
        if (c.removed) {
            for (const StartupKey& key : kStartupKeys) {
                places.push_back(ValuePlace(key.root, key.path, c.name));
                calls.push_back(L"value " + places.back());
            }
        }
        EXPECT_EQ(unsaved, places);
        EXPECT_EQ(failing.calls, calls);
        EXPECT_FALSE(platform::FileExists(path));
        for (const StartupKey& key : kStartupKeys) {
            SCOPED_TRACE(key.path);
            EXPECT_EQ(testing::ReadValue(key.root, key.path, c.name).exists, !c.removed);
        }
        EXPECT_TRUE(testing::ReadValue(kStartupKeys[0].root, kStartupKeys[0].path, other).exists);
    }
    WaitForRegsvr32ToEnd();
}

TEST(RemoveMatchedFile, RemovesStartupValuesEvenWhenTheFileIsAlreadyGone) {
    const std::wstring name = UniqueName(L"gone.exe");
    PlantedStartupValues values;
    for (const StartupKey& key : kStartupKeys) values.Plant(key, name, L"C:\\gone.exe");
    ScratchFolder scratch(L"gone");
    RemoveMatchedFile(State(false), nullptr, FolderOf(scratch), name, Unchecked());
    for (const StartupKey& key : kStartupKeys) {
        SCOPED_TRACE(key.path);
        EXPECT_FALSE(testing::ReadValue(key.root, key.path, name).exists);
    }
    WaitForRegsvr32ToEnd();
}

}  // namespace
}  // namespace kestrine
