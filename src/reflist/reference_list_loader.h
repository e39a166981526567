#pragma once
// Loading the reference list "reflist.dll" from the program's folder.
#include <cstdint>
#include <string>
#include <vector>

#include "core/reference_list.h"
#include "reflist/list_file.h"

namespace kestrine {

// The list file's path: the program's folder and "reflist.dll".
std::wstring ReferenceListPath();

// Reads and checks the list at the path, letting window events run between
// lines. On success the list holds exactly the file's entries, its lookup is
// prepared from them and its number is set when the file has a version line;
// on failure nothing is changed and the problem is returned.
ParsedReferenceList LoadReferenceListFrom(const std::wstring& path, ReferenceList& list);

// The program's load. A missing or damaged list shows "Corrupt Database",
// naming the full path of the list, and ends the program: it never runs
// half-loaded.
void LoadReferenceList(ReferenceList& list);

}  // namespace kestrine
