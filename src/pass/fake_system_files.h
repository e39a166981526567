#pragma once
// The hijacker's fake shell files in the System folder.
#include <string>
#include <vector>

#include "core/backups.h"
#include "core/scan_records.h"

namespace kestrine {

struct FakeSystemFileTarget {
    const wchar_t* name;  // appended to SysDir
    int number;           // 1: explorer.exe, 2: system32.dll, as the report tells them apart
};

inline constexpr FakeSystemFileTarget kFakeExplorer{L"\\explorer.exe", 1};
inline constexpr FakeSystemFileTarget kFakeSystem32Dll{L"\\system32.dll", 2};

// The finding half: the file, when it is in the System folder. Reads only.
std::vector<ScanItem> FindFakeSystemFile(const std::wstring& sysDir, const FakeSystemFileTarget& target);

// The acting half: each file found is backed up and deleted (even when its
// backup fails); Removed only when a fresh check finds it gone, and a
// survivor is marked for deletion at restart.
std::vector<ScanItem> RemoveFakeSystemFiles(const std::vector<ScanItem>& found, Backups& backups);

}  // namespace kestrine
