/*
 * Decides from volume flags whether the Windows drive keeps named streams, and looks up a bare
 * name in a stream listing.
 */
#include "streams/named_streams.h"

namespace kestrine {

namespace {
wchar_t AsciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool SameWithoutCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}
}  // namespace

std::wstring WindowsDriveRoot(const ScanState& state) { return state.WinDir.substr(0, 3); }

void CheckNamedStreams(ScanState& state, VolumeFlagsProbe& probe) {
    // A failed probe gives 0 and clears nothing, so a caller wanting a fresh answer resets
    // NamedStreamsSupported first, as OkClicked does.
    const std::uint32_t flags = probe.FileSystemFlags(WindowsDriveRoot(state));
    if ((flags & kFileNamedStreams) != 0) state.NamedStreamsSupported = true;
}

// The main stream "::$DATA" has an empty bare name, so an empty bareName matches it.
bool ListingHoldsStream(const std::vector<StreamRecord>& listing, const std::wstring& bareName) {
    for (const StreamRecord& record : listing)
        if (SameWithoutCase(BareStreamName(record.name), bareName)) return true;
    return false;
}

}  // namespace kestrine
