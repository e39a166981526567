/*
 * Decides from names alone which directory entries the sweep examines, in which folders, and words
 * its progress. IsCandidateName is the gate: it drops the dot entries, then the protected names,
 * and only then asks for a watched ending. Names and folders are compared through
 * EqualIgnoringCase, so the locale has no say in the answer. Nothing is kept between calls but
 * constant tables.
 */
#include "sweep/sweep_rules.h"

namespace kestrine {

const std::vector<std::wstring>& ProtectedNames() {
    static const std::vector<std::wstring> names = {
        L"explorer.exe",  L"clspack.exe",  L"extrac32.exe", L"shell.dll",    L"shell32.dll",
        L"notepad.exe",   L"regedit.exe",  L"setdebug.exe", L"taskman.exe",  L"twunk_16.exe",
        L"twunk_32.exe",  L"actmovie.exe", L"append.exe",   L"alg.exe",      L"arp.exe",
        L"autochk.exe",   L"autoconv.exe", L"autodisk.dll", L"autoexec.nt",  L"autofmt.exe",
        L"autofln.exe",   L"autmgr32.exe", L"bootok.exe",   L"bootvrfy.exe", L"calc.exe",
        L"ciadv.exe",     L"charmap.exe",  L"chdsk.exe",    L"chkntfs.exe",  L"cleanmgr.exe",
        L"cmd.exe",       L"csrss.exe",    L"lsass.exe",    L"services.exe", L"winlogon.exe",
        L"svchost.exe",   L"smss.exe",     L"taskmgr.exe",  L"spoolsv.exe",  L"jview.exe",
        L"nvcpl.dll",     L"Perflib_Perfdata_2c0.dat",
    };
    return names;
}

namespace {

// Letters outside A to Z stay as they are, so an accented capital differs from its small form.
wchar_t Small(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool EqualIgnoringCase(const std::wstring& a, const std::wstring& b) {
    // Equal lengths also keep the index into b in range below.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Small(a[i]) != Small(b[i])) return false;
    return true;
}

}  // namespace

bool HasWatchedEnding(const std::wstring& name) {
    // "html" has no dot because four characters are compared: "page.html" and "page.xhtml" both
    // match, "page.htm" does not.
    static const wchar_t* const kEndings[] = {L".exe", L".dat", L".dll", L".bak", L".$$$", L"html"};
    // On a shorter name size() - 4 would wrap around and substr would throw.
    if (name.size() < 4) return false;
    // Windows names its files in any case ("SETUP.EXE"): a listed file in
    // capitals must be looked at. A match still takes its length and digest.
    const std::wstring last = name.substr(name.size() - 4);
    for (const wchar_t* ending : kEndings)
        if (EqualIgnoringCase(last, ending)) return true;
    return false;
}

bool IsProtectedName(const std::wstring& name, const std::vector<std::wstring>& protectedNames) {
    for (const auto& p : protectedNames)
        if (EqualIgnoringCase(name, p)) return true;
    return false;
}

bool IsCandidateName(const std::wstring& name, const std::vector<std::wstring>& protectedNames) {
    if (name == L"." || name == L"..") return false;
    if (IsProtectedName(name, protectedNames)) return false;
    return HasWatchedEnding(name);
}

std::vector<std::wstring> SweepFolders(const std::wstring& winDir, const std::wstring& sysDir,
                                       const std::wstring& sysWow64Dir) {
    std::vector<std::wstring> folders = {winDir, sysDir};
    const auto withoutSlash = [](std::wstring path) {
        while (!path.empty() && path.back() == L'\\') path.pop_back();
        return path;
    };
    // Trailing backslashes are dropped for the comparison only; the folder is added as it was
    // given.
    if (!sysWow64Dir.empty() && !EqualIgnoringCase(withoutSlash(sysWow64Dir), withoutSlash(sysDir)))
        folders.push_back(sysWow64Dir);
    return folders;
}

std::int32_t SweepPercent(std::int64_t index, std::int64_t count) {
    if (count <= 0) return 0;
    // Whole-number arithmetic, so a tie is seen exactly.
    const std::int64_t scaled = index * 100;
    std::int64_t quotient = scaled / count;
    // A tie is a rest of exactly half of count: 1 of 8 gives 12 rest 4 and stays 12, 3 of 8 gives
    // 37 rest 4 and becomes 38.
    const std::int64_t twiceRest = 2 * (scaled % count);
    if (twiceRest > count || (twiceRest == count && quotient % 2 != 0)) ++quotient;
    return static_cast<std::int32_t>(quotient);
}

std::wstring SweepProgressLine(std::int32_t percent, std::int64_t index, std::int64_t count) {
    return std::to_wstring(percent) + L"%   Done     " + std::to_wstring(index) + L"\\" + std::to_wstring(count) +
           L" Items Scanned";
}

PathParts SplitAtLastBackslash(const std::wstring& path) {
    const auto at = path.rfind(L'\\');
    // Without a backslash the folder is empty, so folder + name gives the path back in either
    // case.
    if (at == std::wstring::npos) return {std::wstring(), path};
    return {path.substr(0, at + 1), path.substr(at + 1)};
}

}  // namespace kestrine
