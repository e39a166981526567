// Times the file sweep on a generated folder of 2,000 files (about 320 MB,
// mixed lengths and endings), how soon an abort ends it while every
// candidate is hashed, and measures the memory of hashing a 1 GiB file.
// bench/file_sweep_compare.sh runs it beside clamscan and md5sum.
//
//   file_sweep_bench.exe DATA prepare   generate DATA (once) and the signature files
//   file_sweep_bench.exe DATA sweep     the sweep figures, one "name=value" line each
//   file_sweep_bench.exe DATA memory    peak working set while hashing DATA\big\big.dll
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/pass_context.h"
#include "reflist/reference_lookup.h"
#include "platform/events.h"
#include "platform/folders.h"
#include "sweep/file_fingerprint.h"
#include "sweep/file_sweep.h"
#include "removal/matched_file_removal.h"
#include "removal/process_control.h"
#include "removal/server_registration.h"
#include "sweep/sweep_rules.h"
#include "test_support.h"

namespace {

using namespace kestrine;

constexpr int kFiles = 2000;
constexpr int kMatched = 25;              // 25 size entries and 25 digest entries match
constexpr int kEntriesPerList = 32767;    // with the version line, a 65,535-line list
constexpr std::uint64_t kBigFile = 1ull << 30;

// A small deterministic generator, so every run makes the same folder.
struct Random {
    std::uint64_t state;
    std::uint64_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
};

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

struct Data {
    std::wstring root;
    std::wstring sweep() const { return root + L"\\sweep"; }
    std::wstring empty() const { return root + L"\\empty"; }
    std::wstring spare() const { return root + L"\\spare"; }
    std::wstring big() const { return root + L"\\big"; }
};

const char* const kEndings[] = {".dll", ".exe", ".dat", ".bak", ".$$$", ".html", ".txt", ".EXE", ".log"};

std::string FileName(int i) { return "f" + std::to_string(10000 + i) + kEndings[i % 9]; }

std::uint64_t FileLength(int i) {
    Random r{0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(i + 1) * 0xBF58476D1CE4E5B9ull};
    r.Next();
    return 1024 + r.Next() % (318 * 1024);  // 1 KiB to 319 KiB, about 160 KiB on average
}

bool WriteGenerated(const std::wstring& path, std::uint64_t length, std::uint64_t seed) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    Random r{seed | 1};
    std::vector<std::uint64_t> block(1 << 17);  // 1 MiB
    std::uint64_t left = length;
    bool ok = true;
    while (ok && left > 0) {
        for (auto& w : block) w = r.Next();
        const DWORD n = static_cast<DWORD>(std::min<std::uint64_t>(left, block.size() * 8));
        DWORD wrote = 0;
        ok = ::WriteFile(file, block.data(), n, &wrote, nullptr) && wrote == n;
        left -= n;
    }
    ::CloseHandle(file);
    return ok;
}

bool Watched(int i) { return IsCandidateName(Wide(FileName(i)), ProtectedNames()); }

// Every 53rd watched file matches: 25 in all.
std::vector<int> MatchedFiles() {
    std::vector<int> matched;
    for (int i = 0, watched = 0; i < kFiles && static_cast<int>(matched.size()) < kMatched; ++i)
        if (Watched(i) && watched++ % 53 == 0) matched.push_back(i);
    return matched;
}

std::string RandomDigest(Random& r) {
    char text[40];
    std::snprintf(text, sizeof text, "%016llX%016llX", static_cast<unsigned long long>(r.Next()),
                  static_cast<unsigned long long>(r.Next()));
    return text;
}

struct Lists {
    std::vector<std::string> sizes, digests;
};

