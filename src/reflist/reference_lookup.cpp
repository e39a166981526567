#include "reflist/reference_lookup.h"

#include "reflist/size_entry.h"

namespace kestrine {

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
        if (const auto length = ParseSizeEntry(entry)) ++sizes_[*length];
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
