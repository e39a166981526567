/*
 * Asks Windows about one path and turns its BOOL answer into a bool.
 */
#include "platform/system_files.h"

#include <windows.h>
#include <sfc.h>

namespace kestrine::platform {

bool IsWindowsProtectedFile(const std::wstring& path) { return ::SfcIsFileProtected(nullptr, path.c_str()) != FALSE; }

}  // namespace kestrine::platform
