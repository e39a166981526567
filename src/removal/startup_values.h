#pragma once
// The values that start programs when Windows starts or a user logs on.
#include <string>
#include <vector>

#include "core/backups.h"
#include "core/scan_records.h"

namespace kestrine {

// The finding half: the values of this name in each of the five start-up
// keys (current user Run and RunOnce; machine Run, RunOnce and
// RunServices), the machine's keys in the 64-bit view and then in the
// 32-bit one. Values are matched by name only, never by their data.
std::vector<ScanItem> FindStartupValues(const std::wstring& valueName);

// The acting half: each value found is backed up and deleted (even when the
// backup fails, as the file it starts goes); a fresh check tells whether it
// is gone.
std::vector<ScanItem> RemoveStartupValues(const std::vector<ScanItem>& found, Backups& backups);

}  // namespace kestrine
