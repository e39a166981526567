// A matched file that survives the first attempt: the shell is ended before
// the second one exactly when the user allowed it, and the shell is the
// Windows folder's explorer.exe in this session only: a program of another
// folder named explorer.exe stays. (Wine runs every program in one session,
// so another session's shell is the unit test's, of OwnSessionShells.) This
// test runs alone (SERIAL): it puts the prefix's own C:\windows\explorer.exe
// aside for a stand-in.
#include "removal/matched_file_removal.h"

#include <gtest/gtest.h>
#include <windows.h>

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

// A process of another name holds the file, so it survives both attempts.
// The file is the marker library: nothing may run its code on the way.
TEST(RemoveMatchedFile, EndsTheWindowsFoldersShellBeforeTheSecondAttemptOnlyWhenAllowed) {
    ScratchFolder scratch(L"shell");
    ASSERT_TRUE(::CreateDirectoryW((scratch / L"shell").c_str(), nullptr));
    StartedProcess namedLikeTheShell(scratch / L"shell\\explorer.exe");
    const std::wstring shellPath = platform::WindowsFolder() + L"\\explorer.exe";
    testing::PutAside prefixShell(shellPath);
    ASSERT_TRUE(prefixShell.clear()) << "cannot put the prefix's explorer.exe aside";

    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed ? "shell may be ended" : "shell must stay");
        StartedProcess shell(shellPath);

        const std::wstring name = UniqueName(allowed ? L"allowed.dll" : L"refused.dll");
        const std::wstring path = scratch / name;
        ASSERT_TRUE(testing::CopyFileTo(testing::MarkerServerDll(), path));
        StartedProcess holder(scratch / UniqueName(L"holder.exe"), path);
        ASSERT_FALSE(::DeleteFileW(path.c_str()));
        ASSERT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

        ScanState state;
        state.WinDir = platform::WindowsFolder();
        state.SysDir = platform::SystemFolder();
        state.ExplorerShutdownAllowed = allowed;
        RemovalLookups lookups;
        RemoveMatchedFile(state, scratch.path() + L"\\", name, {}, lookups.processes, Unchecked());

        EXPECT_TRUE(platform::FileExists(path));  // the caller's fresh check sees it
        EXPECT_TRUE(holder.running());
        EXPECT_EQ(shell.running(), !allowed);
        EXPECT_TRUE(namedLikeTheShell.running()) << "a program of another folder was taken for the shell";
        EXPECT_TRUE(testing::MarkerLines(path).empty());
    }
}

}  // namespace
}  // namespace kestrine
