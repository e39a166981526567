#pragma once
// The hijacker's fake services: stopping them by name, and deleting the two
// service keys it registers under names of unprintable characters.
#include <cstdint>
#include <string>
#include <vector>

#include "core/backups.h"
#include "core/scan_records.h"
#include "platform/services.h"

namespace kestrine {

// A service still stop-pending after this long is reported as not stopped,
// so one that never finishes cannot hold the pass.
inline constexpr std::uint32_t kStopPollIntervalMs = 100;
inline constexpr std::uint32_t kStopWaitLimitMs = 10000;

// Asks the service to stop and says what its state then is: Stopped, Left
// (still running or stop-pending), or Found when the service does not exist,
// cannot be opened fully, or its state is none of those three, which gives
// no report line.
Outcome StopNamedService(const std::wstring& name);
// The same through a service manager the caller opened (with the right to
// change the boot configuration) and keeps for several calls: opening one
// costs several milliseconds under Wine.
Outcome StopNamedService(const std::wstring& name, const platform::ServiceHandle& manager);

// The finding half: the three fake services the service manager knows (with
// whether each runs), then the two odd-named keys of the three control sets
// that are there (numbered by their place, from 1). Reads only.
std::vector<ScanItem> FindServiceKeys();

// The acting half: the services found are asked to stop in six rounds (each
// round's state kept), then each key found is backed up and deleted, and a
// fresh check tells whether it is gone.
std::vector<ScanItem> RemoveServiceKeys(const std::vector<ScanItem>& found, Backups& backups);

}  // namespace kestrine
