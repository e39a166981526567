#pragma once
// The browser's start and search pages.
#include <string>

#include "core/backups.h"
#include "core/report_sink.h"
#include "core/status_display.h"

namespace kestrine {

inline constexpr const wchar_t* kBrowserMainKey = L"Software\\Microsoft\\Internet Explorer\\Main";

// Writes ResetPageUrl into the six page values below the key of both roots,
// then into the machine's four in the 32-bit view (a missing key is not
// created, in either view), reads each back and writes
// "Error Resetting HKCU Start Page" (root and value name, and " (32-bit)"
// for the 32-bit view) for every one that does not hold it, then appends
// "Pages Reset... Done!" without a line break and shows the finished state in
// the two status lines. A value
// is backed up before it is changed, unless it already holds the address; a
// failed backup is reported before the pass's backup folder is named, just
// ahead of that last line.
void ResetBrowserPages(const std::wstring& mainKey, ReportSink& report, StatusDisplay& status, Backups& backups);

}  // namespace kestrine
