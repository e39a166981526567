#pragma once
// Where an unattended run writes its log entry: the path given with /log,
// whose missing folders are made first. Pure.
#include <string>
#include <vector>

namespace kestrine {

// The folders that hold the file, from the top down, without the root they
// stand on: a drive ("C:\"), a share ("\\server\share\"), or either in the
// "\\?\" form. "\\server\share\logs\pc1.txt" gives "\\server\share\logs".
std::vector<std::wstring> FoldersHoldingFile(const std::wstring& filePath);

}  // namespace kestrine
