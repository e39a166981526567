#include "backup/backup_restore.h"

#include <algorithm>
#include <optional>

#include "backup/backup_text.h"
#include "platform/files.h"
#include "platform/folder_listing.h"
#include "platform/hashing.h"
#include "platform/processes.h"
#include "reflist/digest_text.h"

namespace kestrine {
namespace {

constexpr std::uint32_t kImportTimeoutMs = 60000;

std::optional<std::vector<ManifestEntry>> ReadManifest(const std::wstring& folder) {
    const platform::FileBytes read = platform::ReadWholeFile(folder + L"\\backup.txt");
    if (!read.result.ok) return std::nullopt;
    const auto text = TextOfUtf16File(read.bytes);
    if (!text) return std::nullopt;
    return ParseManifest(*text);
}

std::wstring Line(const wchar_t* outcome, const std::wstring& place) { return outcome + place + L"\r\n"; }

std::wstring RestoreFile(const std::wstring& folder, const ManifestEntry& entry) {
    if (!platform::PathIsGone(entry.place)) return Line(L"Not Restored (already there) : ", entry.place);
    const platform::FileBytes saved = platform::ReadWholeFile(folder + L"\\" + entry.name);
    const platform::Md5Provider md5;
    const auto digest = saved.result.ok ? md5.OfBytes(saved.bytes) : std::nullopt;
    std::wstring digestText;
    if (digest) {
        const std::string text = DigestText(*digest);
        digestText.assign(text.begin(), text.end());
    }
    // A saved copy that is not what was removed is not put in its place.
    if (!digest || saved.bytes.size() != entry.size || digestText != entry.md5)
        return Line(L"Restore Failed (damaged backup) : ", entry.place);
    // Created new: a file that appeared meanwhile is not overwritten.
    if (!platform::WriteNewFile(entry.place, saved.bytes).ok) return Line(L"Restore Failed : ", entry.place);
    return Line(L"Restored : ", entry.place);
}

std::wstring ImportRegistry(const std::wstring& folder, const ManifestEntry& entry, const std::wstring& sysDir) {
    if (sysDir.empty()) return Line(L"Restore Failed : ", entry.place);
    const std::wstring reg = sysDir + L"\\reg.exe";
    const std::wstring file = folder + L"\\" + entry.name;
    const platform::ProgramRun run =
        platform::RunProgramAndWait(reg, L"\"" + reg + L"\" import \"" + file + L"\"", kImportTimeoutMs);
    if (!run.result.ok || run.exitCode != 0) return Line(L"Restore Failed : ", entry.place);
    return Line(L"Restored : ", entry.place);
}

}  // namespace

std::wstring BackupFolderLine(const BackupFolderInfo& info) {
    return info.name + L"  (" + std::to_wstring(info.items) + (info.items == 1 ? L" item)" : L" items)");
}

std::vector<std::wstring> RestoreIntoReport(const std::wstring& folder, const std::wstring& sysDir,
                                            bool reportLineOpen, ReportSink& report) {
    const std::vector<std::wstring> lines = RestoreBackupFolder(folder, sysDir);
    std::wstring text = reportLineOpen ? L"\r\n" : L"";
    text += L"Restoring Backups from " + folder + L"\r\n";
    for (const std::wstring& line : lines) text += line;
    report.AppendReport(text);
    return lines;
}

std::vector<BackupFolderInfo> ListBackupFolders(const std::wstring& backupsFolder) {
    std::vector<BackupFolderInfo> out;
    const platform::FolderListing listing = platform::ListFolder(backupsFolder);
    if (!listing.result.ok) return out;
    for (const platform::FolderEntry& entry : listing.entries) {
        if (!entry.IsFolder() || entry.IsLink()) continue;
        BackupFolderInfo info{entry.name, backupsFolder + L"\\" + entry.name, 0};
        const auto manifest = ReadManifest(info.path);
        if (!manifest) continue;
        info.items = manifest->size();
        out.push_back(std::move(info));
    }
    std::sort(out.begin(), out.end(),
              [](const BackupFolderInfo& a, const BackupFolderInfo& b) { return a.name > b.name; });
    return out;
}

std::vector<std::wstring> RestoreBackupFolder(const std::wstring& folder, const std::wstring& sysDir) {
    std::vector<std::wstring> lines;
    const auto manifest = ReadManifest(folder);
    if (!manifest) {
        lines.push_back(Line(L"Restore Failed (no backup.txt) : ", folder));
        return lines;
    }
    for (const ManifestEntry& entry : *manifest)
        lines.push_back(entry.kind == BackupKind::File ? RestoreFile(folder, entry)
                                                       : ImportRegistry(folder, entry, sysDir));
    return lines;
}

}  // namespace kestrine
