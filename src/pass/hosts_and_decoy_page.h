#pragma once
// The hosts files, deleted when the pass found a fake system file, and the
// decoy page in the Windows folder.
#include <string>

#include "core/backups.h"
#include "core/report_sink.h"

namespace kestrine {

// CleanHostsAndDecoyPage: each outcome line tells what a fresh check found.
// Each file is backed up before it goes; a hosts file whose backup fails is
// kept (it may hold the user's own entries), the decoy page goes anyway.
void CleanHostsAndDecoyPage(const std::wstring& winDir, bool fakeFileFound, ReportSink& report, Backups& backups);

}  // namespace kestrine
