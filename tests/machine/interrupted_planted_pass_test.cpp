// The unattended scan of the planted prefix, ended at each change of its
// passes. A child process (this program, copied beside a reference list that
// matches the planted files) runs the unattended run with backups that end
// the process just before their Nth call: every cleaner calls the backups
// (a copy, a journal line) before each change, so N = 1, 2, ... stops the
// pass after each change in turn, up to a run that reaches its end. Each
// trial starts from a freshly planted prefix and then checks the machine:
// every file gone has a copy with the same bytes and every key or value gone
// is listed; no key still there has another access list once the next start
// (the same program with /check) has repaired what the journal names, with
// a line for each key it found opened up; the hosts files are as planted or
// gone with their copies, never half written; a restore of the pass puts
// back every item that is gone, and the registry is then as it was.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/unattended_run.h"
#include "backup/backup_restore.h"
#include "backup/backup_session.h"
#include "backup/backup_text.h"
#include "ending_backups.h"
#include "hijacker_traces.h"
#include "planter_run.h"
#include "registry_state.h"
#include "shell/command_line.h"
#include "streams/system_named_streams.h"
#include "sweep/file_fingerprint.h"
#include "test_support.h"

namespace kestrine {
namespace {

using testing::RegistryState;
using testing::Upper;

constexpr const wchar_t* kEndAtVariable = L"KESTRINE_TEST_END_AT";

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (const wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

std::wstring Variable(const wchar_t* name) {
    wchar_t value[1024] = {};
    const DWORD length = ::GetEnvironmentVariableW(name, value, 1024);
    return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring();
}

constexpr const wchar_t* kCallListVariable = L"KESTRINE_TEST_CALL_LIST";

// Run only as the child the test below starts: "/scan" ended just before the
// backups' call KESTRINE_TEST_END_AT names (never when it is -1), or
// "/check" (the next start) when it is 0. With KESTRINE_TEST_CALL_LIST, each
// call's name goes into that file.
TEST(InterruptedPlantedPassChild, DISABLED_RunsTheUnattendedScan) {
    const int endAt = std::atoi(Narrow(Variable(kEndAtVariable)).c_str());
    const std::wstring callList = Variable(kCallListVariable);
    SystemNamedStreams streams;
    UnattendedRun run(streams, "", "", ReadCommandLine({endAt == 0 ? L"/check" : L"/scan"}));
    run.SetBackupsLayer([endAt, callList](Backups& inner) -> std::unique_ptr<Backups> {
        return std::make_unique<testing::EndingBackups>(inner, endAt, false, callList);
    });
    run.Run();
}

std::wstring PlanterExe() {
    return std::wstring(KESTRINE_BUILD_DIR) + L"\\tests\\fixtures\\infection_planter\\infection_planter.exe";
}

planter::PlanterRun RunPlanter(const std::wstring& arguments) { return planter::RunPlanter(PlanterExe(), arguments); }

DWORD RunChild(const std::wstring& exe, int endAt, const std::wstring& callList = L"") {
    ::SetEnvironmentVariableW(kEndAtVariable, std::to_wstring(endAt).c_str());
    ::SetEnvironmentVariableW(kCallListVariable, callList.empty() ? nullptr : callList.c_str());
    std::wstring line = L"\"" + exe +
                        L"\" --gtest_filter=InterruptedPlantedPassChild.DISABLED_RunsTheUnattendedScan"
                        L" --gtest_also_run_disabled_tests";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &startup, &started))
        return 1000;
    ::CloseHandle(started.hThread);
    if (::WaitForSingleObject(started.hProcess, 120000) != WAIT_OBJECT_0) ::TerminateProcess(started.hProcess, 1001);
    ::WaitForSingleObject(started.hProcess, 10000);
    DWORD exitCode = 0;
    ::GetExitCodeProcess(started.hProcess, &exitCode);
    ::CloseHandle(started.hProcess);
    return exitCode;
}

// Every planted file with its bytes.
std::map<std::wstring, std::string> PlantedFiles(const planter::Folders& folders) {
    std::vector<std::wstring> paths;
    for (const planter::ProgramFile& file : planter::ProgramFiles()) paths.push_back(planter::ProgramFilePath(folders, file));
    for (const std::wstring& name : planter::FakeShellFileNames()) paths.push_back(folders.sys + L"\\" + name);
    for (const std::wstring& hosts : planter::HostsFilePaths(folders)) paths.push_back(hosts);
    paths.push_back(planter::DecoyPagePath(folders));
    std::map<std::wstring, std::string> files;
    for (const std::wstring& path : paths) files[Upper(path)] = testing::ReadFileBytes(path);
    return files;
}

bool IsThere(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

struct Listed {
    std::wstring folder;
    ManifestEntry entry;
};

// The manifests of every pass folder, by place in upper case.
std::map<std::wstring, Listed> ListedItems() {
    std::map<std::wstring, Listed> listed;
    for (const BackupFolderInfo& pass : ListBackupFolders(ProgramBackupsFolder())) {
        const auto text = TextOfUtf16File(testing::ReadFileBytes(pass.path + L"\\backup.txt"));
        if (!text) continue;
        for (const ManifestEntry& entry : ParseManifest(*text)) listed[Upper(entry.place)] = Listed{pass.path, entry};
    }
    return listed;
}

class InterruptedPlantedPass : public ::testing::Test {
protected:
    testing::ScratchFolder folder{L"endedpass"};
    std::wstring exe = folder / L"ended.exe";
    std::wstring samples = folder / L"samples";
    testing::TempFolderOverride temp{folder / L"temp"};

    void SetUp() override {
        wchar_t self[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        ASSERT_TRUE(testing::CopyFileTo(self, exe));
        // Wine runs its desktop from system32\explorer.exe, which the planter
        // replaces with a fake: the desktop is brought up first.
        ASSERT_NE(::GetDesktopWindow(), nullptr);
        Plant();
        std::vector<std::string> lines{"/1"};
        for (const planter::ProgramFile& file : planter::ProgramFiles()) {
            const std::wstring sample = samples + L"\\" + file.name;
            const std::string bytes = testing::ReadFileBytes(sample);
            ASSERT_FALSE(bytes.empty()) << Narrow(sample);
            lines.push_back("*" + std::to_string(bytes.size()));
            lines.push_back("~" + FileMD5(sample));
        }
        testing::WriteFileBytes(folder / L"reflist.dll", testing::ScrambledList(lines));
    }
    void TearDown() override {
        const planter::PlanterRun clean = RunPlanter(L"clean-by-hand");
        EXPECT_EQ(clean.exitCode, 0u) << "the prefix is not back as it was: " << planter::Joined(clean.lines);
        testing::RemoveTree(ProgramDataKestrineFolder() + L"\\Journal");
    }
    void Plant() {
        RunPlanter(L"clean-by-hand");
        const planter::PlanterRun plant = RunPlanter(L"plant \"" + samples + L"\"");
        ASSERT_EQ(plant.exitCode, 0u) << planter::Joined(plant.lines);
        // Each trial sees only its own pass's backups and journal.
        testing::RemoveTree(ProgramBackupsFolder());
        testing::RemoveTree(ProgramDataKestrineFolder() + L"\\Journal");
    }
};

TEST_F(InterruptedPlantedPass, EndedAfterAnyChangeNothingIsLostLeftOpenedUpOrHalfWritten) {
    const planter::Folders folders = planter::MachineFolders();
    const std::wstring repairedLine = L"Repaired after an interrupted run : access list of ";
    // A first run of the program makes the values Wine writes on first use
    // (such as the Users folder's), so that they are no change of a pass.
    ASSERT_EQ(RunChild(exe, 0), 0u);
    ::DeleteFileW((folder / L"KS LogFile.txt").c_str());
    // The first trial runs the scan to its end and lists the backups' calls;
    // then one trial ends the scan just before each chosen call. Every kind
    // of boundary (the call before and the call after) is ended at twice,
    // and every fourth call besides: the device keys' and the files' steps
    // repeat the same boundaries many times over.
    const std::wstring callList = folder / L"calls.txt";
    std::vector<int> moments = {-1};
    std::vector<std::string> calls;
    int trials = 0;
    std::size_t keysFoundOpenedUp = 0;
    for (std::size_t trial = 0; trial < moments.size(); ++trial) {
        const int endAt = moments[trial];
        SCOPED_TRACE("ended before the backups' call " + std::to_string(endAt));
        if (trial > 0) Plant();
        if (HasFatalFailure()) return;
        ++trials;
        const DWORD started = ::GetTickCount();
        const RegistryState before = testing::WholeRegistry();
        const std::map<std::wstring, std::string> files = PlantedFiles(folders);

        const DWORD exitCode = RunChild(exe, endAt, trial == 0 ? callList : L"");
        ASSERT_EQ(exitCode, endAt < 0 ? 0u : testing::kEndedExitCode);
        if (trial == 0) {
            const std::string text = testing::ReadFileBytes(callList);
            for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
                calls.push_back(text.substr(at, end - at));
            ASSERT_GT(calls.size(), 20u) << "the scan made too few calls to the backups";
            std::map<std::string, int> seen;
            for (std::size_t k = 1; k <= calls.size(); ++k) {
                const std::string boundary = (k == 1 ? std::string("start") : calls[k - 2]) + " | " + calls[k - 1];
                if (++seen[boundary] <= 2 || k % 4 == 0 || k == calls.size()) moments.push_back(static_cast<int>(k));
            }
            std::printf("%zu calls to the backups, %zu trials\n", calls.size(), moments.size());
        }

        // Every file gone has a whole copy; one still there has its bytes.
        const std::map<std::wstring, Listed> listed = ListedItems();
        for (const auto& [path, bytes] : files) {
            if (IsThere(path)) {
                EXPECT_EQ(testing::ReadFileBytes(path), bytes) << "changed in place: " << Narrow(path);
                continue;
            }
            const auto item = listed.find(path);
            ASSERT_NE(item, listed.end()) << "gone without a copy: " << Narrow(path);
            EXPECT_EQ(testing::ReadFileBytes(item->second.folder + L"\\" + item->second.entry.name), bytes)
                << Narrow(path);
        }
        // Every key gone is listed with its own; the keys still there are as
        // they were, or opened up for the Administrators alone.
        const RegistryState killed = testing::WholeRegistry();
        std::vector<std::wstring> openedUp;
        for (const auto& [place, state] : before) {
            const auto now = killed.find(place);
            if (now == killed.end()) {
                bool saved = false;
                for (std::wstring at = place; !saved && !at.empty(); at = at.substr(0, at.rfind(L'\\') == std::wstring::npos ? 0 : at.rfind(L'\\')))
                    saved = listed.count(at) != 0;
                EXPECT_TRUE(saved) << "gone and not listed: " << Narrow(place);
                continue;
            }
            if (now->second.dacl == state.dacl) continue;
            EXPECT_TRUE(testing::OpenedForAdministratorsAlone(now->second.dacl))
                << Narrow(place) << ": " << Narrow(now->second.dacl) << " was " << Narrow(state.dacl);
            openedUp.push_back(place);
        }
        keysFoundOpenedUp += openedUp.size();

        // The next start puts back every list still opened up, with its line.
        ASSERT_EQ(RunChild(exe, 0), 0u) << "the next start";
        const std::vector<std::string> reports =
            testing::LogFileReports(testing::ReadFileBytes(folder / L"KS LogFile.txt"));
        ASSERT_FALSE(reports.empty());
        const std::string& report = reports.back();
        for (const std::wstring& place : openedUp)
            EXPECT_NE(Upper(std::wstring(report.begin(), report.end())).find(Upper(repairedLine) + place + L"\r\n"),
                      std::wstring::npos)
                << Narrow(place) << "\n" << report;
        ::DeleteFileW((folder / L"KS LogFile.txt").c_str());
        EXPECT_TRUE(testing::NamesMatching(ProgramDataKestrineFolder() + L"\\Journal\\*.txt").empty())
            << "the journals are removed";
        const RegistryState repaired = testing::WholeRegistry();
        for (const auto& [place, state] : before) {
            const auto now = repaired.find(place);
            if (now != repaired.end()) {
                EXPECT_EQ(Narrow(now->second.dacl), Narrow(state.dacl)) << Narrow(place);
            }
        }

        // A restore puts back every item that is gone; one still there is
        // left as it is, and the registry is then as it was.
        std::size_t gone = 0, items = 0;
        std::wstring lines;
        for (const BackupFolderInfo& pass : ListBackupFolders(ProgramBackupsFolder())) {
            const auto manifestText = TextOfUtf16File(testing::ReadFileBytes(pass.path + L"\\backup.txt"));
            ASSERT_TRUE(manifestText.has_value());
            for (const ManifestEntry& entry : ParseManifest(*manifestText)) {
                ++items;
                const bool there = entry.kind == BackupKind::File ? IsThere(entry.place)
                                   : entry.kind == BackupKind::Key ? repaired.count(Upper(entry.place)) != 0
                                                                   : false;
                // A value the pass changed is as gone as one it deleted: the restore writes it back.
                if (!there) ++gone;
            }
            RestoreRequest request;
            request.folder = pass.path;
            request.ownFolder = ProgramDataKestrineFolder();
            request.places = FileRestoreFolders{folders.win, folders.sys, folders.sysWow64};
            for (const std::wstring& line : RestoreBackupFolder(request)) lines += line;
        }
        if (items > 0) {
            EXPECT_EQ(lines.substr(0, lines.find(L"\r\n") + 2),
                      L"Restored " + std::to_wstring(gone) + L" of " + std::to_wstring(items) + L" items\r\n")
                << Narrow(lines);
        }
        const RegistryState restored = testing::WholeRegistry();
        const std::wstring was = testing::StateText(before), is = testing::StateText(restored);
        if (was != is) {
            std::size_t at = 0;
            while (at < was.size() && at < is.size() && was[at] == is[at]) ++at;
            ADD_FAILURE() << "the registry is not as before; first difference:\n"
                          << Narrow(was.substr(at > 300 ? at - 300 : 0, 600)) << "\n---\n"
                          << Narrow(is.substr(at > 300 ? at - 300 : 0, 600));
        }
        for (const auto& [path, bytes] : files)
            EXPECT_EQ(testing::ReadFileBytes(path), bytes) << "not back: " << Narrow(path);
        std::printf("trial %d: %lu ms\n", endAt, static_cast<unsigned long>(::GetTickCount() - started));
        std::fflush(stdout);
    }
    EXPECT_GT(keysFoundOpenedUp, 0u) << "no trial ended between a grant and its deletion";
    std::printf("trials: %d, keys found opened up: %zu\n", trials, keysFoundOpenedUp);
}

}  // namespace
}  // namespace kestrine
