#pragma once
// The real volume probe: GetVolumeInformationW on the root path.
#include "streams/named_streams.h"

namespace kestrine {

class SystemVolumeFlags final : public VolumeFlagsProbe {
public:
    std::uint32_t FileSystemFlags(const std::wstring& rootPath) override;
};

}  // namespace kestrine
