/*
 * Reads a file's streams from the system for two callers that treat failure differently. Both go
 * through Listing, which opens the file and queries it.
 */
#include "streams/system_named_streams.h"

#include "platform/named_streams.h"
#include "platform/volumes.h"

namespace kestrine {

namespace {
// Gives nothing when the file does not open. A failed query gives an empty list or nothing, as
// emptyWhenQueryFails says.
std::optional<std::vector<StreamRecord>> Listing(const std::wstring& path, platform::StreamOpen mode,
                                                 bool emptyWhenQueryFails) {
    const platform::KernelHandle file = platform::OpenForStreamListing(path, mode);
    if (!file) return std::nullopt;
    auto records = ReadStreamListing(
        [&](std::vector<unsigned char>& buffer) { return platform::QueryStreamInformation(file, buffer); });
    if (!records && emptyWhenQueryFails) return std::vector<StreamRecord>();
    return records;
}
}  // namespace

std::uint32_t SystemNamedStreams::FileSystemFlags(const std::wstring& rootPath) {
    return platform::VolumeFileSystemFlags(rootPath);
}

std::optional<std::vector<StreamRecord>> SystemNamedStreams::ListStreams(const std::wstring& path) {
    return Listing(path, platform::StreamOpen::Exclusive, true);
}

// A failed query must not pass for a missing stream, so true needs a listing that succeeded and
// lacks the name.
bool SystemNamedStreams::StreamIsGone(const std::wstring& path, const std::wstring& bareName) {
    const auto listing = Listing(path, platform::StreamOpen::Shared, false);
    return listing && !ListingHoldsStream(*listing, bareName);
}

}  // namespace kestrine
