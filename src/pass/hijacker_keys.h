#pragma once
// The hijacker's fixed registry keys under HKEY_LOCAL_MACHINE.
#include <vector>

#include "core/backups.h"
#include "platform/registry.h"
#include "core/scan_records.h"

namespace kestrine {

struct HijackerKey {
    const wchar_t* parent;  // opened with the key rights 0x3F
    const wchar_t* subkey;  // deleted below it with everything it holds
    bool grantFirst;        // locked: the Administrators are given full access to it before it goes
    const wchar_t* what;    // the line after "Removed " or "Error Removing "
};

inline constexpr const wchar_t* kUninstallKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr HijackerKey kHijackerKeys[] = {
    {L"SYSTEM\\CurrentControlSet\\Enum\\Root", L"LEGACY___NS_Service_3", true, L"LEGACY___NS_Service_3 Key"},
    {L"SYSTEM\\CurrentControlSet\\Services", L"__NS_Service_3", true, L"__NS_Service_3 Key"},
    {kUninstallKey, L"HSA", false, L"Uninstall Key (HSA)"},
    {kUninstallKey, L"SE", false, L"Uninstall Key (SE)"},
    {kUninstallKey, L"SW", false, L"Uninstall Key (SW)"},
};

// The finding half: the key, in each view it has (a key under SOFTWARE in
// the 64-bit view and then in the 32-bit one), where it is there: a link at
// its place counts, and so does a key that cannot be opened. Reads only.
std::vector<ScanItem> FindHijackerKey(platform::RegistryRoot root, const HijackerKey& key, int number);

// The acting half: each key found is backed up and deleted; Removed only
// when a fresh check finds it gone. A locked key is opened up for the
// Administrators just before it goes (RemoveOpenedUpKey), and gets its old
// access list back when it survives.
std::vector<ScanItem> RemoveHijackerKeys(const std::vector<ScanItem>& found, Backups& backups);

}  // namespace kestrine
