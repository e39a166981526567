#pragma once
// The last resort for a hijacker's file that stays locked.
#include <string>

namespace kestrine {

// Marks the file for deletion at the next restart; true when the system
// took the mark.
bool MarkForRemovalAtRestart(const std::wstring& path);

}  // namespace kestrine
