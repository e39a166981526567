#pragma once
// The browser's start and search pages.
#include <string>

#include "shell/report_sink.h"
#include "shell/status_display.h"

namespace kestrine {

inline constexpr const wchar_t* kBrowserMainKey = L"Software\\Microsoft\\Internet Explorer\\Main";

// Writes ResetPageUrl into the six page values below the key of both roots
// (a missing key is not created), appends "Pages Reset... Done!" without a
// line break and shows the finished state in the two status lines.
void ResetBrowserPages(const std::wstring& mainKey, ReportSink& report, StatusDisplay& status);

}  // namespace kestrine
