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

// A path in the spelling the file system reads it by: "/" as "\", a "\\?\"
// or "\??\" prefix dropped ("\\?\UNC\" as "\\"), doubled separators folded
// (but the two of a network path) and trailing dots and blanks of every
// name dropped, as Windows drops them when it opens the file. "." and ".."
// are left for the system's own resolution of them.
std::wstring FileSystemSpelling(const std::wstring& path);

// True for a path that names no drive and no network share and does not
// start at a drive's root: Windows looks for it in its search order.
bool IsSearchedPath(const std::wstring& path);

// True for a key name of the form of a class id: "{" 8-4-4-4-12 hex digits "}".
bool IsClassId(const std::wstring& name);

}  // namespace kestrine
