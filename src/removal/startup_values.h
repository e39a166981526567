#pragma once
// The values that start programs when Windows starts or a user logs on.
#include <string>
#include <vector>

#include "core/backups.h"

namespace kestrine {

// Deletes the value of this name from each of the five start-up keys that
// holds it (current user Run and RunOnce; machine Run, RunOnce and
// RunServices), the machine's keys in the 64-bit view and then in the
// 32-bit one. Values are matched by name only, never by their data.
// Each is backed up first; returns the places of those deleted unsaved.
std::vector<std::wstring> RemoveStartupValues(const std::wstring& valueName, Backups& backups);

}  // namespace kestrine
