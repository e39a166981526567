// The file sweep against real folders and files of the prefix: which entries
// are collected, which candidates match the prepared lists, what the report
// and the status displays show, and aborts.
#include "sweep/file_sweep.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backup/backup_session.h"
#include "backup/backup_text.h"
#include "pass/fake_system_files.h"
#include "platform/files.h"
#include "platform/folder_listing.h"
#include "reflist/reference_lookup.h"
#include "sweep/candidate_files.h"
#include "sweep/file_fingerprint.h"
#include "registry_test_keys.h"
#include "test_support.h"
#include "recorded_report.h"

namespace kestrine {
namespace {

using testing::RecordedReport;

using testing::ScratchFolder;

class RecordedStatus final : public StatusDisplay {
public:
    std::vector<std::wstring> scanned, doing;
    std::vector<int> progress;
    std::function<void(const std::wstring&)> onDoing;
    void SetScannedLine(const std::wstring& line) override { scanned.push_back(line); }
    void SetDoingLine(const std::wstring& line) override {
        doing.push_back(line);
        if (onDoing) onDoing(line);
    }
    void SetProgress(int percent) override { progress.push_back(percent); }
};

// A Windows folder and a System folder of its own, and everything the sweep is given.
struct SweepRig {
    ScratchFolder scratch{L"sweep"};
    ScanState state;
    RecordedReport report;
    testing::RecordingBackups backups;
    RecordedStatus status;
    ReferenceList list;
    std::function<void()> letEventsRun = [] {};
    // Every look at the clock is 50 ms on: every candidate is drawn.
    std::uint64_t now = 0;
    SweepSeams seams{[](const std::wstring&) { return false; }, [this] { return now += 50; }};

