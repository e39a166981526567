// Unregistering a server through the system's regsvr32.exe, proved by a test
// library whose DllUnregisterServer leaves a marker beside itself.
#include "removal/server_registration.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "../fixtures/unregister_marker/marker_lines.h"
#include "../fixtures/waiting_process/started_process.h"
#include "platform/folders.h"
#include "removal/process_control.h"
#include "test_support.h"

namespace kestrine {
namespace {

using testing::MarkerLines;
using testing::ScratchFolder;

ScanState StateWithSystemFolder() {
    ScanState state;
    state.SysDir = platform::SystemFolder();
    return state;
}

TEST(UnregisterServer, HandsRegsvr32ThePathAsOneQuotedArgument) {
    ScratchFolder scratch(L"server");
    const std::wstring folder = scratch / L"a folder with blanks";
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring server = folder + L"\\marker server.dll";
    ASSERT_TRUE(testing::CopyFileTo(testing::MarkerServerDll(), server));

    UnregisterServer(StateWithSystemFolder(), nullptr, server);

    ASSERT_TRUE(testing::WaitUntil([&] { return !MarkerLines(server).empty(); }, 60000))
        << "regsvr32 never called the library";
    const testing::MarkerLine line = MarkerLines(server).front();
    EXPECT_EQ(line.entryPoint, L"unregister");
    const std::wstring expected = L"\"" + platform::SystemFolder() + L"\\regsvr32.exe\" /u /s \"" + server + L"\"";
    EXPECT_EQ(line.commandLine, expected);
    ASSERT_TRUE(testing::WaitUntil([] { return FindProcessId(L"regsvr32.exe") == 0; }, 120000));
}

TEST(UnregisterServer, StartsNothingForAPathHoldingAQuote) {
    // No file name holds a quote; such a path could only end the quoted
    // argument early and add arguments of its own: here it would name the
    // marker library as an argument of its own.
    ScratchFolder scratch(L"quote");
    const std::wstring server = scratch / L"marker server.dll";
    ASSERT_TRUE(testing::CopyFileTo(testing::MarkerServerDll(), server));
    const std::wstring witness = scratch / L"witness.dll";
    ASSERT_TRUE(testing::CopyFileTo(testing::MarkerServerDll(), witness));
    const ScanState state = StateWithSystemFolder();

    UnregisterServer(state, nullptr, server + L"\" \"" + (scratch / L"none.dll"));
    UnregisterServer(state, nullptr, witness);

    ASSERT_TRUE(testing::WaitUntil([&] { return !MarkerLines(witness).empty(); }, 60000));
    // Every regsvr32 started so far has ended (ShellExecute returns once the
    // process exists): had the first call started one, its marker is there.
    ASSERT_TRUE(testing::WaitUntil([] { return FindProcessId(L"regsvr32.exe") == 0; }, 120000));
    EXPECT_TRUE(MarkerLines(server).empty());
}

}  // namespace
}  // namespace kestrine
