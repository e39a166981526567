#pragma once
// The file sweep's rules that need no file system: which names are
// candidates, and the progress shown while the candidates are examined. Pure.
#include <cstdint>
#include <string>
#include <vector>

namespace kestrine {

// True when the name's last four characters are ".exe", ".dat", ".dll",
// ".bak", ".$$$" or "html", ignoring the case of A to Z (".EXE", ".Dll").
bool HasWatchedEnding(const std::wstring& name);

// The 42 names the sweep never collects, in their fixed order.
const std::vector<std::wstring>& ProtectedNames();

// True when the name equals one of the protected names, ignoring the case of A to Z.
bool IsProtectedName(const std::wstring& name, const std::vector<std::wstring>& protectedNames);

// A listed entry the sweep collects: not "." or "..", not protected, with a watched ending.
bool IsCandidateName(const std::wstring& name, const std::vector<std::wstring>& protectedNames);

// The folders whose entries are collected, in order: the Windows folder, the
// System folder, and the 32-bit System folder of 64-bit Windows unless there
// is none (sysWow64Dir empty) or it names the System folder itself.
std::vector<std::wstring> SweepFolders(const std::wstring& winDir, const std::wstring& sysDir,
                                       const std::wstring& sysWow64Dir);

// index / count * 100 to the nearest whole number, a tie to the even one; 0 when count is 0.
std::int32_t SweepPercent(std::int64_t index, std::int64_t count);

// "42%   Done     21\50 Items Scanned".
std::wstring SweepProgressLine(std::int32_t percent, std::int64_t index, std::int64_t count);

// The folder part of a path, up to and including its last "\", and the name after it.
struct PathParts {
    std::wstring folder;
    std::wstring name;
};
PathParts SplitAtLastBackslash(const std::wstring& path);

}  // namespace kestrine
