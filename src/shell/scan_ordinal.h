#pragma once
// The ordinal word of a scan's number, as the rescan question uses it.
#include <cstdint>
#include <string>

namespace kestrine {

// The table as the program has always had it: 2 "second" to 9 "ninth" (8 is "eight"),
// then 10 to 15 run two ahead ("twelvth" to "seventeenth"); any other count
// has the empty word.
std::wstring ScanOrdinalWord(std::int32_t count);

}  // namespace kestrine
