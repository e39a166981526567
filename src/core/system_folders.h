#pragma once
// Reading the three folders every later step works in.
#include "core/scan_state.h"

namespace kestrine {

void GetSystemFolders(ScanState& state);  // WinDir, SysDir, SysWow64Dir
void GetTempFolder(ScanState& state);     // TempDir

}  // namespace kestrine
