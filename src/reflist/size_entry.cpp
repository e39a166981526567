/*
 * Reads the entry in one pass, blanks, digits, blanks, and accepts it only when there was a digit
 * and the pass reached the end of the text.
 */
#include "reflist/size_entry.h"

#include <limits>

namespace kestrine {

std::optional<std::uint64_t> ParseSizeEntry(std::string_view entry) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t pos = 0;
    while (pos < entry.size() && blank(entry[pos])) ++pos;
    constexpr std::uint64_t kLimit = std::numeric_limits<std::int64_t>::max();
    std::uint64_t value = 0;
    const std::size_t first = pos;
    for (; pos < entry.size() && entry[pos] >= '0' && entry[pos] <= '9'; ++pos) {
        const auto digit = static_cast<std::uint64_t>(entry[pos] - '0');
        // Tested before the multiplication, so that value * 10 + digit cannot pass the limit:
        // after 922337203685477580 a digit 7 is still accepted and an 8 is refused.
        if (value > (kLimit - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    if (pos == first) return std::nullopt;
    while (pos < entry.size() && blank(entry[pos])) ++pos;
    if (pos != entry.size()) return std::nullopt;
    return value;
}

}  // namespace kestrine
