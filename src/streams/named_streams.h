#pragma once
// Named streams as the program sees them: whether the Windows drive keeps
// them (CheckNamedStreams), a file's stream listing, and whether a stream is
// still there after its removal. They come through one narrow seam: Wine 8
// has no named streams, so tests put a fixture behind it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/scan_state.h"
#include "streams/stream_records.h"

namespace kestrine {

inline constexpr std::uint32_t kFileNamedStreams = 0x00040000;  // FILE_NAMED_STREAMS

class VolumeFlagsProbe {
public:
    virtual ~VolumeFlagsProbe() = default;
    // The file-system flags of the volume at the root path ("C:\"); 0 when the call fails.
    virtual std::uint32_t FileSystemFlags(const std::wstring& rootPath) = 0;
};

class NamedStreamSystem : public VolumeFlagsProbe {
public:
    // The streams of one file, opened with no access and no sharing as the
    // stream scan does. Nothing when the file does not open; an empty
    // listing when it opened but the query failed.
    virtual std::optional<std::vector<StreamRecord>> ListStreams(const std::wstring& path) = 0;
    // A fresh look at the file, opened whatever else holds it: true only when
    // its listing could be read and holds no stream of that bare name.
    virtual bool StreamIsGone(const std::wstring& path, const std::wstring& bareName) = 0;
};

// The root path of the Windows drive: the first three characters of WinDir
// (fewer when WinDir is shorter).
std::wstring WindowsDriveRoot(const ScanState& state);

// Sets NamedStreamsSupported when the flags of the Windows drive hold
// FILE_NAMED_STREAMS; otherwise leaves it as it is.
void CheckNamedStreams(ScanState& state, VolumeFlagsProbe& probe);

// True when the listing holds a stream of that bare name (names compared as
// the file system does for ASCII letters: without case).
bool ListingHoldsStream(const std::vector<StreamRecord>& listing, const std::wstring& bareName);

}  // namespace kestrine
