#pragma once
// The reference list the run matches files against: its number, its size and
// digest entries as the list file holds them, and the lookup prepared from
// them. Pure.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrine {

// The text with the letters A to Z made small; every other byte is kept.
std::string SmallLetters(std::string_view text);

// How often each length and each digest is listed, so the sweep asks "is this
// length listed, how often?" and "is this digest listed, how often?" in
// constant time whatever the list's length. Filled once per load by
// PrepareLookup (reflist/reference_lookup.h), which knows how entries read.
class ReferenceLookup {
public:
    void Reserve(std::size_t sizeEntries, std::size_t digestEntries);
    void CountSize(std::uint64_t length) { ++sizes_[length]; }
    // Counted in small letters; the empty text is never listed.
    void CountDigest(std::string_view digest);

    std::size_t SizeEntriesFor(std::uint64_t length) const;
    // Every listed length once, in order: a copy that stays as it is while
    // threads read it, whatever happens to the list.
    std::vector<std::uint64_t> ListedLengths() const;
    // How many digest entries equal the digest text, both in small letters.
    std::size_t DigestEntriesFor(std::string_view digest) const;
    bool HasDigests() const { return !digests_.empty(); }

private:
    std::unordered_map<std::uint64_t, std::size_t> sizes_;
    std::unordered_map<std::string, std::size_t> digests_;  // keys in small letters
};

struct ReferenceList {
    std::int32_t Number = 0;           // the list number of its last version line
    std::vector<std::string> Sizes;    // size entries, in file order
    std::vector<std::string> Digests;  // digest entries, in file order
    ReferenceLookup Lookup;            // prepared from the two after every load
};

}  // namespace kestrine
