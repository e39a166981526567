// Empties a planted temporary folder of 6,000 files (60 folders of 50, and
// as many loose in the folder) with the temp clean's walk, which
// opens and deletes everything through folder handles, and with a walk by
// path (FindFirstFile, DeleteFile, RemoveDirectory) for reference; prints
// the time of each, five runs, their minimum and median. When a run leaves
// anything behind there is nothing measured: the bench then prints no
// figures and exits with 1.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "pass/temp_folder_clean.h"
#include "test_support.h"

namespace {

using namespace kestrine;

constexpr int kFolders = 60;
constexpr int kFilesPerFolder = 50;

void Plant(const std::wstring& root) {
    for (int f = 0; f < kFolders; ++f) {
        const std::wstring folder = root + L"\\session " + std::to_wstring(f);
        ::CreateDirectoryW(folder.c_str(), nullptr);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            testing::WriteFileBytes(folder + L"\\junk" + std::to_wstring(i) + L".tmp", "temporary junk\r\n");
            testing::WriteFileBytes(root + L"\\loose" + std::to_wstring(f * kFilesPerFolder + i) + L".tmp", "x");
        }
    }
}

// The shape of a walk that acts on paths.
void WalkByPath(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    std::vector<std::wstring> folders;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            folders.push_back(path);
        } else {
            ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            ::DeleteFileW(path.c_str());
        }
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    for (const std::wstring& path : folders) {
        WalkByPath(path);
        ::RemoveDirectoryW(path.c_str());
    }
}

bool IsEmpty(const std::wstring& folder) { return testing::NamesMatching(folder + L"\\*").size() <= 2; }

struct Times {
    std::vector<double> ms;
    bool emptied = true;
};

Times Measure(const std::function<void(const std::wstring&)>& walk) {
    Times times;
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    for (int run = 0; run < 5; ++run) {
        testing::ScratchFolder temp(L"tempbench");
        Plant(temp.path());
        LARGE_INTEGER start, end;
        ::QueryPerformanceCounter(&start);
        walk(temp.path());
        ::QueryPerformanceCounter(&end);
        times.ms.push_back(1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                           static_cast<double>(frequency.QuadPart));
        times.emptied = times.emptied && IsEmpty(temp.path());
    }
    return times;
}

void Print(const char* what, Times times) {
    std::sort(times.ms.begin(), times.ms.end());
    std::printf("%-32s", what);
    for (double ms : times.ms) std::printf(" %7.0f", ms);
    std::printf("   min %6.0f ms  median %6.0f ms\n", times.ms.front(), times.ms[times.ms.size() / 2]);
}

}  // namespace

int main() {
    std::printf("emptying %d files in %d folders and %d loose ones, 5 runs each (ms):\n",
                kFolders * kFilesPerFolder * 2, kFolders, kFolders * kFilesPerFolder);
    const Times held = Measure([](const std::wstring& folder) { FindFilesInSubdirectory(folder); });
    const Times byPath = Measure(WalkByPath);
    if (!held.emptied || !byPath.emptied) {
        std::printf("a walk left files behind: nothing measured\n");
        return 1;
    }
    Print("through folder handles", held);
    Print("by path (for reference)", byPath);
    return 0;
}
