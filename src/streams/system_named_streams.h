#pragma once
// The real named streams of the machine: the volume's flags through
// GetVolumeInformationW, listings through the native stream query.
#include "streams/named_streams.h"

namespace kestrine {

class SystemNamedStreams final : public NamedStreamSystem {
public:
    std::uint32_t FileSystemFlags(const std::wstring& rootPath) override;
    std::optional<std::vector<StreamRecord>> ListStreams(const std::wstring& path) override;
    bool StreamIsGone(const std::wstring& path, const std::wstring& bareName) override;
};

}  // namespace kestrine
