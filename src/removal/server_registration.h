#pragma once
// Undoing a file's registration as a COM server.
#include <string>

#include "core/scan_state.h"

namespace kestrine {

// Starts "regsvr32.exe /u /s" from the System folder on the file, with the
// path as one quoted argument, and returns without waiting. The owner window
// may be null.
void UnregisterServer(const ScanState& state, void* owner, const std::wstring& path);

}  // namespace kestrine
