#pragma once
// The hijacker's legacy device entries: random-named keys under Enum\Root of
// each control set whose instance "0000" describes one of its services.
#include <optional>
#include <string>

#include "core/backups.h"
#include "platform/registry.h"
#include "services/saved_key_access.h"
#include "core/report_sink.h"
#include "core/scan_state.h"

namespace kestrine {

// Walks the three control sets and reports how many device keys are gone
// ("Removed <n> Random Key Entries"). Sets state.RandomKeysRemoved.
void RemoveRandomKeyEntries(ScanState& state, ReportSink& report, Backups& backups);

// One control set's Enum\Root: every entry whose "0000\DeviceDesc" is one of
// the hijacker's descriptions is opened up and deleted, deepest key first.
void CleanRootDeviceKeys(ScanState& state, ReportSink& report, Backups& backups, const std::wstring& rootPath);

// True for the four descriptions the hijacker gives its entries, compared
// exactly.
bool IsMarkingDescription(const std::wstring& description);

// Deletes parentPath\subkeyName with everything below it, when it exists.
// Counts it when it is gone afterwards; otherwise reports
// "Failed to Delete Random Key <path>" and puts back the access list the key
// had before it was opened up. The key is backed up before it is deleted.
void DeleteKeyTree(ScanState& state, ReportSink& report, Backups& backups, platform::RegistryRoot root,
                   const std::wstring& parentPath, const std::wstring& subkeyName,
                   const std::optional<SavedKeyAccess>& accessBeforeGrant);

}  // namespace kestrine
