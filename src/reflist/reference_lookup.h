#pragma once
// The reference list's size and digest lists, prepared once per load so the
// sweep asks "is this length listed, how often?" and "is this digest listed,
// how often?" in constant time whatever the list's length. Pure.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrine {

// The text with the letters A to Z made small; every other byte is kept.
std::string SmallLetters(std::string_view text);

class ReferenceLookup {
public:
    ReferenceLookup() = default;
    ReferenceLookup(const std::vector<std::string>& sizeList, const std::vector<std::string>& digestList);

    // How many size entries read as this length (ParseSizeEntry: an entry
    // that is not a whole number of bytes counts for no length).
    std::size_t SizeEntriesFor(std::uint64_t length) const;
    // How many digest entries equal the digest text, both in small letters.
    // The empty text is never listed.
    std::size_t DigestEntriesFor(std::string_view digest) const;
    bool HasDigests() const { return !digests_.empty(); }

private:
    std::unordered_map<std::uint64_t, std::size_t> sizes_;
    std::unordered_map<std::string, std::size_t> digests_;  // keys in small letters
};

}  // namespace kestrine
