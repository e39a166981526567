/*
 * Counts how often each length and digest is listed and answers questions from those counts.
 * Digests are made small both when counted and when looked up, so letter case does not part equal
 * ones.
 */
#include "core/reference_list.h"

#include <algorithm>

namespace kestrine {

std::string SmallLetters(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

void ReferenceLookup::Reserve(std::size_t sizeEntries, std::size_t digestEntries) {
    sizes_.reserve(sizeEntries);
    digests_.reserve(digestEntries);
}

void ReferenceLookup::CountDigest(std::string_view digest) {
    if (!digest.empty()) ++digests_[SmallLetters(digest)];
}

std::size_t ReferenceLookup::SizeEntriesFor(std::uint64_t length) const {
    // A lookup by find adds no entry for an unknown length, so asking leaves the table as it is.
    const auto it = sizes_.find(length);
    return it == sizes_.end() ? 0 : it->second;
}

std::vector<std::uint64_t> ReferenceLookup::ListedLengths() const {
    std::vector<std::uint64_t> lengths;
    lengths.reserve(sizes_.size());
    for (const auto& entry : sizes_) lengths.push_back(entry.first);
    // The hash table has no order of its own, so the lengths are sorted here.
    std::sort(lengths.begin(), lengths.end());
    return lengths;
}

std::size_t ReferenceLookup::DigestEntriesFor(std::string_view digest) const {
    if (digest.empty()) return 0;
    const auto it = digests_.find(SmallLetters(digest));
    return it == digests_.end() ? 0 : it->second;
}

}  // namespace kestrine
