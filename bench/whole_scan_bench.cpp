// Scan 1 as a user runs it, timed from the click on OK to the notification
// that scan 2 follows. bench/whole_scan_compare.sh runs it in a prefix made
// for it, beside clamscan on the same folder and signatures.
//
//   whole_scan_bench.exe prepare FOLDER PROGRAM_DIR DATA
//       lists 50 of the watched files of FOLDER (the Windows folder) in a
//       65,535-line reflist.dll beside PROGRAM_DIR\kestrine.exe, keeps a copy
//       of each in DATA\listed, and writes DATA\signatures.hdb (the same 50
//       and the list's other entries) and DATA\candidates.lst (the names of
//       the candidate files, one a line) for clamscan, and two lists of the
//       same size that match less: reflist-hash-only.dll, reflist-no-match.dll
//   whole_scan_bench.exe restore FOLDER DATA    puts the 50 files back
//   whole_scan_bench.exe run PROGRAM_DIR        one scan 1, its figures as name=value lines
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "sweep/candidate_files.h"
#include "sweep/file_fingerprint.h"
#include "sweep/sweep_rules.h"
#include "test_support.h"
#include "ui/control_ids.h"
#include "ui_driver.h"

namespace {

using namespace kestrine;
namespace ui = ui_driver;

constexpr int kListed = 50;
constexpr int kEntriesPerList = 32767;  // with the version line, a 65,535-line list

std::string Narrow(const std::wstring& w) { return platform::WideToUtf8(w); }

struct Random {
    std::uint64_t state;
    std::uint64_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
};

// The watched files of the folder, in listing order.
std::vector<std::wstring> Candidates(const std::wstring& folder) {
    ScanState state;
    std::vector<std::wstring> candidates;
    CollectCandidateFiles(folder, state, candidates, [] {});
    return candidates;
}

// Every 20th candidate that is a generated file (named f<number>), up to 50.
std::vector<std::wstring> Listed(const std::wstring& folder) {
    std::vector<std::wstring> listed;
    int seen = 0;
    for (const std::wstring& path : Candidates(folder)) {
        const std::wstring name = path.substr(path.rfind(L'\\') + 1);
        if (name.size() < 2 || name[0] != L'f' || name[1] < L'0' || name[1] > L'9') continue;
        if (seen++ % 20 == 0 && static_cast<int>(listed.size()) < kListed) listed.push_back(path);
    }
    return listed;
}

int Prepare(const std::wstring& folder, const std::wstring& programDir, const std::wstring& data) {
    ::CreateDirectoryW(data.c_str(), nullptr);
    ::CreateDirectoryW((data + L"\\listed").c_str(), nullptr);
    const std::vector<std::wstring> listed = Listed(folder);
    if (static_cast<int>(listed.size()) < kListed) {
        std::printf("only %d generated candidates to list in %s\n", static_cast<int>(listed.size()), Narrow(folder).c_str());
        return 1;
    }
    std::vector<std::string> sizes, digests;
    for (const std::wstring& path : listed) {
        const auto length = platform::FileLength(path);
        if (!length) return 1;
        sizes.push_back(std::to_string(*length));
        digests.push_back(FileMD5(path));
        ::CopyFileW(path.c_str(), (data + L"\\listed\\" + path.substr(path.rfind(L'\\') + 1)).c_str(), FALSE);
    }
    // The rest: lengths no file has and random digests.
    Random r{4242};
    while (sizes.size() < kEntriesPerList) sizes.push_back(std::to_string(1000000000ull + r.Next() % 1000000000ull));
    while (digests.size() < kEntriesPerList) {
        char text[40];
        std::snprintf(text, sizeof text, "%016llX%016llX", static_cast<unsigned long long>(r.Next()),
                      static_cast<unsigned long long>(r.Next()));
        digests.push_back(text);
    }
    const auto write = [](const std::wstring& path, const std::vector<std::string>& sizeEntries,
                          const std::vector<std::string>& digestEntries) {
        std::vector<std::string> lines{"/1"};
        for (const std::string& size : sizeEntries) lines.push_back("*" + size);
        for (const std::string& digest : digestEntries) lines.push_back("~" + digest);
        testing::WriteFileBytes(path, testing::ScrambledList(lines));
        return lines.size();
    };
    const std::size_t lineCount = write(programDir + L"\\reflist.dll", sizes, digests);
    // Two lists of the same size for the breakdown: the 50 lengths without
    // their digests (hashed, nothing removed), and neither (nothing hashed).
    std::vector<std::string> otherDigests = digests, otherSizes = sizes;
    for (int k = 0; k < kListed; ++k) {
        otherDigests[static_cast<std::size_t>(k)] = "0123456789ABCDEF0123456789ABCDE" + std::to_string(k % 10);
        otherSizes[static_cast<std::size_t>(k)] = std::to_string(2000000000ull + static_cast<unsigned>(k));
    }
    write(data + L"\\reflist-hash-only.dll", sizes, otherDigests);
    write(data + L"\\reflist-no-match.dll", otherSizes, otherDigests);

    std::string hdb;
    for (std::size_t k = 0; k < digests.size(); ++k) hdb += digests[k] + ":" + sizes[k] + ":Sig" + std::to_string(k) + "\n";
    testing::WriteFileBytes(data + L"\\signatures.hdb", hdb);
    std::string names;
    for (const std::wstring& path : Candidates(folder)) names += Narrow(path.substr(path.rfind(L'\\') + 1)) + "\n";
    testing::WriteFileBytes(data + L"\\candidates.lst", names);
    std::printf("listed=%d\nlist_lines=%d\ncandidates=%d\n", static_cast<int>(listed.size()),
                static_cast<int>(lineCount), static_cast<int>(Candidates(folder).size()));
    return 0;
}

int Restore(const std::wstring& folder, const std::wstring& data) {
    WIN32_FIND_DATAW found{};
    HANDLE find = ::FindFirstFileW((data + L"\\listed\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 1;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        ::CopyFileW((data + L"\\listed\\" + found.cFileName).c_str(), (folder + L"\\" + found.cFileName).c_str(), FALSE);
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    return 0;
}

double Now() {
    LARGE_INTEGER f, t;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

int Count(const std::wstring& text, const std::wstring& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The driver's own waits poll every 50 ms; inside the timed span the bench
// looks every millisecond and clicks without waiting for the box to go.
HWND WaitForBox(DWORD pid, const std::wstring& title, double since) {
    for (;;) {
        if (HWND box = ui::WaitForWindow(pid, title, 0, L"#32770")) return box;
        if (Now() - since > 600000) return nullptr;
        ::Sleep(1);
    }
}

int Run(const std::wstring& programDir) {
    ui::Program program = ui::Program::Launch(programDir + L"\\kestrine.exe", programDir);
    if (!program.started()) return 1;
    const DWORD pid = program.pid();
    auto box = ui::WaitForMessageBox(pid, L"Read: Important!", 60000);
    if (!box || !ui::Answer(box, IDOK)) return 1;
    HWND form1 = ui::WaitForWindow(pid, L"Kestrine");
    if (!form1 || !ui::Click(form1, ids::kStartCommand1)) return 1;
    HWND form2 = ui::WaitForWindow(pid, L"Kestrine Report");
    if (!form2) return 1;
    ::Sleep(500);  // the form settles, as it would before a person clicks

    const double start = Now();
    if (!ui::Click(form2, ids::kReportCommand1)) return 1;
    // The shell question, answered at once.
    HWND question = WaitForBox(pid, L"Kestrine", start);
    if (!question) return 1;
    ::PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(question, IDYES)));
    if (!WaitForBox(pid, L"Notification", start)) return 1;
    const double ms = Now() - start;
    const std::wstring report = ui::ControlText(form2, ids::kReportText2);
    std::printf("scan1_ms=%.0f\nremoved=%d\nerrors=%d\nreport_lines=%d\n", ms, Count(report, L"Removed! : "),
                Count(report, L"Error Removing! : "), Count(report, L"\r\n"));
    ui::EndChildProcesses(pid, L"explorer.exe");
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"prepare" && argc == 5) return Prepare(argv[2], argv[3], argv[4]);
    if (command == L"restore" && argc == 4) return Restore(argv[2], argv[3]);
    if (command == L"run" && argc == 3) return Run(argv[2]);
    std::fputs("usage: whole_scan_bench prepare FOLDER PROGRAM_DIR DATA | restore FOLDER DATA | run PROGRAM_DIR\n",
               stderr);
    return 2;
}
