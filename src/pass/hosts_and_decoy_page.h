#pragma once
// The hosts files, deleted when the pass found a fake system file, and the
// decoy page in the Windows folder.
#include <string>
#include <vector>

#include "core/backups.h"
#include "core/scan_records.h"

namespace kestrine {

// The finding half: after a fake shell file, both hosts files (the Windows
// folder's own and the one in SYSTEM32\DRIVERS\ETC; one that is not there is
// Gone, and the step still tells), and the decoy page when it is there.
// Reads only.
std::vector<ScanItem> FindHostsAndDecoyPage(const std::wstring& winDir, bool fakeFileFound);

// The acting half: each file found is backed up before it goes; a hosts
// file whose backup fails is kept (it may hold the user's own entries), the
// decoy page goes anyway. Each outcome is what a fresh check found.
std::vector<ScanItem> CleanHostsAndDecoyPage(const std::vector<ScanItem>& found, Backups& backups);

}  // namespace kestrine
