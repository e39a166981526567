#pragma once
// Whether a downloaded reference list may replace the stored one, and the
// bytes to store. Pure: no platform header.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kestrine {

// A list body larger than this is refused: no real list comes near it, and
// the download must not be able to fill the memory.
inline constexpr std::size_t kMaxDownloadedListBytes = 64u * 1024u * 1024u;

struct DownloadedList {
    bool usable = false;
    std::string stored;  // the body ended by exactly one line break, when usable
};

// Checks the body by the rules the loader applies to the stored file. A body
// that already ends in a line break is stored as it is; any other gets one
// CR LF, so the stored file never ends in an empty line. betweenLines runs
// after every line checked.
DownloadedList CheckDownloadedList(std::string_view body, const std::function<void()>& betweenLines = {});

}  // namespace kestrine
