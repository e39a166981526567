#include "backup/backup_restore.h"

#include <algorithm>
#include <cwctype>
#include <optional>

#include "backup/backup_text.h"
#include "backup/key_export.h"
#include "backup/reg_file_check.h"
#include "core/settings.h"
#include "platform/file_stamps.h"
#include "platform/files.h"
#include "platform/folder_listing.h"
#include "platform/hashing.h"
#include "platform/held_folder.h"
#include "reflist/digest_text.h"
#include "removal/registry_helpers.h"

namespace kestrine {
namespace {

using platform::RegistryRoot;

constexpr std::uint32_t kFileNotFound = 2;
// What SetFileAttributes takes; anything else a manifest says is dropped.
constexpr std::uint32_t kSettableAttributes = 0x01 | 0x02 | 0x04 | 0x20 | 0x100 | 0x1000 | 0x2000;
constexpr std::uint32_t kNormalAttribute = 0x80;

constexpr const wchar_t* kRestored = L"Restored : ";
constexpr const wchar_t* kAlreadyThere = L"Not Restored (already there) : ";
constexpr const wchar_t* kNotOurPlace = L"Not Restored (not a place Kestrine cleans) : ";
constexpr const wchar_t* kOtherKeys = L"Not Restored (the saved file names other keys) : ";
constexpr const wchar_t* kNotOurFile = L"Not Restored (the saved file is not as Kestrine writes it) : ";
constexpr const wchar_t* kDamaged = L"Restore Failed (damaged backup) : ";
constexpr const wchar_t* kFailed = L"Restore Failed : ";
constexpr const wchar_t* kFolderNotOurs = L"The backup folder can be changed by other users; nothing was restored.\r\n";

constexpr const wchar_t* kManifestName = L"backup.txt";

std::optional<std::vector<ManifestEntry>> ManifestOf(platform::FileBytes read) {
    if (!read.result.ok) return std::nullopt;
    // A manifest cut short may end inside a character; the lines before it count.
    if (read.bytes.size() % 2 != 0) read.bytes.pop_back();
    const auto text = TextOfUtf16File(read.bytes);
    if (!text) return std::nullopt;
    return ParseManifest(*text);
}

std::wstring Line(const wchar_t* outcome, const std::wstring& place) { return outcome + place + L"\r\n"; }

std::wstring ParentOf(const std::wstring& path) {
    const std::size_t cut = path.rfind(L'\\');
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towupper(x) == std::towupper(y);
           });
}

// The program's own folder and each folder below it down to the pass
// folder, each opened relative to the one above it and held while the
// restore reads; empty when the pass folder is not below the own folder.
std::vector<platform::HeldFolder> HoldPassFolder(const std::wstring& folder, const std::wstring& ownFolder) {
    std::vector<platform::HeldFolder> chain;
    const std::vector<std::wstring> names = FolderNamesBelow(ownFolder, folder);
    if (names.empty()) return chain;
    chain.emplace_back(ownFolder);
    for (const std::wstring& name : names) chain.push_back(chain.back().Child(name));
    return chain;
}

// Each held folder is a real folder that only SYSTEM, the Administrators or
// the accepted owner may change, read from its handle.
bool FoldersAreOurs(const std::vector<platform::HeldFolder>& chain, OwnFolders& owners) {
    if (chain.empty()) return false;
    for (const platform::HeldFolder& held : chain)
        if (!owners.IsOurs(held)) return false;
    return true;
}

std::wstring Md5Text(const std::string& bytes) {
    const platform::Md5Provider md5;
    const auto digest = md5.OfBytes(bytes);
    if (!digest) return std::wstring();
    const std::string text = DigestText(*digest);
    return std::wstring(text.begin(), text.end());
}

std::wstring RestoreFile(const platform::HeldFolder& pass, const ManifestEntry& entry, const FileRestoreFolders& places) {
    if (!IsFileRestorePlace(entry.place, places)) return Line(kNotOurPlace, entry.place);
    if (!platform::PathIsGone(entry.place)) return Line(kAlreadyThere, entry.place);
    const platform::FileBytes saved = pass.ReadPlainFile(entry.name);
    // A saved copy that is not what was removed is not put in its place.
    if (!saved.result.ok || saved.bytes.size() != entry.size || Md5Text(saved.bytes) != entry.md5)
        return Line(kDamaged, entry.place);
    // Created new: a file that appeared meanwhile is not overwritten.
    if (!platform::WriteNewFile(entry.place, saved.bytes).ok) return Line(kFailed, entry.place);
    if (entry.stamp) {
        std::uint32_t attributes = entry.stamp->attributes & kSettableAttributes;
        if (attributes == 0) attributes = kNormalAttribute;
        platform::WriteFileStamp(entry.place, attributes, entry.stamp->created, entry.stamp->written);
    }
    return Line(kRestored, entry.place);
}

struct RegistryPlace {
    RegistryRoot root = RegistryRoot::LocalMachine;
    std::wstring path;
};

