// A matched file that survives the first attempt: the shell is ended before
// the second one exactly when the user allowed it. This test runs alone
// (SERIAL): "explorer.exe" names the prefix's own desktop process too, which
// Wine starts for the first program that needs a desktop and
// keeps while any program using it runs. Toolhelp lists the oldest process
// first, so when the desktop process is older than this test's own
// explorer.exe it is the one ended; nothing else runs then, and Wine starts
// a new one on demand.
#include "removal/matched_file_removal.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "../fixtures/unregister_marker/marker_lines.h"
#include "../fixtures/waiting_process/started_process.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "removal/process_control.h"
#include "test_support.h"

namespace kestrine {
namespace {

// Backups these tests do not look at.
Backups& Unchecked() {
    static testing::RecordingBackups backups;
    return backups;
}

using testing::ScratchFolder;
using testing::StartedProcess;

using testing::UniqueName;

// A handle that tells when the process ends, whoever started it.
class WatchedProcess {
public:
    explicit WatchedProcess(std::uint32_t id) : process_(::OpenProcess(SYNCHRONIZE, FALSE, id)) {}
    ~WatchedProcess() {
        if (process_ != nullptr) ::CloseHandle(process_);
    }
    WatchedProcess(const WatchedProcess&) = delete;
    WatchedProcess& operator=(const WatchedProcess&) = delete;
    bool valid() const { return process_ != nullptr; }
    bool running() const { return ::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }
    bool WaitForEnd() const { return ::WaitForSingleObject(process_, 10000) == WAIT_OBJECT_0; }

private:
    HANDLE process_;
};

// A process of another name holds the file, so it survives both attempts.
// The file is the marker library: nothing may run its code on the way.
TEST(RemoveMatchedFile, EndsTheShellBeforeTheSecondAttemptOnlyWhenAllowed) {
    ScratchFolder scratch(L"shell");
    ASSERT_TRUE(::CreateDirectoryW((scratch / L"shell").c_str(), nullptr));
    StartedProcess ownShell(scratch / L"shell\\explorer.exe");

    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed ? "shell may be ended" : "shell must stay");
        const std::uint32_t firstShell = FindProcessId(L"explorer.exe");
        ASSERT_NE(firstShell, 0u);
        WatchedProcess first(firstShell);
        ASSERT_TRUE(first.valid());
        if (firstShell != ownShell.id())
            std::printf("the prefix's own explorer.exe (process %u) is the first match\n", firstShell);

        const std::wstring name = UniqueName(allowed ? L"allowed.dll" : L"refused.dll");
        const std::wstring path = scratch / name;
        ASSERT_TRUE(testing::CopyFileTo(testing::MarkerServerDll(), path));
        StartedProcess holder(scratch / UniqueName(L"holder.exe"), path);
        ASSERT_FALSE(::DeleteFileW(path.c_str()));
        ASSERT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

        ScanState state;
        state.SysDir = platform::SystemFolder();
        state.ExplorerShutdownAllowed = allowed;
        RemovalLookups lookups;
        const MatchedFileRemoval removal =
            RemoveMatchedFile(state, scratch.path() + L"\\", name, {}, lookups.processes, Unchecked());
        EXPECT_EQ(removal.shellEnded, allowed) << "the pass starts the shell again only after it ended one";

        EXPECT_TRUE(platform::FileExists(path));  // the caller's fresh check sees it
        EXPECT_TRUE(holder.running());
        if (allowed) {
            EXPECT_TRUE(first.WaitForEnd());
            if (firstShell != ownShell.id()) {
                EXPECT_TRUE(ownShell.running());  // one per call
            }
        } else {
            EXPECT_TRUE(first.running());
            EXPECT_TRUE(ownShell.running());
        }
        EXPECT_TRUE(testing::MarkerLines(path).empty());
    }
}

}  // namespace
}  // namespace kestrine
