/*
 * Asks Windows for a volume's details and keeps only the file-system flags; the names, serial
 * number and component length are filled in and dropped.
 */
#include "platform/volumes.h"

#include <windows.h>

namespace kestrine::platform {

std::uint32_t VolumeFileSystemFlags(const std::wstring& rootPath) {
    wchar_t volumeName[256] = {};
    wchar_t fileSystemName[256] = {};
    DWORD serial = 0;
    DWORD maxComponent = 0;
    DWORD flags = 0;
    if (!::GetVolumeInformationW(rootPath.c_str(), volumeName, 256, &serial, &maxComponent, &flags, fileSystemName,
                                 256))
        return 0;
    return flags;
}

}  // namespace kestrine::platform
