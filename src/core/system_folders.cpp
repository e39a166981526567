/*
 * Copies the folder paths that the platform layer reports into the shared ScanState, replacing
 * what it held before.
 */
#include "core/system_folders.h"

#include "platform/folders.h"

namespace kestrine {

void GetSystemFolders(ScanState& state) {
    state.WinDir = platform::WindowsFolder();
    state.SysDir = platform::SystemFolder();
    state.SysWow64Dir = platform::SystemWow64Folder();
}

void GetTempFolder(ScanState& state) { state.TempDir = platform::TempFolder(); }

}  // namespace kestrine
