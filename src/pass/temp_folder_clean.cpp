#include "pass/temp_folder_clean.h"

#include <algorithm>

#include "platform/events.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/walked_folder.h"
#include "platform/paths.h"

namespace kestrine {

namespace {

bool IsKept(const std::wstring& path, const std::vector<std::wstring>& kept) {
    for (const std::wstring& k : kept)
        if (platform::SameTextIgnoringCase(path, k)) return true;
    return false;
}

void SearchFolder(const platform::WalkedFolder& folder, const std::wstring& path, const std::vector<std::wstring>& kept,
                  const BetweenCheckAndOpen& betweenCheckAndOpen) {
    std::vector<platform::WalkedEntry> entries;
    folder.List(entries);  // a listing cut short still serves what it gave
    for (const platform::WalkedEntry& entry : entries) {
        if (entry.IsFolder()) continue;
        if (IsKept(path + L"\\" + entry.name, kept)) continue;
        if (entry.IsLink())
            folder.RemoveLinkEntry(entry);
        else
            folder.DeleteFileEntry(entry);
    }
    for (const platform::WalkedEntry& entry : entries) {
        if (!entry.IsFolder()) continue;
        platform::PumpPendingEvents();
        const std::wstring subfolder = path + L"\\" + entry.name;
        if (IsKept(subfolder, kept)) continue;
        if (entry.IsLink()) {
            folder.RemoveLinkEntry(entry);
            continue;
        }
        if (betweenCheckAndOpen) betweenCheckAndOpen(subfolder);
        // Refused when the name now leads to a link or to another folder
        // than the one listed: that one is neither entered nor removed.
        platform::WalkedFolder::Opened opened = folder.OpenSubfolder(entry);
        if (!opened.result.ok) continue;
        SearchFolder(opened.folder, subfolder, kept, betweenCheckAndOpen);
        opened.folder.RemoveSelf();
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

bool IsAllDigits(std::wstring_view name) {
    if (name.empty()) return false;
    for (wchar_t c : name)
        if (c < L'0' || c > L'9') return false;
    return true;
}

// One of the temporary folders, or a numbered folder in one (a terminal
// server's per-session temporary folder).
bool IsOneOrItsSession(const std::wstring& normalised, const std::vector<std::wstring>& temporaryFolders) {
    const auto last = normalised.rfind(L'\\');
    const bool session = last != std::wstring::npos && last > RootLength(normalised) &&
                         IsAllDigits(std::wstring_view(normalised).substr(last + 1));
    for (const std::wstring& temporary : temporaryFolders) {
        const std::wstring allowed = Normalised(temporary);
        if (allowed.empty()) continue;
        if (platform::SameTextIgnoringCase(normalised, allowed)) return true;
        if (session && platform::SameTextIgnoringCase(std::wstring_view(normalised).substr(0, last), allowed))
            return true;
    }
    return false;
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

void FindFilesInSubdirectory(const std::wstring& directory, const std::vector<std::wstring>& kept,
                             const BetweenCheckAndOpen& betweenCheckAndOpen) {
    const std::wstring folder = Normalised(directory);
    if (folder.empty()) return;
    // From the root down, each folder opened as itself relative to the one
    // above: a folder on the way swapped for a link since the path was
    // checked is refused, not followed.
    const std::size_t rootLength = RootLength(folder);
    std::vector<std::wstring> names;
    for (std::size_t at = rootLength; at < folder.size();) {
        const std::size_t end = std::min(folder.find(L'\\', at), folder.size());
        if (end > at) names.push_back(folder.substr(at, end - at));
        at = end + 1;
    }
    const platform::WalkedFolder::Opened opened =
        platform::WalkedFolder::OpenAlong(folder.substr(0, rootLength) + L"\\", names);
    if (!opened.result.ok) return;
    std::vector<std::wstring> keptFull;
    for (const std::wstring& k : kept) {
        const std::wstring full = Normalised(k);
        if (!full.empty()) keptFull.push_back(full);
    }
    SearchFolder(opened.folder, folder, keptFull, betweenCheckAndOpen);
}

bool IsTemporaryFolder(const std::wstring& folder, const std::vector<std::wstring>& temporaryFolders,
                       const std::vector<std::wstring>& systemFolders) {
    const std::wstring target = Normalised(folder);
    if (target.empty()) return true;  // names no folder: the walk finds nothing to remove
    if (IsRoot(target) || !IsOneOrItsSession(target, temporaryFolders) || PassesThroughLink(target)) return false;
    for (const std::wstring& system : systemFolders) {
        const std::wstring kept = Normalised(system);
        if (!kept.empty() && IsOrHolds(target, kept)) return false;
    }
    return true;
}

std::vector<std::wstring> TemporaryFolders(const ScanState& state) {
    std::vector<std::wstring> folders;
    const std::wstring local = platform::LocalAppDataFolder();
    if (!local.empty()) folders.push_back(local + L"\\Temp");
    if (!state.WinDir.empty()) folders.push_back(state.WinDir + L"\\Temp");
    return folders;
}

std::vector<ScanItem> FindTempFolder(const ScanState& state) {
    // TMP can name any folder, and the clean runs with administrator rights:
    // it only chooses among the temporary folders, and never one of these.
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
    if (!IsTemporaryFolder(state.TempDir, TemporaryFolders(state), neverEmptied)) {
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
