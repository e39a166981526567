#pragma once
// What makes a list that the program loads still useless: entries that can
// never match a file, and line breaks the program does not see.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace reflist {

struct ListWarning {
    enum class Kind { LoneLineFeed, SizeEntry, DigestEntry, NoSizeEntries, NoDigestEntries } kind;
    std::size_t lineNumber;  // 0 for the list as a whole
    std::string text;        // one line for a person
};

// Only LoneLineFeed warnings when the list does not load: the others need
// the list's entries.
std::vector<ListWarning> FindListWarnings(std::string_view bytes);

}  // namespace reflist
