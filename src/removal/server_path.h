#pragma once
// How a class registration's server text names a file. Pure text, no
// system calls.
#include <string>
#include <vector>

namespace kestrine {

// The paths an already expanded server text may name: a quoted text names
// what is inside its quotes; an unquoted one names its whole text and every
// part of it that ends before a blank, as Windows tries those in turn for a
// command line without quotes. Empty for a blank text.
std::vector<std::wstring> ServerTextPaths(const std::wstring& expandedText);

}  // namespace kestrine
