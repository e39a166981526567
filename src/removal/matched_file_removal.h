#pragma once
// Getting rid of one file that matched the reference list.
#include <string>
#include <vector>

#include "core/backups.h"
#include "core/scan_state.h"

namespace kestrine {

// Removes the file folder + name (the folder ends with "\"): resets its
// attributes, unregisters it as a server, ends any process of its name and
// deletes it, with retries and, when it survives, a second attempt (ending
// the shell first if the user allowed it). Start-up values named exactly
// like a file whose name holds ".exe" are deleted too. Reports nothing: the
// caller tests the file afterwards (and backs it up before). The start-up
// values are backed up before they go; returns the places of those deleted
// without a backup. The owner window may be null.
std::vector<std::wstring> RemoveMatchedFile(const ScanState& state, void* owner, const std::wstring& folder,
                                            const std::wstring& name, Backups& backups);

}  // namespace kestrine
