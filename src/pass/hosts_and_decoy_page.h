#pragma once
// The hosts files, deleted when the pass found a fake system file, and the
// decoy page in the Windows folder.
#include <string>

#include "shell/report_sink.h"

namespace kestrine {

// CleanHostsAndDecoyPage: each outcome line tells what a fresh check found.
void CleanHostsAndDecoyPage(const std::wstring& winDir, bool fakeFileFound, ReportSink& report);

}  // namespace kestrine
