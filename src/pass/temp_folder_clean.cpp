#include "pass/temp_folder_clean.h"

#include "platform/events.h"
#include "platform/files.h"
#include "platform/folder_listing.h"
#include "platform/folders.h"
#include "platform/paths.h"

namespace kestrine {

namespace {

bool IsKept(const std::wstring& path, const std::vector<std::wstring>& kept) {
    for (const std::wstring& k : kept)
        if (platform::SameTextIgnoringCase(path, k)) return true;
    return false;
}

void SearchFolder(const std::wstring& folder, const std::vector<std::wstring>& kept) {
    const platform::FolderListing listing = platform::ListFolder(folder);
    for (const platform::FolderEntry& entry : listing.entries) {
        if (entry.IsFolder()) continue;
        const std::wstring path = folder + L"\\" + entry.name;
        if (IsKept(path, kept)) continue;
        if (entry.IsLink()) {
            platform::RemoveLink(path);
            continue;
        }
        platform::SetNormalAttributes(path);
        platform::DeleteFilePath(path);
    }
    for (const platform::FolderEntry& entry : listing.entries) {
        if (!entry.IsFolder()) continue;
        platform::PumpPendingEvents();
        const std::wstring path = folder + L"\\" + entry.name;
        if (IsKept(path, kept)) continue;
        if (entry.IsLink()) {
            // RemoveDirectory would do on Windows, but Wine passes it on to
            // what a Unix link points to and removes that folder when empty.
            platform::RemoveLink(path);
            continue;
        }
        SearchFolder(path, kept);
        platform::RemoveEmptyFolder(path);
    }
}

// The full path with its long names, without trailing backslashes ("C:" for
// a drive root); empty when the path cannot be resolved. Long names, because
// the temp path is often given in short (8.3) form.
std::wstring Normalised(const std::wstring& path) {
    std::wstring full = platform::LongPath(platform::FullPath(path));
    while (!full.empty() && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
    return full;
}

bool IsRoot(const std::wstring& normalised) {
    std::wstring_view p = normalised;
    if (p.substr(0, 4) == L"\\\\?\\" || p.substr(0, 4) == L"\\\\.\\") {
        p.remove_prefix(4);
        if (p.size() >= 4 && platform::SameTextIgnoringCase(p.substr(0, 4), L"UNC\\")) {
            p.remove_prefix(4);
            // \\?\UNC\server\share: the root of a share.
            const auto slash = p.find(L'\\');
            return slash == std::wstring_view::npos || p.find(L'\\', slash + 1) == std::wstring_view::npos;
        }
    } else if (p.substr(0, 2) == L"\\\\") {
        p.remove_prefix(2);
        const auto slash = p.find(L'\\');
        return slash == std::wstring_view::npos || p.find(L'\\', slash + 1) == std::wstring_view::npos;
    }
    return p.size() <= 2;  // "C:", or nothing left
}

// True when the folder is the other one, or holds it at any depth.
bool IsOrHolds(const std::wstring& folder, const std::wstring& other) {
    if (other.size() < folder.size()) return false;
    if (!platform::SameTextIgnoringCase(std::wstring_view(other).substr(0, folder.size()), folder)) return false;
    return other.size() == folder.size() || other[folder.size()] == L'\\';
}

}  // namespace

void FindFilesInSubdirectory(const std::wstring& directory, const std::vector<std::wstring>& kept) {
    const std::wstring folder = Normalised(directory);
    if (folder.empty() || !platform::FolderExists(folder)) return;
    std::vector<std::wstring> keptFull;
    for (const std::wstring& k : kept) {
        const std::wstring full = Normalised(k);
        if (!full.empty()) keptFull.push_back(full);
    }
    SearchFolder(folder, keptFull);
}

bool IsTemporaryFolder(const std::wstring& folder, const std::vector<std::wstring>& systemFolders) {
    const std::wstring target = Normalised(folder);
    if (target.empty()) return true;  // names no folder: the walk finds nothing to remove
    if (IsRoot(target)) return false;
    for (const std::wstring& system : systemFolders) {
        const std::wstring kept = Normalised(system);
        if (!kept.empty() && IsOrHolds(target, kept)) return false;
    }
    return true;
}

void CleanTempFolder(const ScanState& state, ReportSink& report, const std::vector<std::wstring>& kept) {
    if (!IsTemporaryFolder(state.TempDir, {state.WinDir, state.SysDir, platform::UserProfileFolder()})) {
        report.AppendReport(L"Temp folder not cleaned: " + state.TempDir + L" is not a temporary folder\r\n");
        return;
    }
    FindFilesInSubdirectory(state.TempDir, kept);
    report.AppendReport(L"Attempted Clean Of Temp folder.\r\n");
}

}  // namespace kestrine