    SweepRig() {
        state.WinDir = scratch / L"windows";
        state.SysDir = scratch / L"windows\\system32";
        ::CreateDirectoryW(state.WinDir.c_str(), nullptr);
        ::CreateDirectoryW(state.SysDir.c_str(), nullptr);
    }
    std::wstring Win(const std::wstring& name) const { return state.WinDir + L"\\" + name; }
    std::wstring Sys(const std::wstring& name) const { return state.SysDir + L"\\" + name; }
    void Lists(std::vector<std::string> sizes, std::vector<std::string> digests) {
        list.Sizes = std::move(sizes);
        list.Digests = std::move(digests);
        PrepareLookup(list);
    }
    // The step as a pass runs it: found, then removed; its lines.
    void Sweep() {
        FileSweep sweep(PassContext{state, report, status, list, backups}, letEventsRun, seams);
        report.text += RenderStep(sweep.Remove(sweep.Find()), StreamScan::Listed);
    }
    // The candidates a sweep examines, in its order: the Windows folder's, then the System folder's.
    std::vector<std::wstring> Candidates() const {
        std::vector<std::wstring> candidates;
        CollectCandidateFiles(state.WinDir, state, candidates, [] {});
        CollectCandidateFiles(state.SysDir, state, candidates, [] {});
        return candidates;
    }
};

std::set<std::wstring> AsSet(const std::vector<std::wstring>& v) { return {v.begin(), v.end()}; }

TEST(CollectCandidateFiles, KeepsWatchedEndingsInAnyCaseAndSkipsProtectedNames) {
    SweepRig rig;
    struct Case { std::wstring name; bool folder; bool collected; };
    const Case cases[] = {
        {L"evil.exe", false, true},     {L"evil.dat", false, true},     {L"evil.dll", false, true},
        {L"evil.bak", false, true},     {L"evil.$$$", false, true},     {L"page.shtml", false, true},
        {L"EVIL2.EXE", false, true},    {L"page.htm", false, false},    {L"notes.txt", false, false},
        {L"Explorer.exe", false, false}, {L"SVCHOST.exe", false, false}, {L"perflib_perfdata_2c0.DAT", false, false},
        {L"tools.exe", true, true},     // a folder named like a program
        {L"sub", true, false},
    };
    std::set<std::wstring> expected;
    for (const auto& c : cases) {
        const std::wstring path = rig.Sys(c.name);
        if (c.folder) ASSERT_TRUE(::CreateDirectoryW(path.c_str(), nullptr));
        else testing::WriteFileBytes(path, "x");
        if (c.collected) expected.insert(path);
    }
    testing::WriteFileBytes(rig.Sys(L"sub\\inner.exe"), "x");  // sub-folders are not entered

    std::vector<std::wstring> candidates;
    CollectCandidateFiles(rig.state.SysDir, rig.state, candidates, [] {});
    EXPECT_EQ(AsSet(candidates), expected);
    EXPECT_EQ(candidates.size(), expected.size());

    // A folder path that already ends in a backslash gives the same paths.
    candidates.clear();
    CollectCandidateFiles(rig.state.SysDir + L"\\", rig.state, candidates, [] {});
    EXPECT_EQ(AsSet(candidates), expected);
    // A folder that cannot be listed adds nothing and says nothing.
    candidates.clear();
    CollectCandidateFiles(rig.state.SysDir + L"\\missing", rig.state, candidates, [] {});
    EXPECT_TRUE(candidates.empty());
}

TEST(SweepFiles, ShowsTheProgressOfEveryCandidateWindowsFolderFirst) {
    SweepRig rig;
    for (int i = 0; i < 5; ++i) testing::WriteFileBytes(rig.Win(L"w" + std::to_wstring(i) + L".dll"), "x");
    for (int i = 0; i < 3; ++i) testing::WriteFileBytes(rig.Sys(L"s" + std::to_wstring(i) + L".exe"), "x");
    rig.Lists({"1"}, {"00000000000000000000000000000000"});  // lengths match, digests do not
    rig.Sweep();

    const std::vector<std::wstring> candidates = rig.Candidates();
    ASSERT_EQ(candidates.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(candidates[i].find(i < 5 ? rig.Win(L"w") : rig.Sys(L"s")), 0u) << i;
    EXPECT_EQ(rig.status.doing, candidates);
    EXPECT_EQ(rig.status.progress, (std::vector<int>{0, 12, 25, 38, 50, 62, 75, 88}));
    ASSERT_EQ(rig.status.scanned.size(), 8u);
    EXPECT_EQ(rig.status.scanned[0], L"0%   Done     0\\8 Items Scanned");
    EXPECT_EQ(rig.status.scanned[3], L"38%   Done     3\\8 Items Scanned");
    EXPECT_EQ(rig.status.scanned[7], L"88%   Done     7\\8 Items Scanned");
    EXPECT_EQ(rig.report.text, L"");
}

TEST(SweepFiles, DrawsTheProgressAtMostEvery50MsAndTheLastCandidateAlways) {
    SweepRig rig;
    for (int i = 0; i < 8; ++i) testing::WriteFileBytes(rig.Win(L"w" + std::to_wstring(i) + L".dll"), "x");
    rig.Lists({"1"}, {"00000000000000000000000000000000"});
    std::uint64_t now = 1000;
    rig.seams.now = [&] { return now += 7; };  // a candidate every 7 ms
    rig.Sweep();

    const std::vector<std::wstring> candidates = rig.Candidates();
    ASSERT_EQ(candidates.size(), 8u);
    // The first is drawn at once, the next six fall within 50 ms of it, and the
    // last is drawn as the sweep ends.
    EXPECT_EQ(rig.status.doing, (std::vector<std::wstring>{candidates[0], candidates[7]}));
    EXPECT_EQ(rig.status.progress, (std::vector<int>{0, 88}));
    EXPECT_EQ(rig.status.scanned.back(), L"88%   Done     7\\8 Items Scanned");
}

TEST(SweepFiles, KeepsAMatchedFileThatWindowsProtects) {
    SweepRig rig;
    const std::string content = "MZ a system library the list names by mistake";
    const std::wstring kept = rig.Sys(L"kept.dll");
    const std::wstring removed = rig.Sys(L"removed.dll");
    testing::WriteFileBytes(kept, content);
    testing::WriteFileBytes(removed, content);
    rig.Lists({std::to_string(content.size())}, {HashBytes(content)});
    rig.seams.isProtected = [&](const std::wstring& path) { return path == kept; };
    const std::vector<std::wstring> candidates = rig.Candidates();
    rig.Sweep();

    std::wstring expected;
    for (const std::wstring& path : candidates)
        expected += path == kept ? L"Protected system file kept : " + kept + L"\r\n" : L"Removed! : " + path + L"\r\n";
    EXPECT_EQ(rig.report.text, expected);
    EXPECT_TRUE(platform::FileExists(kept));
    EXPECT_FALSE(platform::FileExists(removed));
    EXPECT_EQ(rig.backups.calls, std::vector<std::wstring>{L"file " + removed});
    const auto pending = testing::PendingRestartDeletions();
    EXPECT_EQ(std::count(pending.begin(), pending.end(), kept), 0);
}

// Windows names files in any case: a listed file in capitals goes, in the
// sweep's order, and a protected name in capitals is still never looked at.
TEST(SweepFiles, RemovesAListedFileInCapitalsAndKeepsProtectedNamesInAnyCase) {
    SweepRig rig;
    const std::string content = "MZ a hijacker's library in capitals";
    const std::wstring first = rig.Win(L"first.dll"), capitals = rig.Sys(L"ZQX.DLL"), mixed = rig.Sys(L"Setup.Exe");
    const std::wstring shell = rig.Win(L"EXPLORER.EXE"), host = rig.Sys(L"SvcHost.EXE");
    for (const std::wstring& path : {first, capitals, mixed, shell, host}) testing::WriteFileBytes(path, content);
    rig.Lists({std::to_string(content.size())}, {HashBytes(content)});
    const std::vector<std::wstring> candidates = rig.Candidates();
    rig.Sweep();

    EXPECT_EQ(AsSet(candidates), (std::set<std::wstring>{first, capitals, mixed}));
    std::wstring expected;
    std::vector<std::wstring> saved;
    for (const std::wstring& path : candidates) {
        expected += L"Removed! : " + path + L"\r\n";
        saved.push_back(L"file " + path);
    }
    EXPECT_EQ(rig.report.text, expected);
    EXPECT_EQ(rig.backups.calls, saved);
    for (const std::wstring& path : {first, capitals, mixed}) EXPECT_FALSE(platform::FileExists(path));
    EXPECT_EQ(testing::ReadFileBytes(shell), content);
    EXPECT_EQ(testing::ReadFileBytes(host), content);
}

TEST(SweepFiles, EmptyFoldersShowAndWriteNothing) {
    SweepRig rig;
    rig.Lists({"1"}, {"0"});
    rig.Sweep();
    EXPECT_TRUE(rig.status.doing.empty());
    EXPECT_TRUE(rig.status.scanned.empty());
    EXPECT_TRUE(rig.status.progress.empty());
    EXPECT_EQ(rig.report.text, L"");
}

// Holds a file open as a user of it would: reading shared, deleting refused.
class HeldFile {
public:
    HeldFile(const std::wstring& path, DWORD share)
        : handle_(::CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~HeldFile() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

TEST(SweepFiles, RemovesWhatMatchesByLengthAndDigest) {
    enum class Hold { None, ReadShared, NothingShared };
    const std::string content = "MZ a hijacker's library";
    const std::string length = std::to_string(content.size());
    const std::string digest = HashBytes(content);
    std::string small = digest;
    std::transform(small.begin(), small.end(), small.begin(), [](char c) { return static_cast<char>(::tolower(c)); });
    ASSERT_EQ(digest.size(), 32u);
    const std::string other = "0123456789ABCDEF0123456789ABCDEF";
    const std::string longer = std::to_string(content.size() + 1);

    struct Case {
        const char* what;
        std::vector<std::string> sizes, digests;
        Hold hold;
        int removedLines, errorLines;
    };
    const Case cases[] = {
        {"length only", {length}, {other}, Hold::None, 0, 0},
        {"digest only", {longer}, {digest}, Hold::None, 0, 0},
        {"both", {longer, length}, {other, digest}, Hold::None, 1, 0},
        {"both, in small letters and blanks", {" " + length + " "}, {small}, Hold::None, 1, 0},
        {"duplicate entries, removed at the first pair", {length, length}, {digest, small}, Hold::None, 1, 0},
        {"size entries that are no numbers", {length + ".0", "+" + length, "0x17", length + "x", ""}, {digest},
         Hold::None, 0, 0},
        {"unreadable file and an empty digest entry", {length}, {"", digest}, Hold::NothingShared, 0, 0},
        {"duplicate entries, the file resists", {length, " " + length}, {digest, small}, Hold::ReadShared, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SweepRig rig;
        const std::wstring path = rig.Win(testing::UniqueName(L"matched.dll"));
        testing::WriteFileBytes(path, content);
        ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
        rig.Lists(c.sizes, c.digests);
        {
            std::optional<HeldFile> held;
            if (c.hold != Hold::None) {
                held.emplace(path, c.hold == Hold::ReadShared ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0);
                ASSERT_TRUE(held->held());
            }
            rig.Sweep();
        }
        std::wstring expected;
        for (int i = 0; i < c.removedLines; ++i) expected += L"Removed! : " + path + L"\r\n";
        for (int i = 0; i < c.errorLines; ++i) expected += L"Error Removing! : " + path + L"\r\n";
        // A file that outlasts every attempt is left for the next start, once.
        if (c.errorLines > 0) expected += L"Will be removed at restart : " + path + L"\r\n";
        EXPECT_EQ(rig.report.text, expected);
        const auto pending = testing::PendingRestartDeletions();
        EXPECT_EQ(std::count(pending.begin(), pending.end(), path), c.errorLines > 0 ? 1 : 0);
        testing::ForgetRestartDeletion(path);
        EXPECT_EQ(platform::FileExists(path), c.removedLines == 0);
        // Saved once before its first removal, however many pairs follow.
        const bool matched = c.removedLines + c.errorLines > 0;
        std::vector<std::wstring> saved;
        if (matched) saved.push_back(L"file " + path);
        EXPECT_EQ(rig.backups.calls, saved);
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// With the pass's real backups the copies are made on the pool ahead of the
// removals: whenever a found file is gone, the manifest already lists it
// with a copy of its bytes. Items are numbered in the sweep's order; an
// abort while files are removed keeps the rest, lists none of them and
// leaves no copy behind that is not listed.
TEST(SweepFiles, EveryFileGoneIsListedWithItsCopyWhileTheCopiesAreMadeAhead) {
    for (const bool abort : {false, true}) {
        SCOPED_TRACE(abort ? "aborted after the first removal" : "every file removed");
        SweepRig rig;
        BackupSession backups(rig.scratch / L"Backups");
        backups.BeginPass();
        // More files than the pool has workers, one of them past a hashing chunk.
        std::vector<std::string> digests;
        std::vector<std::wstring> planted;
        for (int i = 0; i < 12; ++i) {
            const std::string content = i == 3 ? "MZ " + std::string(3 << 20, 'x') : "MZ hijacker " + std::to_string(100 + i);
            planted.push_back(i % 2 ? rig.Win(L"f" + std::to_wstring(i) + L".dll") : rig.Sys(L"F" + std::to_wstring(i) + L".EXE"));
            testing::WriteFileBytes(planted.back(), content);
            digests.push_back(HashBytes(content));
        }
        rig.Lists({std::to_string(std::string("MZ hijacker 100").size()), std::to_string(3 + (3 << 20))}, digests);
        const std::vector<std::wstring> candidates = rig.Candidates();
        std::map<std::wstring, std::string> contents;
        for (const std::wstring& path : candidates) contents[path] = testing::ReadFileBytes(path);
        const auto manifest = [&] {
            const auto text = TextOfUtf16File(testing::ReadFileBytes(backups.Folder() + L"\\backup.txt"));
            return text ? ParseManifest(*text) : std::vector<ManifestEntry>{};
        };
        int looks = 0;
        rig.letEventsRun = [&] {
            std::size_t gone = 0;
            for (const std::wstring& path : candidates) gone += platform::FileExists(path) ? 0 : 1;
            if (gone == 0) return;
            ++looks;
            const std::vector<ManifestEntry> listed = manifest();
            ASSERT_GE(listed.size(), gone);
            for (const ManifestEntry& entry : listed)
                EXPECT_EQ(testing::ReadFileBytes(backups.Folder() + L"\\" + entry.name), contents[entry.place]);
            if (abort) rig.state.AbortRequested = true;
        };
        FileSweep sweep(PassContext{rig.state, rig.report, rig.status, rig.list, backups}, rig.letEventsRun, rig.seams);
        rig.report.text += RenderStep(sweep.Remove(sweep.Find()), StreamScan::Listed);

        EXPECT_GT(looks, 0);
        const std::size_t removed = abort ? 1 : candidates.size();
        std::wstring expected;
        for (std::size_t i = 0; i < removed; ++i) expected += L"Removed! : " + candidates[i] + L"\r\n";
        if (abort) expected += L"Scan Aborted\r\n";
        EXPECT_EQ(rig.report.text, expected);
        const std::vector<ManifestEntry> listed = manifest();
        ASSERT_EQ(listed.size(), removed);
        std::set<std::wstring> names = {L"backup.txt"};
        for (std::size_t i = 0; i < removed; ++i) {
            EXPECT_EQ(listed[i].place, candidates[i]);
            EXPECT_EQ(listed[i].name, BackupItemName(i + 1, BackupKind::File));
            names.insert(listed[i].name);
        }
        for (std::size_t i = 0; i < candidates.size(); ++i)
            EXPECT_EQ(platform::FileExists(candidates[i]), i >= removed) << i;
        std::set<std::wstring> held;
        for (const platform::FolderEntry& entry : platform::ListFolder(backups.Folder()).entries)
            held.insert(entry.name);
        EXPECT_EQ(held, names);
    }
}

TEST(SweepFiles, AMatchedFileWhoseBackupFailsIsRemovedAndTheReportSaysSo) {
    const std::string content = "MZ a hijacker's library";
    SweepRig rig;
    rig.backups.saves = false;
    const std::wstring name = testing::UniqueName(L"matched.exe");
    const std::wstring path = rig.Sys(name);
    testing::WriteFileBytes(path, content);
    // The start-up value named like it goes with it, unsaved too.
    const std::wstring run = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    testing::PlantValue(platform::RegistryRoot::CurrentUser, run, name, REG_SZ, path.c_str(),
                        static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
    rig.Lists({std::to_string(content.size())}, {HashBytes(content)});
    rig.Sweep();
    EXPECT_EQ(rig.report.text, L"Removed! : " + path + L"\r\nBackup failed : " + path + L"\r\nBackup failed : " +
                                   ValuePlace(platform::RegistryRoot::CurrentUser, run, name) + L"\r\n");
    EXPECT_FALSE(platform::FileExists(path));
    EXPECT_FALSE(testing::ReadValue(platform::RegistryRoot::CurrentUser, run, name).exists);
}

// 64-bit Windows: the 32-bit System folder is swept third, under its own
// name, with the same protected names. Its explorer.exe is the genuine
// 32-bit shell: neither the sweep nor the fake-shell step may touch it, even
// when its length and digest are on the list.
TEST(SweepFiles, The32BitSystemFolderIsSweptThirdAndItsShellStays) {
    SweepRig rig;
    rig.state.SysWow64Dir = rig.scratch / L"windows\\syswow64";
    ASSERT_TRUE(::CreateDirectoryW(rig.state.SysWow64Dir.c_str(), nullptr));
    const std::string content = "MZ a hijacker's 32-bit library";
    const std::wstring win = rig.Win(L"w.dll"), sys = rig.Sys(L"s.dll");
    const std::wstring matched = rig.state.SysWow64Dir + L"\\nss32hook.dll";
    const std::wstring shell = rig.state.SysWow64Dir + L"\\explorer.exe";
    for (const std::wstring& path : {win, sys, matched, shell}) testing::WriteFileBytes(path, content);
    rig.Lists({std::to_string(content.size())}, {HashBytes(content)});

    rig.Sweep();
    const bool fakeFileFound = !FindFakeSystemFile(rig.state.SysDir, kFakeExplorer).empty();

    EXPECT_EQ(rig.report.text, L"Removed! : " + win + L"\r\nRemoved! : " + sys + L"\r\nRemoved! : " + matched + L"\r\n");
    EXPECT_EQ(rig.backups.calls, (std::vector<std::wstring>{L"file " + win, L"file " + sys, L"file " + matched}));
    EXPECT_FALSE(platform::FileExists(matched));
    EXPECT_FALSE(fakeFileFound);
    EXPECT_EQ(testing::ReadFileBytes(shell), content);
}

TEST(SweepFiles, ComparesLengthsBeyondFourGiB) {
    SweepRig rig;
    const std::wstring path = rig.Win(L"sparse.dat");
    const unsigned long long length = (1ull << 32) + 10;
    {
        HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD ignored = 0;
        ::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(length);
        const bool sized = ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
        ::CloseHandle(file);
        if (!sized) GTEST_SKIP() << "the prefix's disk takes no 4 GiB file";
    }
    // md5sum of 2^32 + 10 zero bytes.
    const std::string digest = "e68d57132d090de31c1a87a5b9573b01";
    // Its length cut to 32 bits is 10: that entry must not reach the file.
    rig.Lists({"10"}, {digest});
    rig.Sweep();
    EXPECT_EQ(rig.report.text, L"");
    ASSERT_TRUE(platform::FileExists(path));

    rig.Lists({std::to_string(length)}, {digest});
    rig.Sweep();
    EXPECT_EQ(rig.report.text, L"Removed! : " + path + L"\r\n");
    EXPECT_FALSE(platform::FileExists(path));
}

TEST(SweepFiles, AbortDuringACandidateFinishesItThenStops) {
    SweepRig rig;
    const std::string content = "MZ matched";
    for (const wchar_t* name : {L"a.dll", L"b.dll", L"c.dll", L"d.dll"}) testing::WriteFileBytes(rig.Win(name), content);
    rig.Lists({std::to_string(content.size())}, {HashBytes(content)});
    const std::vector<std::wstring> candidates = rig.Candidates();
    std::wstring aborted;
    rig.status.onDoing = [&](const std::wstring& line) {
        if (rig.status.doing.size() == 2) {  // the click arrives while the second candidate is compared
            aborted = line;
            rig.state.AbortRequested = true;
        }
    };
    rig.Sweep();

    ASSERT_EQ(candidates.size(), 4u);
    EXPECT_EQ(rig.report.text, L"Removed! : " + candidates[0] + L"\r\nRemoved! : " + candidates[1] +
                                   L"\r\nScan Aborted\r\n");
    EXPECT_EQ(aborted, candidates[1]);
    EXPECT_EQ(rig.status.doing.back(), L"Abort called by User.");
    EXPECT_EQ(rig.status.scanned.size(), 2u);
    EXPECT_TRUE(platform::FileExists(candidates[2]));
    EXPECT_TRUE(platform::FileExists(candidates[3]));
}

// The pool hashes a long listed file while the window waits for its digest:
// an abort then stops its hash and keeps what was found before it, not what
// was hashed after it; the window's events ran on the window's thread alone.
TEST(SweepFiles, AbortDuringALongHashStopsAtTheNextStep) {
    SweepRig rig;
    rig.state.SysWow64Dir = rig.scratch / L"windows\\syswow64";
    ASSERT_TRUE(::CreateDirectoryW(rig.state.SysWow64Dir.c_str(), nullptr));
    const std::string content = "MZ matched";
    const std::wstring before = rig.Win(L"before.dll"), after = rig.state.SysWow64Dir + L"\\after.dll";
    testing::WriteFileBytes(before, content);
    testing::WriteFileBytes(after, content);
    // Long to hash (hundreds of milliseconds), cheap to make.
    const std::wstring large = rig.Sys(L"large.dat");
    const long long length = 1ll << 30;
    {
        platform::KernelHandle file(
            ::CreateFileW(large.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
        ASSERT_TRUE(file.valid());
        LARGE_INTEGER end;
        end.QuadPart = length;
        if (!::SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) || !::SetEndOfFile(file.get()))
            GTEST_SKIP() << "the prefix's disk takes no 1 GiB file";
    }
    rig.Lists({std::to_string(content.size()), std::to_string(length)}, {HashBytes(content)});
    const DWORD windowThread = ::GetCurrentThreadId();
    std::vector<DWORD> eventThreads;
    int eventsAfterTheWalk = 0;
    rig.letEventsRun = [&] {
        eventThreads.push_back(::GetCurrentThreadId());
        // The first runs as the walk shows its last candidate; later ones
        // while the large file's digest is waited for.
        if (!rig.status.doing.empty() && rig.status.doing.back() == after && ++eventsAfterTheWalk == 3)
            rig.state.AbortRequested = true;
    };
    FileSweep sweep(PassContext{rig.state, rig.report, rig.status, rig.list, rig.backups}, rig.letEventsRun,
                    rig.seams);
    const StepRecord found = sweep.Find();

    EXPECT_TRUE(found.aborted);
    ASSERT_EQ(found.items.size(), 1u);
    EXPECT_EQ(found.items[0].place.path, before);
    EXPECT_EQ(rig.status.doing.back(), L"Abort called by User.");
    EXPECT_EQ(std::count(eventThreads.begin(), eventThreads.end(), windowThread),
              static_cast<std::ptrdiff_t>(eventThreads.size()));

    rig.report.text += RenderStep(sweep.Remove(found), StreamScan::Listed);
    EXPECT_EQ(rig.report.text, L"Removed! : " + before + L"\r\nScan Aborted\r\n");
    EXPECT_TRUE(platform::FileExists(large));
    EXPECT_TRUE(platform::FileExists(after));
}

// Once the walk is through, the digests may come one after another, each
// sooner than a wait for one lasts: the window still gets its events every
// 15 ms, and an abort then still stops the finding before the last digest.
TEST(SweepFiles, AbortWhileDigestsComeOneAfterAnotherStopsTheFinding) {
    SweepRig rig;
    constexpr int kFiles = 48;
    constexpr long long kLength = 4ll << 20;  // a few ms each on a worker, all of them far longer
    for (int i = 0; i < kFiles; ++i) {
        platform::KernelHandle file(::CreateFileW(rig.Sys(L"z" + std::to_wstring(i) + L".dll").c_str(), GENERIC_WRITE,
                                                  0, nullptr, CREATE_NEW, 0, nullptr));
        ASSERT_TRUE(file.valid());
        LARGE_INTEGER end;
        end.QuadPart = kLength;
        ASSERT_TRUE(::SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file.get()));
    }
    rig.Lists({std::to_string(kLength)}, {HashBytes(std::string(static_cast<std::size_t>(kLength), '\0'))});
    const std::wstring last = rig.Candidates().back();
    int eventsAfterTheWalk = 0;
    rig.letEventsRun = [&] {
        // The first runs as the walk shows its last candidate; the next one
        // while the digests are taken.
        if (!rig.status.doing.empty() && rig.status.doing.back() == last && ++eventsAfterTheWalk == 2)
            rig.state.AbortRequested = true;
    };
    FileSweep sweep(PassContext{rig.state, rig.report, rig.status, rig.list, rig.backups}, rig.letEventsRun,
                    rig.seams);
    const StepRecord found = sweep.Find();

    EXPECT_GE(eventsAfterTheWalk, 2);
    EXPECT_TRUE(found.aborted);
    EXPECT_LT(found.items.size(), static_cast<std::size_t>(kFiles));
}

// The length that decides is the file's when the sweep reaches it, not
// the one its folder's listing showed (which on NTFS can lag behind a file
// still being written).
TEST(SweepFiles, ReadsEachCandidatesLengthAfreshWhenItComesToIt) {
    const std::string listed = "MZ matched", other = "MZ";
    struct Case { const char* what; std::string listedAs; std::optional<std::string> whenReached; bool removed; };
    const Case cases[] = {
        {"grown to a listed length", other, listed, true},
        {"shrunk to a length not listed", listed, other, false},
        {"gone", listed, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SweepRig rig;
        const std::wstring path = rig.Win(L"changing.dll");
        testing::WriteFileBytes(path, c.listedAs);
        rig.Lists({std::to_string(listed.size())}, {HashBytes(listed)});
        rig.status.onDoing = [&](const std::wstring& line) {
            if (line != path) return;
            if (c.whenReached) testing::WriteFileBytes(path, *c.whenReached);
            else ::DeleteFileW(path.c_str());
        };
        rig.Sweep();

        EXPECT_EQ(rig.report.text, c.removed ? L"Removed! : " + path + L"\r\n" : L"");
        EXPECT_EQ(platform::FileExists(path), !c.removed && c.whenReached.has_value());
    }
}

TEST(SweepFiles, AbortDuringTheListingStopsItAndExaminesNothing) {
    SweepRig rig;
    const std::string content = "MZ matched";
    for (int i = 0; i < 6; ++i) testing::WriteFileBytes(rig.Win(L"f" + std::to_wstring(i) + L".exe"), content);
    rig.Lists({std::to_string(content.size())}, {HashBytes(content)});
    int entries = 0;
    rig.letEventsRun = [&] {
        if (++entries == 4) rig.state.AbortRequested = true;
    };
    rig.Sweep();

    EXPECT_LT(entries, 6);  // the listing stopped before its last files
    EXPECT_EQ(rig.report.text, L"Scan Aborted\r\n");
    EXPECT_EQ(rig.status.doing, std::vector<std::wstring>{L"Abort called by User."});
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(platform::FileExists(rig.Win(L"f" + std::to_wstring(i) + L".exe")));
}

}  // namespace
}  // namespace kestrine
