#pragma once
// Reading a size entry as a file length. Pure: no platform header.
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrine {

// The length a size entry names: optional blanks (space, tab), one or more
// decimal digits, optional blanks. Anything else, a sign included, and any
// value beyond 2^63-1 is not a length and matches no file.
std::optional<std::uint64_t> ParseSizeEntry(std::string_view entry);

}  // namespace kestrine
