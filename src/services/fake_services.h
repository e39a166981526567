#pragma once
// The hijacker's fake services: stopping them by name, and deleting the two
// service keys it registers under names of unprintable characters.
#include <cstdint>
#include <string>

#include "core/backups.h"
#include "core/report_sink.h"
#include "core/scan_state.h"
#include "platform/services.h"

namespace kestrine {

// A service still stop-pending after this long is reported as not stopped,
// so one that never finishes cannot hold the pass.
inline constexpr std::uint32_t kStopPollIntervalMs = 100;
inline constexpr std::uint32_t kStopWaitLimitMs = 10000;

// Asks the service to stop and reports what its state then says:
// "Stop <name> : Successful!" or "Stop <name> : Failed!". A service that does
// not exist or cannot be opened fully, or whose state is neither running,
// stopped nor stop-pending, gives no line.
void StopNamedService(ReportSink& report, const std::wstring& name);
// The same through a service manager the caller opened (with the right to
// change the boot configuration) and keeps for several calls: opening one
// costs several milliseconds under Wine.
void StopNamedService(ReportSink& report, const std::wstring& name, const platform::ServiceHandle& manager);

// Stops the three fake services (six rounds), then deletes the two odd-named
// keys in the three control sets, reporting each one that is still there and
// how many are gone. Each key is backed up before it is deleted. Sets
// state.ServiceKeysDeleted.
void RemoveServiceKeys(ScanState& state, ReportSink& report, Backups& backups);

}  // namespace kestrine
