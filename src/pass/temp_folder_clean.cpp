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
        // A second name of a file elsewhere shares that file's attributes:
        // only this name goes, and the attributes stay as they are.
        const auto names = platform::FileLinkCount(path);
        if (names && *names == 1) platform::SetNormalAttributes(path);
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

// How much of the path is its root: "C:", "\\\\?\\C:", "\\\\server\\share" or
// "\\\\?\\UNC\\server\\share".
std::size_t RootLength(const std::wstring& normalised) {
    std::wstring_view p = normalised;
    std::size_t skipped = 0;
    bool share = false;
    if (p.substr(0, 4) == L"\\\\?\\" || p.substr(0, 4) == L"\\\\.\\") {
        p.remove_prefix(4);
        skipped = 4;
        if (p.size() >= 4 && platform::SameTextIgnoringCase(p.substr(0, 4), L"UNC\\")) {
            p.remove_prefix(4);
            skipped += 4;
            share = true;
        }
    } else if (p.substr(0, 2) == L"\\\\") {
        p.remove_prefix(2);
        skipped = 2;
        share = true;
    }
    if (!share) return skipped + (p.size() < 2 ? p.size() : 2);
    const auto slash = p.find(L'\\');
    if (slash == std::wstring_view::npos) return normalised.size();
    const auto end = p.find(L'\\', slash + 1);
    return end == std::wstring_view::npos ? normalised.size() : skipped + end;
}

bool IsRoot(const std::wstring& normalised) { return RootLength(normalised) >= normalised.size(); }

bool IsTempName(std::wstring_view name) {
    return platform::SameTextIgnoringCase(name, L"Temp") || platform::SameTextIgnoringCase(name, L"Tmp");
}

bool IsAllDigits(std::wstring_view name) {
    if (name.empty()) return false;
    for (wchar_t c : name)
        if (c < L'0' || c > L'9') return false;
    return true;
}

// "Temp" or "Tmp", or a numbered folder in one (a terminal server's
// per-session temporary folder).
bool HasTemporaryName(const std::wstring& normalised) {
    const std::size_t root = RootLength(normalised);
    const auto last = normalised.rfind(L'\\');
    if (last == std::wstring::npos || last < root) return false;
    const std::wstring_view name = std::wstring_view(normalised).substr(last + 1);
    if (IsTempName(name)) return true;
    if (!IsAllDigits(name)) return false;
    const auto before = normalised.rfind(L'\\', last - 1);
    if (before == std::wstring::npos || before < root) return false;
    return IsTempName(std::wstring_view(normalised).substr(before + 1, last - before - 1));
}

// True when a folder on the way to the path, or the path itself, is a
// junction, symbolic link or mount point, or cannot be looked at: the
// clean would then reach what lies behind it. A missing folder ends the
// walk, since nothing below it can be entered.
bool PassesThroughLink(const std::wstring& normalised) {
    for (std::size_t at = normalised.find(L'\\', RootLength(normalised));; at = normalised.find(L'\\', at + 1)) {
        const std::wstring prefix = normalised.substr(0, at);
        if (prefix.size() > RootLength(normalised)) {
            const auto attributes = platform::FileAttributes(prefix);
            if (!attributes) return !platform::PathIsGone(prefix);
            if (*attributes & platform::file_attribute::ReparsePoint) return true;
        }
        if (at == std::wstring::npos) return false;
    }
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
    if (IsRoot(target) || !HasTemporaryName(target) || PassesThroughLink(target)) return false;
    for (const std::wstring& system : systemFolders) {
        const std::wstring kept = Normalised(system);
        if (!kept.empty() && IsOrHolds(target, kept)) return false;
    }
    return true;
}

std::vector<ScanItem> FindTempFolder(const ScanState& state) {
    // TMP can name any folder, and the clean runs with administrator rights.
    const std::vector<std::wstring> neverEmptied = {state.WinDir,
                                            state.SysDir,
                                            platform::SystemWow64Folder(),
                                            platform::UserProfileFolder(),
                                            platform::UsersFolder(),
                                            platform::ProgramFilesFolder(),
                                            platform::ProgramFilesX86Folder(),
                                            platform::ProgramDataFolder()};
    ScanItem item;
    item.kind = ItemKind::TempFolder;
    item.place.path = state.TempDir;
    item.name = state.TempDir;
    if (!IsTemporaryFolder(state.TempDir, neverEmptied)) {
        item.outcome = Outcome::Failed;
        item.reason = L"not a temporary folder";
    }
    return {item};
}

std::vector<ScanItem> CleanTempFolder(const std::vector<ScanItem>& found, const std::vector<std::wstring>& kept,
                                      Backups& backups) {
    std::vector<ScanItem> done = found;
    for (ScanItem& item : done) {
        if (item.outcome != Outcome::Found) continue;
        const JournalEntry change{JournalKind::TempFolder, item.place.path, L""};
        backups.JournalBegin(change);
        FindFilesInSubdirectory(item.place.path, kept);
        item.outcome = Outcome::Attempted;
        backups.JournalDone(change);
    }
    return done;
}

}  // namespace kestrine
