#pragma once
// The files Windows protects and puts back itself.
#include <string>

namespace kestrine::platform {

// SfcIsFileProtected: true when Windows protects the file at this full path.
bool IsWindowsProtectedFile(const std::wstring& path);

}  // namespace kestrine::platform