// The maximal list: the matched files' lengths and digests, the rest lengths
// no file has (a billion bytes and more) and random digests.
Lists MaximalList(const Data& data, bool withMatches) {
    Lists lists;
    if (withMatches)
        for (int i : MatchedFiles()) {
            const std::wstring path = data.spare() + L"\\" + Wide(FileName(i));
            lists.sizes.push_back(std::to_string(FileLength(i)));
            lists.digests.push_back(FileMD5(path));
        }
    Random r{12345};
    while (lists.sizes.size() < kEntriesPerList) lists.sizes.push_back(std::to_string(1000000000ull + r.Next() % 1000000000ull));
    while (lists.digests.size() < kEntriesPerList) lists.digests.push_back(RandomDigest(r));
    return lists;
}

int Prepare(const Data& data) {
    for (const auto& dir : {data.root, data.sweep(), data.empty(), data.spare(), data.big()})
        ::CreateDirectoryW(dir.c_str(), nullptr);
    std::uint64_t total = 0, candidateBytes = 0;
    int candidates = 0;
    for (int i = 0; i < kFiles; ++i) {
        const std::wstring path = data.sweep() + L"\\" + Wide(FileName(i));
        const std::uint64_t length = FileLength(i);
        WIN32_FILE_ATTRIBUTE_DATA a{};
        const bool there = ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &a) &&
                           ((std::uint64_t(a.nFileSizeHigh) << 32) | a.nFileSizeLow) == length;
        if (!there && !WriteGenerated(path, length, 0xABCDEF00ull + static_cast<std::uint64_t>(i))) {
            std::printf("cannot write %s\n", FileName(i).c_str());
            return 1;
        }
        total += length;
        if (Watched(i)) {
            ++candidates;
            candidateBytes += length;
        }
    }
    for (int i : MatchedFiles())
        ::CopyFileW((data.sweep() + L"\\" + Wide(FileName(i))).c_str(), (data.spare() + L"\\" + Wide(FileName(i))).c_str(),
                    FALSE);
    const std::wstring big = data.big() + L"\\big.dll";
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (!::GetFileAttributesExW(big.c_str(), GetFileExInfoStandard, &a) ||
        ((std::uint64_t(a.nFileSizeHigh) << 32) | a.nFileSizeLow) != kBigFile)
        WriteGenerated(big, kBigFile, 777);

    // The same signatures for clamscan: each matched file's digest with its
    // length, and every other digest with one of the other lengths.
    const Lists lists = MaximalList(data, true);
    std::string hdb;
    for (size_t k = 0; k < lists.digests.size(); ++k)
        hdb += lists.digests[k] + ":" + lists.sizes[k] + ":Sig" + std::to_string(k) + "\n";
    kestrine::testing::WriteFileBytes(data.root + L"\\signatures.hdb", hdb);
    std::string names;
    for (int i = 0; i < kFiles; ++i)
        if (Watched(i)) names += FileName(i) + "\n";
    kestrine::testing::WriteFileBytes(data.root + L"\\candidates.lst", names);
    std::printf("files=%d\nbytes=%llu\ncandidates=%d\ncandidate_bytes=%llu\nmatched_files=%d\n", kFiles,
                static_cast<unsigned long long>(total), candidates, static_cast<unsigned long long>(candidateBytes),
                static_cast<int>(MatchedFiles().size()));
    return 0;
}

class NoReport final : public ReportSink {
public:
    int lines = 0;
    void AppendReport(std::wstring_view text) override { lines += text.find(L"Removed! : ") == 0 ? 1 : 0; }
};
// The sweep's own cost is timed: backups are left out.
class NoBackups final : public Backups {
public:
    void BeginPass() override {}
    bool SaveFile(const std::wstring&) override { return true; }
    bool SaveKey(platform::RegistryRoot, const std::wstring&) override { return true; }
    bool SaveOpenedUpKey(platform::RegistryRoot, const std::wstring&, const std::wstring&) override { return true; }
    bool SaveValue(platform::RegistryRoot, const std::wstring&, const std::wstring&) override { return true; }
    std::wstring Folder() const override { return std::wstring(); }
};

