/*
 * Passes the root path unchanged to the platform layer's volume query.
 */
#include "streams/volume_flags.h"

#include "platform/volumes.h"

namespace kestrine {

std::uint32_t SystemVolumeFlags::FileSystemFlags(const std::wstring& rootPath) {
    return platform::VolumeFileSystemFlags(rootPath);
}

}  // namespace kestrine
