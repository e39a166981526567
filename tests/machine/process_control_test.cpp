// Finding and ending processes by image name, against real processes of the
// test prefix: copies of the waiting program under names of this test's own.
#include "removal/process_control.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "../fixtures/waiting_process/started_process.h"
#include "test_support.h"

namespace kestrine {
namespace {

using testing::ScratchFolder;
using testing::StartedProcess;

using testing::UniqueName;

// KESTRINE_BUILD_DIR comes from the build, and the program must already be built there when the
// test copies it.
std::wstring KillOwnNameExe() {
    return std::wstring(KESTRINE_BUILD_DIR) + L"\\tests\\fixtures\\kill_own_name\\kill_own_name.exe";
}

TEST(FindProcessId, MatchesTheWholeImageNameInAnyCase) {
    ScratchFolder folder(L"find");
    const std::wstring name = UniqueName(L"Finder.exe");
    StartedProcess process(folder / name);

    // Both spellings are tried, so a comparison that folds only one side's case shows up.
    std::wstring upper = name, lower = name;
    for (auto& c : upper) c = static_cast<wchar_t>(::towupper(c));
    for (auto& c : lower) c = static_cast<wchar_t>(::towlower(c));
    struct Case {
        std::wstring name;
        bool found;
    };
    // A match needs the whole name, neither a prefix of it nor a longer one. The empty name must
    // find nothing either, rather than match the first process.
    const Case cases[] = {
        {name, true},
        {upper, true},
        {lower, true},
        {name.substr(0, name.size() - 4), false},  // cut short: no ending
        {name.substr(0, name.size() - 1), false},
        {name + L"x", false},
        {L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindProcessId(c.name), c.found ? process.id() : 0u);
    }
}

TEST(KillProcess, EndsOnlyTheFirstMatchPerCall) {
    ScratchFolder folder(L"kill");
    const std::wstring name = UniqueName(L"twin.exe");
    StartedProcess first(folder / name);
    StartedProcess second(folder / name);
    // Which twin is found first is not fixed, so the test asks FindProcessId and expects
    // KillProcess to pick the same one.
    const std::uint32_t target = FindProcessId(name);
    // Without this check an id of neither twin, 0 included, would make second count as the hit
    // below.
    ASSERT_TRUE(target == first.id() || target == second.id());
    const StartedProcess& hit = target == first.id() ? first : second;
    const StartedProcess& other = target == first.id() ? second : first;

    KillProcess(name);
    EXPECT_TRUE(hit.WaitForEnd());
    EXPECT_TRUE(other.running());
    // With the first match gone, the same name now leads to the survivor, which the next call
    // ends.
    EXPECT_EQ(FindProcessId(name), other.id());

    KillProcess(name);
    EXPECT_TRUE(other.WaitForEnd());
    EXPECT_EQ(FindProcessId(name), 0u);
}

TEST(KillProcess, LeavesEveryoneAloneWhenNoProcessHasTheName) {
    ScratchFolder folder(L"nokill");
    StartedProcess bystander(folder / UniqueName(L"bystander.exe"));
    KillProcess(UniqueName(L"nobody.exe"));
    KillProcess(UniqueName(L"bystander"));
    ::Sleep(200);
    // The pause before this check gives a termination sent by mistake time to show.
    EXPECT_TRUE(bystander.running());
}

TEST(KillProcess, SaysEndedOnlyWhenTheProcessIsGone) {
    struct Case {
        const wchar_t* stem;
        const wchar_t* access;  // the process's access list; null: the default
        bool ended;
    };
    // In the second list, 0x101000 is SYNCHRONIZE (0x100000) plus
    // PROCESS_QUERY_LIMITED_INFORMATION (0x1000), granted to everyone. PROCESS_TERMINATE is not in
    // it, so the process can be found but not ended, and KillProcess has to return false.
    const Case cases[] = {
        {L"endable.exe", nullptr, true},
        {L"unendable.exe", L"D:P(A;;0x101000;;;WD)", false},  // query and wait only
    };
    ScratchFolder folder(L"ended");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        const std::wstring name = UniqueName(c.stem);
        StartedProcess process(folder / name, L"", c.access);
        EXPECT_EQ(KillProcess(name), c.ended);
        // Ended means gone already: the call waited for it.
        EXPECT_EQ(process.running(), !c.ended);
    }
    // False also stands for no match at all, not only for a process that would not end.
    EXPECT_FALSE(KillProcess(UniqueName(L"nobody.exe")));
}

TEST(KillProcess, NeverEndsTheCallingProgram) {
    // The call runs in a child under a name of this test's own: ended, the
    // child exits with 0; living on, it says so with 42.
    ScratchFolder folder(L"killself");
    const std::wstring program = folder / UniqueName(L"self.exe");
    ASSERT_TRUE(testing::CopyFileTo(KillOwnNameExe(), program));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // CreateProcessW may write to its command line, so it gets a string of its own; the quotes
    // keep a path with spaces in one piece.
    std::wstring line = L"\"" + program + L"\"";
    ASSERT_TRUE(::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                 nullptr, &startup, &started));
    ::CloseHandle(started.hThread);
    const bool ended = ::WaitForSingleObject(started.hProcess, 30000) == WAIT_OBJECT_0;
    // A child still running after 30 seconds is ended here, so that it does not outlive the test.
    if (!ended) ::TerminateProcess(started.hProcess, 1);
    DWORD exitCode = 0;
    ::GetExitCodeProcess(started.hProcess, &exitCode);
    ::WaitForSingleObject(started.hProcess, 10000);
    ::CloseHandle(started.hProcess);
    // Checked only after the handle is closed, because a failed ASSERT leaves the test at once. It
    // also keeps the exit code 1 of a child ended above from being judged as the child's own
    // answer.
    ASSERT_TRUE(ended);
    EXPECT_EQ(exitCode, 42u) << "0: ended by the call; 2: FindProcessId did not find it under its own name";
}

}  // namespace
}  // namespace kestrine
