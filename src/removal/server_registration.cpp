#include "removal/server_registration.h"

#include <algorithm>
#include <utility>

#include "core/item_places.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/parallel_work.h"
#include "platform/paths.h"
#include "removal/registry_helpers.h"
#include "removal/server_path.h"

namespace kestrine {
namespace {

using platform::RegistryRoot;
using platform::RegistryView;

constexpr std::uint32_t kMoreData = 234;
constexpr std::uint32_t kFirstReadBytes = 1024;
// Class keys are read by this many threads at once: each read mostly waits
// for the registry's answer, a round trip to the server under Wine.
constexpr std::uint32_t kReadingShares = 4;

struct ClassesKey {
    RegistryRoot root;
    RegistryView view;
    const wchar_t* path;
};
// In the order they are read.
constexpr ClassesKey kClassesKeys[] = {
    {RegistryRoot::LocalMachine, RegistryView::Native, L"SOFTWARE\\Classes"},
    {RegistryRoot::LocalMachine, RegistryView::Wow32, L"SOFTWARE\\Classes"},
    {RegistryRoot::CurrentUser, RegistryView::Native, L"Software\\Classes"},
};
constexpr const wchar_t* kServerKeys[] = {L"InprocServer32", L"LocalServer32"};

constexpr const wchar_t* kHelperObjects =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";
// Keys whose values are named after the classes they load.
constexpr const wchar_t* kValuesNamedByClass[] = {
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ShellExecuteHooks",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved",
    L"SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar",
};
// Its values carry a label as their name and the class as their data.
constexpr const wchar_t* kDelayLoad = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ShellServiceObjectDelayLoad";

std::wstring TextOf(const std::vector<std::uint8_t>& bytes) {
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    const std::size_t nul = text.find(L'\0');
    if (nul != std::wstring::npos) text.resize(nul);
    return text;
}

bool IsText(std::uint32_t type) {
    return type == platform::value_type::String || type == platform::value_type::ExpandString;
}

// The default value of a server key below the open CLSID key, expanded;
// empty when there is none.
std::wstring ServerText(const platform::RegistryKey& clsidKey, const std::wstring& path, RegistryView view) {
    const platform::OpenedKey opened =
        platform::OpenSubkeyWithAccess(clsidKey, path, platform::key_access::QueryValue, view);
    if (!opened.result.ok) return std::wstring();
    // Most server paths fit at the first read: one registry call fewer per class.
    platform::ValueData data = platform::QueryValueData(opened.key, L"", kFirstReadBytes);
    if (!data.result.ok && data.result.error == kMoreData) {
        const platform::ValueInfo info = platform::QueryValueInfo(opened.key, L"");
        if (!info.result.ok) return std::wstring();
        data = platform::QueryValueData(opened.key, L"", info.size);
    }
    if (!data.result.ok || !IsText(data.type)) return std::wstring();
    return platform::ExpandEnvironmentText(TextOf(data.bytes));
}

// Collects the outcome of every deletion made for one class.
class ClassDeletions {
public:
    ClassDeletions(Backups& backups, std::vector<std::wstring>& unsaved) : backups_(backups), unsaved_(unsaved) {}

    void DeleteKey(RegistryRoot root, const std::wstring& parent, const std::wstring& name, RegistryView view) {
        const std::wstring path = parent + L"\\" + name;
        const std::wstring native = NativeKeyPath(root, path, view);
        if (!backups_.SaveKey(root, native)) unsaved_.push_back(KeyPlace(root, native));
        const platform::OpenedKey opened = platform::OpenKey(root, parent, view);
        if (opened.result.ok) platform::DeleteKeyTree(opened.key, name);
        allGone_ = KeyIsGone(root, path, view) && allGone_;
    }

    void DeleteValue(RegistryRoot root, const std::wstring& path, const std::wstring& name, RegistryView view) {
        const std::wstring native = NativeKeyPath(root, path, view);
        if (!backups_.SaveValue(root, native, name)) unsaved_.push_back(ValuePlace(root, native, name));
        const platform::OpenedKey opened =
            platform::OpenKeyWithAccess(root, path, platform::key_access::AllKeyRights, view);
        if (opened.result.ok) platform::DeleteValue(opened.key, name);
        allGone_ = ValueIsGone(root, path, name, view) && allGone_;
    }