std::optional<RegistryPlace> PlaceOfKey(const std::wstring& key) {
    const std::wstring machine = L"HKEY_LOCAL_MACHINE\\", user = L"HKEY_CURRENT_USER\\";
    if (key.size() > machine.size() && SamePath(key.substr(0, machine.size()), machine))
        return RegistryPlace{RegistryRoot::LocalMachine, key.substr(machine.size())};
    if (key.size() > user.size() && SamePath(key.substr(0, user.size()), user))
        return RegistryPlace{RegistryRoot::CurrentUser, key.substr(user.size())};
    return std::nullopt;
}

enum class ValueState { Missing, ResetByThePass, There, Unknown };

// The pass writes the reset address into the browser pages; a value that
// still holds it is the pass's own, not one the user has set since.
ValueState StateOfValue(const RegistryPlace& key, const std::wstring& name) {
    const platform::OpenedKey opened = platform::OpenKeyWithAccess(key.root, key.path, platform::key_access::QueryValue);
    if (!opened.result.ok) return opened.result.error == kFileNotFound ? ValueState::Missing : ValueState::Unknown;
    const platform::ValueInfo info = platform::QueryValueInfo(opened.key, name);
    if (!info.result.ok) return info.result.error == kFileNotFound ? ValueState::Missing : ValueState::Unknown;
    const auto value = ReadOneValue(key.root, key.path, name);
    if (value && HoldsString(*value, settings::ResetPageUrl)) return ValueState::ResetByThePass;
    return ValueState::There;
}

// Writes the saved keys and values through the registry itself, in the
// file's order (a key before those below it). A saved link is made a link
// again, pointing where it pointed.
bool WriteSavedKeys(const std::vector<RegKeyRecord>& keys) {
    for (const RegKeyRecord& saved : keys) {
        const auto key = PlaceOfKey(saved.path);
        if (!key) return false;
        const platform::OpenedKey opened =
            platform::CreateKeyWithAccess(key->root, key->path, platform::key_access::AllKeyRights,
                                          platform::RegistryView::Native,
                                          IsLinkRecord(saved) ? platform::LinkCreation::Link : platform::LinkCreation::Key);
        if (!opened.result.ok) return false;
        for (const RegValueRecord& value : saved.values)
            if (!platform::SetValue(opened.key, value.name, value.type, value.bytes.empty() ? nullptr : value.bytes.data(),
                                    static_cast<std::uint32_t>(value.bytes.size()))
                     .ok)
                return false;
    }
    return true;
}

// A key's access list is written once every key of the pass is back: a
// device key's own list may keep the restore from making its instance below it.
struct AccessToWrite {
    RegistryRoot root;
    std::wstring path;
    std::wstring accessList;
};

std::wstring RestoreRegistry(const platform::HeldFolder& pass, const ManifestEntry& entry,
                             std::vector<AccessToWrite>& accessLists) {
    if (!IsRegistryRestorePlace(entry.kind, entry.place)) return Line(kNotOurPlace, entry.place);
    const platform::FileBytes saved = pass.ReadPlainFile(entry.name);
    const auto text = saved.result.ok ? TextOfUtf16File(saved.bytes) : std::nullopt;
    if (!text) return Line(kDamaged, entry.place);
    const auto keys = ReadSavedRegFile(*text);
    if (!keys) return Line(kNotOurFile, entry.place);
    if (!RegFileStaysInPlace(*keys, entry.kind, entry.place)) return Line(kOtherKeys, entry.place);

    if (entry.kind == BackupKind::Key) {
        const auto key = PlaceOfKey(entry.place);
        if (!key) return Line(kOtherKeys, entry.place);
        if (!KeyIsGone(key->root, key->path)) return Line(kAlreadyThere, entry.place);
        if (!WriteSavedKeys(*keys) || KeyIsGone(key->root, key->path)) return Line(kFailed, entry.place);
        if (!entry.accessList.empty()) accessLists.push_back(AccessToWrite{key->root, key->path, entry.accessList});
        return Line(kRestored, entry.place);
    }

    const auto key = PlaceOfKey(keys->front().path);
    if (!key) return Line(kOtherKeys, entry.place);
    const std::wstring& name = keys->front().values.front().name;
    const ValueState before = StateOfValue(*key, name);
    if (before == ValueState::There) return Line(kAlreadyThere, entry.place);
    if (before == ValueState::Unknown || !WriteSavedKeys(*keys)) return Line(kFailed, entry.place);
    // Fresh check: the value is there, and no longer what the pass wrote.
    if (StateOfValue(*key, name) != ValueState::There) return Line(kFailed, entry.place);
    return Line(kRestored, entry.place);
}

bool KeyIsBelow(const std::wstring& key, const std::wstring& parent) {
    return key.size() > parent.size() + 1 && key[parent.size()] == L'\\' &&
           SamePath(key.substr(0, parent.size()), parent);
}

// The manifest's order, but a key saved below another key of the pass comes
// after it: the device-key cleaner saves an instance's Control key, the
// instance and the device key in that order, and the Control key put back
// first would make the others' places exist already.
std::vector<std::size_t> RestoreOrder(const std::vector<ManifestEntry>& entries) {
    std::vector<std::size_t> depth(entries.size(), 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].kind != BackupKind::Key) continue;
        for (const ManifestEntry& other : entries)
            if (other.kind == BackupKind::Key && KeyIsBelow(entries[i].place, other.place)) ++depth[i];
    }
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return depth[a] < depth[b]; });
    return order;
}

