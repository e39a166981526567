#pragma once
// Preparing the sweep's lookup from a loaded list's entries. Pure.
#include <string>
#include <vector>

#include "core/reference_list.h"

namespace kestrine {

// A size entry counts for the length it reads as (ParseSizeEntry); one that is
// not a whole number of bytes counts for no length.
ReferenceLookup PrepareLookup(const std::vector<std::string>& sizeList, const std::vector<std::string>& digestList);

// The list's lookup made anew from its entries.
inline void PrepareLookup(ReferenceList& list) { list.Lookup = PrepareLookup(list.Sizes, list.Digests); }

}  // namespace kestrine
