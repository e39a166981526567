/*
 * Reserves room for both kinds of entry, then counts every digest and every size that
 * ParseSizeEntry can read; an unreadable size is passed over without failing the rest.
 */
#include "reflist/reference_lookup.h"

#include "reflist/size_entry.h"

namespace kestrine {

ReferenceLookup PrepareLookup(const std::vector<std::string>& sizeList, const std::vector<std::string>& digestList) {
    ReferenceLookup lookup;
    lookup.Reserve(sizeList.size(), digestList.size());
    for (const auto& entry : sizeList)
        if (const auto length = ParseSizeEntry(entry)) lookup.CountSize(*length);
    for (const auto& entry : digestList) lookup.CountDigest(entry);
    return lookup;
}

}  // namespace kestrine
