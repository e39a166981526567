#pragma once
// Volumes: what the file system of a drive can do.
#include <cstdint>
#include <string>

namespace kestrine::platform {

// GetVolumeInformationW for the root path ("C:\"), with a volume-name and a
// file-system-name buffer of 256 characters each; returns the file-system
// flags, or 0 when the call fails.
std::uint32_t VolumeFileSystemFlags(const std::wstring& rootPath);

}  // namespace kestrine::platform
