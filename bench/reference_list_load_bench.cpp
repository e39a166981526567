// Times the program's reference-list load (file read, unscrambling, lists,
// window events let through between lines) on the largest list the old
// 16-bit limit allowed and on one four times larger.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "reflist/list_file.h"
#include "reflist/reference_list_loader.h"
#include "test_support.h"

namespace {

std::string MakeList(int entriesPerKind) {
    std::vector<std::string> plain{"/123"};
    for (int i = 0; i < entriesPerKind; ++i) plain.push_back("*" + std::to_string(100000 + i * 37));
    char digest[40];
    for (int i = 0; i < entriesPerKind; ++i) {
        std::snprintf(digest, sizeof digest, "~%08X%08X%08X%08X", i, i * 7, i * 13, i * 31);
        plain.push_back(digest);
    }
    return kestrine::testing::ScrambledList(plain);
}

double Milliseconds(const LARGE_INTEGER& a, const LARGE_INTEGER& b, const LARGE_INTEGER& frequency) {
    return 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Best of several runs, so a busy machine does not inflate the figure.
template <typename F>
double BestOf(int runs, F&& f) {
    LARGE_INTEGER frequency, a, b;
    ::QueryPerformanceFrequency(&frequency);
    double best = 1e99;
    for (int i = 0; i < runs; ++i) {
        ::QueryPerformanceCounter(&a);
        f();
        ::QueryPerformanceCounter(&b);
        best = std::min(best, Milliseconds(a, b, frequency));
    }
    return best;
}

}  // namespace

int main() {
    // A window, so that letting events run has something to look at.
    HWND window = ::CreateWindowExW(0, L"STATIC", L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                    nullptr, nullptr, nullptr, nullptr);
    if (window == nullptr) {
        std::printf("NOT MEASURED: no window could be made (no display?)\n");
        return 1;
    }
    kestrine::testing::ScratchFolder folder(L"bench");
    struct Size { const char* name; int entries; double ms = 0; };
    Size sizes[] = {{"old maximum (32,767 + 32,767 entries)", 32767}, {"four times larger", 4 * 32767}};
    for (auto& size : sizes) {
        const std::string bytes = MakeList(size.entries);
        const std::wstring path = folder / L"reflist.dll";
        kestrine::testing::WriteFileBytes(path, bytes);
        kestrine::ReferenceList list;
        size.ms = BestOf(7, [&] {
            const auto parsed = kestrine::LoadReferenceListFrom(path, list);
            if (parsed.problem != kestrine::ListProblem::None || list.Sizes.size() != size_t(size.entries)) {
                std::printf("NOT MEASURED: the list did not load\n");
                std::exit(1);
            }
        });
        const double parseOnly = BestOf(7, [&] { kestrine::ParseReferenceList(bytes); });
        std::printf("%-40s %9zu bytes  load %7.2f ms  (unscramble and lists alone %7.2f ms)\n", size.name,
                    bytes.size(), size.ms, parseOnly);
    }
    std::printf("growth: %.2f times for 4 times the entries\n", sizes[1].ms / sizes[0].ms);
    ::DestroyWindow(window);
    return 0;
}