class NoStatus final : public StatusDisplay {
public:
    void SetScannedLine(const std::wstring&) override {}
    void SetDoingLine(const std::wstring&) override {}
    void SetProgress(int) override {}
};

double Now() {
    LARGE_INTEGER f, t;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

struct SweepRun {
    double ms = 0;
    int removed = 0;
};

SweepRun Sweep(const std::wstring& folder, const std::wstring& sysDir, const Lists& lists) {
    ScanState state;
    state.WinDir = folder;
    state.SysDir = sysDir;
    ReferenceList list;
    list.Sizes = lists.sizes;
    list.Digests = lists.digests;
    PrepareLookup(list);
    NoReport report;
    NoStatus status;
    NoBackups backups;
    const double start = Now();
    FileSweep sweep(PassContext{state, report, status, list, backups}, [] { platform::PumpPendingEvents(); });
    const StepRecord done = sweep.Remove(sweep.Find());
    const double ms = Now() - start;
    int removed = 0;
    for (const ScanItem& item : done.items) removed += item.outcome == Outcome::Removed;
    return {ms, removed};
}

void PutBackMatched(const Data& data) {
    for (int i : MatchedFiles())
        ::CopyFileW((data.spare() + L"\\" + Wide(FileName(i))).c_str(), (data.sweep() + L"\\" + Wide(FileName(i))).c_str(),
                    FALSE);
}

template <typename F>
double Best(int runs, F&& f) {
    double best = 1e99;
    for (int i = 0; i < runs; ++i) best = std::min(best, f());
    return best;
}

int SweepFigures(const Data& data) {
    HWND window = ::CreateWindowExW(0, L"STATIC", L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                    nullptr, nullptr, nullptr, nullptr);
    // Warm the file cache, as md5sum and clamscan get it warm.
    Sweep(data.sweep(), data.empty(), Lists{{}, {}});

    // The preparation of the maximal list, paid once per list load.
    const Lists maximal = MaximalList(data, true);
    const double prepared = Best(5, [&] {
        ReferenceList list;
        list.Sizes = maximal.sizes;
        list.Digests = maximal.digests;
        const double start = Now();
        PrepareLookup(list);
        return Now() - start;
    });
    std::printf("lookup_build_ms=%.2f\n", prepared);

    int removed = 0;
    const double withRemovals = Best(5, [&] {
        PutBackMatched(data);
        const SweepRun run = Sweep(data.sweep(), data.empty(), maximal);
        removed = run.removed;
        return run.ms;
    });
    PutBackMatched(data);
    std::printf("sweep_ms=%.1f\nremoved=%d\n", withRemovals, removed);

    // The same lengths listed, no digest on the list: the 25 files are hashed, nothing is removed.
    Lists noDigests = maximal;
    for (size_t k = 0; k < kMatched; ++k) noDigests.digests[k] = "00000000000000000000000000000000";
    std::printf("sweep_without_removals_ms=%.1f\n", Best(5, [&] { return Sweep(data.sweep(), data.empty(), noDigests).ms; }));

    // What a removal is made of: the class registration index (read once per
    // sweep), the process list (once per sweep), one removal.
    {
        const double a = Now();
        for (int k = 0; k < 100; ++k) HashBytes("abc");
        const double b = Now();
        ServerRegistrationIndex index;
        index.TakeNaming(data.empty() + L"\\none.dll");
        const double c = Now();
        ProcessList processes;
        processes.RunningFrom(data.empty() + L"\\none.exe");
        const double d = Now();
        std::printf("hash_bytes_call_ms=%.2f\nregistration_index_ms=%.1f\nprocess_list_ms=%.2f\n", (b - a) / 100,
                    c - b, d - c);
    }
    {
        const int i = MatchedFiles().front();
        const std::wstring copy = data.empty() + L"\\" + Wide(FileName(i));
        ScanState state;
        state.SysDir = platform::SystemFolder();
        ::CopyFileW((data.spare() + L"\\" + Wide(FileName(i))).c_str(), copy.c_str(), FALSE);
        NoBackups backups;
        RemovalLookups lookups;
        lookups.registrations.TakeNaming(copy);  // read before the clock starts, as the sweep's first match does
        lookups.processes.RunningFrom(copy);
        const double start = Now();
        RemoveMatchedFile(state, data.empty() + L"\\", Wide(FileName(i)), {}, lookups.processes, backups);
        std::printf("removal_ms=%.2f\n", Now() - start);
    }

    // Every candidate's length listed: every candidate is hashed.
    Lists everyLength{{}, {"00000000000000000000000000000000"}};
    for (int i = 0; i < kFiles; ++i)
        if (Watched(i)) everyLength.sizes.push_back(std::to_string(FileLength(i)));
    std::printf("hash_all_candidates_ms=%.1f\n", Best(3, [&] { return Sweep(data.sweep(), data.empty(), everyLength).ms; }));

    // An abort while the pool hashes every candidate, at five moments of the
    // walk: the longest time from the abort to the end of the finding (the
    // files still hashed stop, those walked before are given their first chunk).
    {
        double longest = 0;
        for (int k = 1; k <= 5; ++k) {
            ScanState state;
            state.WinDir = data.sweep();
            state.SysDir = data.empty();
            ReferenceList list;
            list.Sizes = everyLength.sizes;
            list.Digests = everyLength.digests;
            PrepareLookup(list);
            NoReport report;
            NoStatus status;
            NoBackups backups;
            const double start = Now();
            double abortedAt = 0;
            FileSweep sweep(PassContext{state, report, status, list, backups}, [&] {
                platform::PumpPendingEvents();
                if (!state.AbortRequested && Now() - start > 40.0 * k) {
                    state.AbortRequested = true;
                    abortedAt = Now();
                }
            });
            sweep.Find();
            if (abortedAt > 0) longest = std::max(longest, Now() - abortedAt);
        }
        std::printf("abort_to_end_longest_ms=%.1f\n", longest);
    }

    // No extra length matches: the maximal list against a 2-entry list.
    const Lists noMatch = MaximalList(data, false);
    const Lists tiny{{"1000000001"}, {"0123456789ABCDEF0123456789ABCDEF"}};
    // Taken in turns, so that a busy moment of the machine weighs on both alike.
    double maximalMs = 1e99, tinyMs = 1e99;
    for (int k = 0; k < 9; ++k) {
        maximalMs = std::min(maximalMs, Sweep(data.sweep(), data.empty(), noMatch).ms);
        tinyMs = std::min(tinyMs, Sweep(data.sweep(), data.empty(), tiny).ms);
    }
    std::printf("no_match_maximal_ms=%.2f\nno_match_two_entries_ms=%.2f\n", maximalMs, tinyMs);
    ::DestroyWindow(window);
    return 0;
}

int MemoryFigures(const Data& data) {
    PROCESS_MEMORY_COUNTERS before{};
    before.cb = sizeof before;
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &before, sizeof before);
    Lists lists{{std::to_string(kBigFile)}, {"00000000000000000000000000000000"}};
    const SweepRun run = Sweep(data.big(), data.empty(), lists);
    PROCESS_MEMORY_COUNTERS after{};
    after.cb = sizeof after;
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &after, sizeof after);
    std::printf("big_hash_ms=%.1f\npeak_working_set_before_mb=%.1f\npeak_working_set_mb=%.1f\n", run.ms,
                static_cast<double>(before.PeakWorkingSetSize) / 1048576.0,
                static_cast<double>(after.PeakWorkingSetSize) / 1048576.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::printf("usage: file_sweep_bench DATA prepare|sweep|memory\n");
        return 2;
    }
    const Data data{Wide(argv[1])};
    const std::string mode = argv[2];
    if (mode == "prepare") return Prepare(data);
    if (mode == "sweep") return SweepFigures(data);
    if (mode == "memory") return MemoryFigures(data);
    return 2;
}
