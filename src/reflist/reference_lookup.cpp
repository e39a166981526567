#include "reflist/reference_lookup.h"

#include <limits>

namespace kestrine {
namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
}  // namespace

std::optional<std::uint64_t> ReadSizeEntry(std::string_view entry) {
    std::size_t pos = 0;
    while (pos < entry.size() && IsBlank(entry[pos])) ++pos;
    constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t value = 0;
    bool digits = false;
    while (pos < entry.size() && entry[pos] >= '0' && entry[pos] <= '9') {
        const auto digit = static_cast<std::uint64_t>(entry[pos] - '0');
        if (value > (kMax - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
        digits = true;
        ++pos;
    }
    while (pos < entry.size() && IsBlank(entry[pos])) ++pos;
    if (!digits || pos != entry.size()) return std::nullopt;
    return value;
}

std::string SmallLetters(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

ReferenceLookup::ReferenceLookup(const std::vector<std::string>& sizeList,
                                 const std::vector<std::string>& digestList) {
    sizes_.reserve(sizeList.size());
    for (const auto& entry : sizeList)
        if (const auto length = ReadSizeEntry(entry)) ++sizes_[*length];
    digests_.reserve(digestList.size());
    for (const auto& entry : digestList)
        if (!entry.empty()) ++digests_[SmallLetters(entry)];
}

std::size_t ReferenceLookup::SizeEntriesFor(std::uint64_t length) const {
    const auto it = sizes_.find(length);
    return it == sizes_.end() ? 0 : it->second;
}

std::size_t ReferenceLookup::DigestEntriesFor(std::string_view digest) const {
    if (digest.empty()) return 0;
    const auto it = digests_.find(SmallLetters(digest));
    return it == digests_.end() ? 0 : it->second;
}

}  // namespace kestrine
