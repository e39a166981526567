// The scan control's operating-system seams under Wine: the volume flags of
// the Windows drive, the shell's command line, the procedure-error message.
#include <windows.h>

#include <gtest/gtest.h>

#include "pass/live_pass_system.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/volumes.h"
#include "core/procedure_error.h"
#include "streams/named_streams.h"
#include "streams/system_named_streams.h"

namespace kestrine {
namespace {

TEST(NamedStreams, WineReportsNoNamedStreamsOnTheWindowsDrive) {
    ScanState state;
    state.WinDir = platform::WindowsFolder();
    ASSERT_GE(state.WinDir.size(), 3u);
    SystemNamedStreams probe;
    const std::uint32_t flags = probe.FileSystemFlags(WindowsDriveRoot(state));
    // Zero is also what a failed call yields, so without this check the next one would pass on a
    // failure and prove nothing about named streams.
    EXPECT_NE(flags, 0u) << "the call works on the Windows drive";
    EXPECT_EQ(flags & kFileNamedStreams, 0u) << "Wine 8 has no named streams";
    CheckNamedStreams(state, probe);
    EXPECT_FALSE(state.NamedStreamsSupported);
}

TEST(NamedStreams, FailedCallGivesNoFlags) {
    EXPECT_EQ(platform::VolumeFileSystemFlags(L"Q:\\no-such-root\\"), 0u);
    ScanState state;
    // With no Windows folder there is no drive to ask about, and the check must still end with the
    // feature off.
    state.WinDir = L"";
    SystemNamedStreams probe;
    CheckNamedStreams(state, probe);
    EXPECT_FALSE(state.NamedStreamsSupported);
}

TEST(PassShell, StartsTheWindowsFoldersExplorerByItsFullPath) {
    EXPECT_EQ(ShellCommandLine(L"C:\\windows"), L"\"C:\\windows\\explorer.exe\"");
    // An empty folder must give an empty command line, not a quoted \explorer.exe at the root of
    // the current drive.
    EXPECT_EQ(ShellCommandLine(L""), L"");
    const std::wstring shell = platform::WindowsFolder() + L"\\explorer.exe";
    EXPECT_NE(::GetFileAttributesW(shell.c_str()), INVALID_FILE_ATTRIBUTES) << "the prefix's shell";
}

TEST(ProcedureError, UsesTheSystemsMessageForTheWin32Code) {
    const Prompt p = ProcedureErrorPrompt(L"Procedure: Enumerating Files", ERROR_ACCESS_DENIED,
                                          platform::SystemErrorText(ERROR_ACCESS_DENIED));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // ERROR_ACCESS_DENIED is 5, hence "Number: 5".
    EXPECT_EQ(p.text.rfind(L"An error occured\r\nProcedure: Enumerating Files\r\nNumber: 5\r\nDescription: ", 0), 0u);
    // The prefix is 72 characters long, so more than 74 means at least three follow it; a lone
    // line break would not be enough.
    EXPECT_GT(p.text.size(), 74u) << "a description follows";
}

}  // namespace
}  // namespace kestrine