    bool AllGone() const { return allGone_; }

private:
    Backups& backups_;
    std::vector<std::wstring>& unsaved_;
    bool allGone_ = true;
};

bool HasValue(RegistryRoot root, const std::wstring& path, const std::wstring& name, RegistryView view) {
    const platform::OpenedKey opened =
        platform::OpenKeyWithAccess(root, path, platform::key_access::QueryValue, view);
    return opened.result.ok && platform::QueryValueInfo(opened.key, name).result.ok;
}

// The names of the values whose text is the class id.
std::vector<std::wstring> ValuesHolding(RegistryRoot root, const std::wstring& path, const std::wstring& clsid,
                                        RegistryView view) {
    std::vector<std::wstring> names;
    const platform::OpenedKey opened = platform::OpenKeyWithAccess(root, path, platform::key_access::QueryValue, view);
    if (!opened.result.ok) return names;
    for (std::uint32_t index = 0;; ++index) {
        const platform::ValueEntry entry = platform::EnumValue(opened.key, index);
        if (!entry.result.ok) break;
        if (IsText(entry.type) && platform::SameTextIgnoringCase(TextOf(entry.bytes), clsid))
            names.push_back(entry.name);
    }
    return names;
}

// What names the class in the shell and the browser, in one root and view.
void DeleteWhatNamesTheClass(const std::wstring& clsid, RegistryRoot root, RegistryView view,
                             ClassDeletions& deletions) {
    if (!KeyIsGone(root, std::wstring(kHelperObjects) + L"\\" + clsid, view))
        deletions.DeleteKey(root, kHelperObjects, clsid, view);
    for (const wchar_t* path : kValuesNamedByClass)
        if (HasValue(root, path, clsid, view)) deletions.DeleteValue(root, path, clsid, view);
    for (const std::wstring& name : ValuesHolding(root, kDelayLoad, clsid, view))
        deletions.DeleteValue(root, kDelayLoad, name, view);
}

// The folders a bare server name is looked for in, in the loader's order.
struct SearchFolders {
    std::wstring sys, sysWow64, win;
};

// The file a server path names, in one spelling for every way of writing
// it: the file system's spelling, a bare name or relative path found where
// the loader looks for a class server (the System folder, or the 32-bit one
// for the 32-bit view, then the Windows folder), "." and ".." resolved, and
// short names made long.
std::wstring ServerFile(const std::wstring& named, RegistryView view, const SearchFolders& folders) {
    std::wstring path = FileSystemSpelling(named);
    if (path.empty()) return path;
    if (IsSearchedPath(path)) {
        const std::wstring& system = view == RegistryView::Wow32 && !folders.sysWow64.empty() ? folders.sysWow64 : folders.sys;
        std::wstring first;
        std::wstring found;
        for (const std::wstring* folder : {&system, &folders.win}) {
            if (folder->empty()) continue;
            const std::wstring candidate = FileSystemSpelling(platform::FullPath(*folder + L"\\" + path));
            if (first.empty()) first = candidate;
            if (!candidate.empty() && platform::FileExists(candidate)) {
                found = candidate;
                break;
            }
        }
        path = found.empty() ? first : found;
    } else {
        const std::wstring full = platform::FullPath(path);
        if (!full.empty()) path = FileSystemSpelling(full);
    }
    // Only a short name holds a "~": the rest need no look at the disk.
    if (path.find(L'~') != std::wstring::npos) path = platform::LongPath(path);
    return path;
}

}  // namespace

ServerRegistrationIndex::ServerRegistrationIndex(std::function<void()> letEventsRun)
    : letEventsRun_(std::move(letEventsRun)) {}

void ServerRegistrationIndex::ReadAhead() {
    if (read_) return;
    // Set here, on the caller's thread, which alone reads it.
    read_ = true;
    ahead_ = std::make_unique<platform::BackgroundWork>([this] { Read(nullptr); });
}

void ServerRegistrationIndex::Read(const std::function<void()>& letEventsRun) {
    const SearchFolders folders{platform::SystemFolder(), platform::SystemWow64Folder(), platform::WindowsFolder()};
    for (const ClassesKey& classes : kClassesKeys) {
        const std::wstring clsidPath = std::wstring(classes.path) + L"\\CLSID";
        const platform::OpenedKey opened = platform::OpenKeyWithAccess(
            classes.root, clsidPath, platform::key_access::EnumerateSubKeys, classes.view);
        if (!opened.result.ok) continue;
        // Each share takes every kReadingShares-th class key, and keeps where
        // it stood, so that the index keeps the registry's order.
        std::vector<std::vector<std::pair<std::uint32_t, Entry>>> found(kReadingShares);
        platform::RunSharesAtOnce(kReadingShares, [&](std::size_t share) {
            for (auto index = static_cast<std::uint32_t>(share);; index += kReadingShares) {
                const platform::SubkeyName subkey = platform::EnumSubkey(opened.key, index);
                if (!subkey.result.ok) {
                    if (subkey.result.error == kMoreData) continue;  // no class id is that long
                    break;
                }
                // A key of another name is no class, whatever it holds: not the pass's to delete.
                if (!IsClassId(subkey.name)) continue;
                Entry entry{{classes.root, classes.view, classes.path, subkey.name}, {}};
                for (const wchar_t* server : kServerKeys) {
                    const std::wstring text = ServerText(opened.key, subkey.name + L"\\" + server, classes.view);
                    for (const std::wstring& path : ServerTextPaths(text))
                        entry.paths.push_back(ServerFile(path, classes.view, folders));
                }
                if (!entry.paths.empty()) found[share].emplace_back(index, std::move(entry));
                // Windows belong to the calling thread: only its share lets them run.
                if (share == 0 && letEventsRun) letEventsRun();
            }
        });
        std::vector<std::pair<std::uint32_t, Entry>> merged;
        for (auto& part : found)
            for (auto& item : part) merged.push_back(std::move(item));
        std::sort(merged.begin(), merged.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& item : merged) entries_.push_back(std::move(item.second));
    }
}

std::vector<ClassRegistration> ServerRegistrationIndex::TakeNaming(const std::wstring& path) {
    if (ahead_) {
        while (!ahead_->Ended(15))
            if (letEventsRun_) letEventsRun_();
        ahead_.reset();
    }
    if (!read_) {
        read_ = true;
        Read(letEventsRun_);
    }
    const std::wstring file =
        ServerFile(path, RegistryView::Native,
                   SearchFolders{platform::SystemFolder(), platform::SystemWow64Folder(), platform::WindowsFolder()});
    std::vector<ClassRegistration> naming;
    std::vector<Entry> rest;
    for (Entry& entry : entries_) {
        bool names = false;
        for (const std::wstring& named : entry.paths) names = names || platform::SameTextIgnoringCase(named, file);
        if (names)
            naming.push_back(std::move(entry.registration));
        else
            rest.push_back(std::move(entry));
    }
    entries_ = std::move(rest);
    return naming;
}

bool ServerRegistrationIndex::StillRegisters(const std::wstring& clsid) const {
    for (const Entry& entry : entries_)
        if (platform::SameTextIgnoringCase(entry.registration.clsid, clsid)) return true;
    return false;
}

std::vector<ScanItem> FindServerRegistrations(const std::wstring& path, ServerRegistrationIndex& index) {
    std::vector<ScanItem> found;
    const std::vector<ClassRegistration> registrations = index.TakeNaming(path);
    std::vector<bool> done(registrations.size(), false);
    for (std::size_t i = 0; i < registrations.size(); ++i) {
        if (done[i]) continue;
        // A class id registered in several places is one class: one item.
        ScanItem item;
        item.kind = ItemKind::ServerRegistration;
        item.name = registrations[i].clsid;
        for (std::size_t j = i; j < registrations.size(); ++j) {
            const ClassRegistration& r = registrations[j];
            if (done[j] || !platform::SameTextIgnoringCase(r.clsid, item.name)) continue;
            done[j] = true;
            const std::wstring key = NativeKeyPath(r.root, r.classesPath + L"\\CLSID\\" + r.clsid, r.view);
            ItemPlace place = KeyItemPlace(r.root, key, r.view);
            if (item.keys.empty()) item.place = place;
            item.keys.push_back(std::move(place));
        }
        item.namedByAnother = index.StillRegisters(item.name);
        found.push_back(std::move(item));
    }
    return found;
}

ScanItem UnregisterClass(const ScanItem& found, Backups& backups) {
    ScanItem done = found;
    ClassDeletions deletions(backups, done.unsaved);
    for (const ItemPlace& key : found.keys) {
        // The native view reaches the class key of either view by this path.
        const auto slash = key.key.rfind(L'\\');
        if (slash == std::wstring::npos) continue;
        deletions.DeleteKey(RegistryRootOf(key), key.key.substr(0, slash), key.key.substr(slash + 1),
                            RegistryView::Native);
    }
    // In the root and view of each class key that went, unless the class
    // id is another program's too.
    if (!found.namedByAnother) {
        std::vector<std::pair<RegistryRoot, RegistryView>> cleaned;
        for (const ItemPlace& key : found.keys) {
            const std::pair<RegistryRoot, RegistryView> at{RegistryRootOf(key), RegistryViewOf(key)};
            if (std::find(cleaned.begin(), cleaned.end(), at) != cleaned.end()) continue;
            cleaned.push_back(at);
            DeleteWhatNamesTheClass(found.name, at.first, at.second, deletions);
        }
    }
    done.outcome = deletions.AllGone() ? Outcome::Removed : Outcome::Left;
    return done;
}

}  // namespace kestrine
