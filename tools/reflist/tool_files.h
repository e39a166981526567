#pragma once
// The tool's file reads and writes, each failure with a reason a person can act on.
#include <string>

namespace reflist {

struct FileRead {
    bool ok = false;
    bool missing = false;  // nothing at all at the path
    std::string bytes;
    std::string why;       // when not ok, e.g. "it is a folder"
};
FileRead ReadInputFile(const std::string& path);

// Creates or replaces the file with the bytes.
bool WriteOutputFile(const std::string& path, const std::string& bytes, std::string& why);

// Creates a file that must not exist yet. ownerOnly: only the owner may read
// it, where the file system keeps such rights.
bool CreateNewFile(const std::string& path, const std::string& bytes, bool ownerOnly, std::string& why);

}  // namespace reflist
