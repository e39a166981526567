#pragma once
// Scrambling of reference-list lines. Pure: no platform header.
#include <optional>
#include <string>
#include <string_view>

namespace kestrine {

// The plain form of one stored line, or nothing when a character code would
// fall below zero while it is unscrambled (the list is then corrupt).
std::optional<std::string> DecodeReferenceLine(std::string_view line);

struct EncodedLine {
    bool ok = false;
    std::string line;   // the stored form, when ok
    std::string error;  // why the plain line cannot be stored, when not ok
};

// The stored form of a plain line: the exact inverse of DecodeReferenceLine.
// Refused when the stored form would hold a CR, a LF or a NUL (the reader
// would split or cut the line there) or a code above 255.
EncodedLine EncodeReferenceLine(std::string_view plain);

}  // namespace kestrine
