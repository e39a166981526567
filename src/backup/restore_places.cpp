#include "backup/restore_places.h"

#include <cwctype>
#include <vector>

namespace kestrine {
namespace {

// A key pattern's parts are separated by "\": a part is "*" for one key of
// any name, names separated by "|" for one of them, or "?" and a name for a
// part that may be missing (the 32-bit view). A value rule's names are written
// the same way as one part; "*" takes any name.
struct RegistryPlaceRule {
    BackupKind kind;
    const wchar_t* key;
    const wchar_t* valueNames;  // value rules only
};

#define KS_HKLM_SOFTWARE L"HKEY_LOCAL_MACHINE\\SOFTWARE\\?Wow6432Node\\"
#define KS_HKCU_SOFTWARE L"HKEY_CURRENT_USER\\SOFTWARE\\"
#define KS_CONTROL_SETS L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet|ControlSet001|ControlSet002\\"
#define KS_CURRENT_VERSION L"Microsoft\\Windows\\CurrentVersion\\"

// The places the cleaners work on; a new cleaner adds its rows here.
constexpr RegistryPlaceRule kRegistryPlaces[] = {
    // Device keys (the legacy device key among them), each with its first
    // instance and that instance's Control key, which the device-key
    // cleaner saves as items of their own; and service keys.
    {BackupKind::Key, KS_CONTROL_SETS L"Enum\\Root\\*", nullptr},
    {BackupKind::Key, KS_CONTROL_SETS L"Enum\\Root\\*\\0000", nullptr},
    {BackupKind::Key, KS_CONTROL_SETS L"Enum\\Root\\*\\0000\\Control", nullptr},
    {BackupKind::Key, KS_CONTROL_SETS L"Services\\*", nullptr},
    {BackupKind::Key, KS_HKLM_SOFTWARE KS_CURRENT_VERSION L"Uninstall\\HSA|SE|SW", nullptr},
    // Start-up values.
    {BackupKind::Value, KS_HKCU_SOFTWARE KS_CURRENT_VERSION L"Run|RunOnce", L"*"},
    {BackupKind::Value, KS_HKLM_SOFTWARE KS_CURRENT_VERSION L"Run|RunOnce|RunServices", L"*"},
    // Browser pages.
    {BackupKind::Value, KS_HKCU_SOFTWARE L"Microsoft\\Internet Explorer\\Main", L"Start Page|Search Page"},
    {BackupKind::Value, KS_HKLM_SOFTWARE L"Microsoft\\Internet Explorer\\Main",
     L"Start Page|Search Page|Default_Page_URL|Default_Search_URL"},
    // Server registrations and what names them.
    {BackupKind::Key, KS_HKLM_SOFTWARE L"Classes\\CLSID\\*", nullptr},
    {BackupKind::Key, KS_HKCU_SOFTWARE L"Classes\\CLSID\\*", nullptr},
    {BackupKind::Key, KS_HKLM_SOFTWARE KS_CURRENT_VERSION L"Explorer\\Browser Helper Objects\\*", nullptr},
    {BackupKind::Value, KS_HKLM_SOFTWARE KS_CURRENT_VERSION L"Explorer\\ShellExecuteHooks", L"*"},
    {BackupKind::Value, KS_HKLM_SOFTWARE KS_CURRENT_VERSION L"Shell Extensions\\Approved", L"*"},
    {BackupKind::Value, KS_HKLM_SOFTWARE KS_CURRENT_VERSION L"ShellServiceObjectDelayLoad", L"*"},
    {BackupKind::Value, KS_HKLM_SOFTWARE L"Microsoft\\Internet Explorer\\Toolbar", L"*"},
    {BackupKind::Key, KS_HKCU_SOFTWARE KS_CURRENT_VERSION L"Explorer\\Browser Helper Objects\\*", nullptr},
    {BackupKind::Value, KS_HKCU_SOFTWARE KS_CURRENT_VERSION L"Explorer\\ShellExecuteHooks", L"*"},
    {BackupKind::Value, KS_HKCU_SOFTWARE KS_CURRENT_VERSION L"Shell Extensions\\Approved", L"*"},
    {BackupKind::Value, KS_HKCU_SOFTWARE KS_CURRENT_VERSION L"ShellServiceObjectDelayLoad", L"*"},
    {BackupKind::Value, KS_HKCU_SOFTWARE L"Microsoft\\Internet Explorer\\Toolbar", L"*"},
};

#undef KS_HKLM_SOFTWARE
#undef KS_HKCU_SOFTWARE
#undef KS_CONTROL_SETS
#undef KS_CURRENT_VERSION

bool SameName(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towupper(a[i]) != std::towupper(b[i])) return false;
    return true;
}

std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::wstring::npos ? std::wstring::npos : at - from));
        if (at == std::wstring::npos) return parts;
        from = at + 1;
    }
}

bool NameMatches(const std::wstring& part, const std::wstring& name) {
    if (part == L"*") return !name.empty();
    for (const std::wstring& one : Split(part, L'|'))
        if (SameName(one, name)) return true;
    return false;
}

// Matches the pattern's parts from `at` against the place's parts from
// `from`; `end` is then the first place part after the key.
bool KeyMatches(const std::vector<std::wstring>& pattern, std::size_t at, const std::vector<std::wstring>& parts,
                std::size_t from, std::size_t& end) {
    if (at == pattern.size()) {
        end = from;
        return true;
    }
    const std::wstring& part = pattern[at];
    if (!part.empty() && part[0] == L'?') {
        if (from < parts.size() && SameName(part.substr(1), parts[from]) &&
            KeyMatches(pattern, at + 1, parts, from + 1, end))
            return true;
        return KeyMatches(pattern, at + 1, parts, from, end);
    }
    return from < parts.size() && NameMatches(part, parts[from]) && KeyMatches(pattern, at + 1, parts, from + 1, end);
}

}  // namespace

bool IsRegistryRestorePlace(BackupKind kind, const std::wstring& place) {
    const std::vector<std::wstring> parts = Split(place, L'\\');
    for (const RegistryPlaceRule& rule : kRegistryPlaces) {
        if (rule.kind != kind) continue;
        const std::vector<std::wstring> pattern = Split(rule.key, L'\\');
        std::size_t end = 0;
        if (!KeyMatches(pattern, 0, parts, 0, end)) continue;
        if (kind == BackupKind::Key) {
            if (end == parts.size()) return true;
            continue;
        }
        // A value's name may hold "\": all that follows the key is the name.
        if (end >= parts.size()) continue;
        std::wstring name = parts[end];
        for (std::size_t i = end + 1; i < parts.size(); ++i) name += L"\\" + parts[i];
        if (NameMatches(rule.valueNames, name)) return true;
    }
    return false;
}

bool IsFileRestorePlace(const std::wstring& place, const FileRestoreFolders& folders) {
    // A name that climbs or a second spelling of a separator is never one of
    // the places, whatever folder it seems to start in.
    if (place.find(L'/') != std::wstring::npos) return false;
    for (const std::wstring& part : Split(place, L'\\'))
        if (part == L"." || part == L"..") return false;
    if (!folders.winDir.empty() && SameName(place, folders.winDir + L"\\SYSTEM32\\DRIVERS\\ETC\\hosts")) return true;
    const std::size_t cut = place.rfind(L'\\');
    if (cut == std::wstring::npos || cut + 1 == place.size()) return false;
    const std::wstring parent = place.substr(0, cut);
    for (const std::wstring* folder : {&folders.winDir, &folders.sysDir, &folders.sysWow64Dir})
        if (!folder->empty() && SameName(parent, *folder)) return true;
    return false;
}

}  // namespace kestrine
