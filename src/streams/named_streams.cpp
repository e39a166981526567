#include "streams/named_streams.h"

namespace kestrine {

std::wstring WindowsDriveRoot(const ScanState& state) { return state.WinDir.substr(0, 3); }

void CheckNamedStreams(ScanState& state, VolumeFlagsProbe& probe) {
    const std::uint32_t flags = probe.FileSystemFlags(WindowsDriveRoot(state));
    if ((flags & kFileNamedStreams) != 0) state.NamedStreamsSupported = true;
}

}  // namespace kestrine
