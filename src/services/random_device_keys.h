#pragma once
// The hijacker's legacy device entries: random-named keys under Enum\Root of
// each control set whose instance "0000" describes one of its services.
#include <string>
#include <vector>

#include "core/backups.h"
#include "core/scan_records.h"
#include "platform/registry.h"

namespace kestrine {

// The finding half: every entry of the three control sets whose
// "0000\DeviceDesc" is one of the hijacker's descriptions, as one item for
// each of its keys that is there and not behind a registry link, deepest
// first (Control, 0000, the device key; their number 2, 1, 0). A control
// set that is a link to another of the three is not walked twice. Reads only.
std::vector<ScanItem> FindRandomKeyEntries();
// One control set's Enum\Root.
std::vector<ScanItem> FindRootDeviceKeys(const std::wstring& rootPath);

// The acting half: each key is deleted in the order found (deepest first),
// one at a time: backed up, opened up for the Administrators just before it
// goes, and given the access list it had back when it stays (outcome Left);
// one gone before its turn is Gone.
std::vector<ScanItem> RemoveRandomKeyEntries(const std::vector<ScanItem>& found, Backups& backups);

// True for the four descriptions the hijacker gives its entries, compared
// exactly.
bool IsMarkingDescription(const std::wstring& description);

// Deletes parentPath\subkeyName with everything below it, when it exists
// (RemoveOpenedUpKey); the item tells whether a fresh check finds it gone,
// and whether its backup was made.
ScanItem DeleteDeviceKey(Backups& backups, platform::RegistryRoot root, const std::wstring& parentPath,
                         const std::wstring& subkeyName);

}  // namespace kestrine
