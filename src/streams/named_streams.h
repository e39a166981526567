#pragma once
// Whether the Windows drive keeps named streams (CheckNamedStreams).
// The volume's flags come through a narrow seam: Wine 8 reports no named
// streams, so tests replace the probe to take the other path.
#include <cstdint>
#include <string>

#include "shell/scan_state.h"

namespace kestrine {

inline constexpr std::uint32_t kFileNamedStreams = 0x00040000;  // FILE_NAMED_STREAMS

class VolumeFlagsProbe {
public:
    virtual ~VolumeFlagsProbe() = default;
    // The file-system flags of the volume at the root path ("C:\"); 0 when the call fails.
    virtual std::uint32_t FileSystemFlags(const std::wstring& rootPath) = 0;
};

// The root path of the Windows drive: the first three characters of WinDir
// (fewer when WinDir is shorter).
std::wstring WindowsDriveRoot(const ScanState& state);

// Sets NamedStreamsSupported when the flags of the Windows drive hold
// FILE_NAMED_STREAMS; otherwise leaves it as it is.
void CheckNamedStreams(ScanState& state, VolumeFlagsProbe& probe);

}  // namespace kestrine