std::wstring CountLine(const std::vector<std::wstring>& outcomes, std::size_t items) {
    const std::size_t restored = static_cast<std::size_t>(std::count_if(
        outcomes.begin(), outcomes.end(), [](const std::wstring& line) { return line.rfind(kRestored, 0) == 0; }));
    return L"Restored " + std::to_wstring(restored) + L" of " + std::to_wstring(items) + L" items\r\n";
}

}  // namespace

std::wstring BackupFolderLine(const BackupFolderInfo& info) {
    return BackupPassLine(info.name, info.files, info.keys, info.values);
}

std::vector<std::wstring> RestoreIntoReport(const RestoreRequest& request, bool reportLineOpen, ReportSink& report) {
    const std::vector<std::wstring> lines = RestoreBackupFolder(request);
    std::wstring text = reportLineOpen ? L"\r\n" : L"";
    text += L"Restoring Backups from " + request.folder + L"\r\n";
    for (const std::wstring& line : lines) text += line;
    report.AppendReport(text);
    return lines;
}

std::vector<BackupFolderInfo> ListBackupFolders(const std::wstring& backupsFolder) {
    std::vector<BackupFolderInfo> out;
    if (backupsFolder.empty()) return out;
    const platform::FolderListing listing = platform::ListFolder(backupsFolder);
    if (!listing.result.ok) return out;
    for (const platform::FolderEntry& entry : listing.entries) {
        if (!entry.IsFolder() || entry.IsLink()) continue;
        BackupFolderInfo info{entry.name, backupsFolder + L"\\" + entry.name, 0};
        // Only to list it: the restore reads it again from the folder it checked.
        const auto manifest = ManifestOf(platform::ReadWholeFile(info.path + L"\\" + kManifestName));
        if (!manifest) continue;
        info.items = manifest->size();
        for (const ManifestEntry& item : *manifest) {
            ++(item.kind == BackupKind::File ? info.files : item.kind == BackupKind::Key ? info.keys : info.values);
            info.entries.push_back(BackupItemInfo{item.kind, item.place});
        }
        out.push_back(std::move(info));
    }
    std::sort(out.begin(), out.end(),
              [](const BackupFolderInfo& a, const BackupFolderInfo& b) { return a.name > b.name; });
    return out;
}

std::vector<std::wstring> RestoreBackupFolder(const RestoreRequest& request) {
    std::optional<OwnFolders> ownOwners;
    OwnFolders& owners = request.owners ? *request.owners : ownOwners.emplace(ParentOf(request.ownFolder));
    // Held from here to the end: what is checked is what is read.
    const std::vector<platform::HeldFolder> chain = HoldPassFolder(request.folder, request.ownFolder);
    const bool ours = FoldersAreOurs(chain, owners);
    const auto manifest = chain.empty() ? std::nullopt : ManifestOf(chain.back().ReadPlainFile(kManifestName));
    if (!ours) {
        // The manifest of a folder that is not ours only gives the count.
        const std::size_t items = manifest ? manifest->size() : 0;
        return {L"Restored 0 of " + std::to_wstring(items) + L" items\r\n", kFolderNotOurs};
    }
    if (!manifest) return {L"Restored 0 of 0 items\r\n", Line(L"Restore Failed (no backup.txt) : ", request.folder)};
    const platform::HeldFolder& pass = chain.back();
    const std::vector<ManifestEntry>& entries = *manifest;
    std::vector<bool> asked(entries.size(), !request.chosen.has_value());
    if (request.chosen)
        for (const std::size_t i : *request.chosen)
            if (i < asked.size()) asked[i] = true;
    const std::size_t total = static_cast<std::size_t>(std::count(asked.begin(), asked.end(), true));
    std::vector<std::wstring> outcomes(entries.size());
    std::vector<AccessToWrite> accessLists;
    std::size_t done = 0;
    for (const std::size_t i : RestoreOrder(entries)) {
        if (!asked[i]) continue;
        if (request.progress) request.progress(done, total, entries[i].place);
        outcomes[i] = entries[i].kind == BackupKind::File
                          ? RestoreFile(pass, entries[i], request.places)
                          : RestoreRegistry(pass, entries[i], accessLists);
        ++done;
    }
    // Deepest first, so that a parent's list cannot shut out the writing of its children's.
    for (auto at = accessLists.rbegin(); at != accessLists.rend(); ++at)
        platform::WriteKeyAccessText(at->root, at->path, at->accessList);
    if (request.progress) request.progress(done, total, std::wstring());
    std::vector<std::wstring> lines{CountLine(outcomes, total)};
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (asked[i]) lines.push_back(outcomes[i]);
    return lines;
}

bool FolderChainIsOurs(const std::wstring& folder, const std::wstring& ownFolder, OwnFolders& owners) {
    return FoldersAreOurs(HoldPassFolder(folder, ownFolder), owners);
}

}  // namespace kestrine
