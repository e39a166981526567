#pragma once
// The hijacker's fixed registry keys under HKEY_LOCAL_MACHINE.
#include "core/backups.h"
#include "platform/registry.h"
#include "core/report_sink.h"

namespace kestrine {

struct HijackerKey {
    const wchar_t* parent;  // opened with the key rights 0x3F
    const wchar_t* subkey;  // deleted below it with everything it holds
    bool grantFirst;        // everyone is given full access to the key first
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

// When the key exists: deletes it and writes "Removed " and its name only
// when a fresh check finds it gone, else "Error Removing " and its name. A
// key that was opened up for everyone and survives gets its old access list
// back. Writes nothing when the key does not exist.
// The key is backed up (after the grant, so it can be read) before it is deleted.
// A key under SOFTWARE is handled in the 64-bit view and then in the 32-bit
// one, whose lines end with " (32-bit)".
void RemoveHijackerKey(platform::RegistryRoot root, const HijackerKey& key, ReportSink& report, Backups& backups);

}  // namespace kestrine
