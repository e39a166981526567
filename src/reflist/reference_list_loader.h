#pragma once
// Loading the reference list "reflist.dll" from the program's folder.
#include <cstdint>
#include <string>
#include <vector>

#include "reflist/reference_list.h"

namespace kestrine {

// The list file's path: the program's folder and "reflist.dll".
std::wstring ReferenceListPath();

// Reads and checks the list at the path, letting window events run between
// lines. On success the lists hold exactly the file's entries and the
// version is set when the file has a version line; on failure nothing is
// changed and the problem is returned.
ParsedReferenceList LoadReferenceListFrom(const std::wstring& path, std::vector<std::string>& sizeList,
                                          std::vector<std::string>& digestList, std::int32_t& referenceVersion);

// The program's load. A missing or damaged list shows "Corrupt Database"
// and ends the program: it never runs half-loaded.
void LoadReferenceList(std::vector<std::string>& sizeList, std::vector<std::string>& digestList,
                       std::int32_t& referenceVersion);

}  // namespace kestrine
