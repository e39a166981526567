#pragma once
// The browser's start and search pages.
#include <string>
#include <vector>

#include "core/backups.h"
#include "core/scan_records.h"
#include "core/status_display.h"

namespace kestrine {

inline constexpr const wchar_t* kBrowserMainKey = L"Software\\Microsoft\\Internet Explorer\\Main";

// The reason a page item gives when its key holds no such value: not a
// trace, but the reset still writes it.
inline constexpr const wchar_t* kPageNotSet = L"not set";

// The finding half: of the six page values below the key of both roots,
// then the machine's four in the 32-bit view, each one whose key is there
// and that does not hold ResetPageUrl, with the text it holds. Reads only.
std::vector<ScanItem> FindBrowserPages(const std::wstring& mainKey);

// The acting half: writes ResetPageUrl into each value found (a missing key
// is not created, in either view), each backed up before it is changed,
// then reads each back: Reset, or Left when it does not hold the address.
// Shows the finished state in the two status lines.
std::vector<ScanItem> ResetBrowserPages(const std::vector<ScanItem>& found, const std::wstring& mainKey,
                                        StatusDisplay& status, Backups& backups);

}  // namespace kestrine
