#pragma once
// Reading the reference list's content. Pure: no platform header.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrine {

// Longest stored line a list may hold.
inline constexpr std::size_t kMaxReferenceLineLength = 32767;

enum class PlainLineKind { Version, SizeEntry, DigestEntry, Corrupt };

struct ClassifiedLine {
    PlainLineKind kind = PlainLineKind::Corrupt;
    std::string_view text;  // what follows the first marker
};

// Sorts a plain line by its first marker: "/" before "*" before "~".
ClassifiedLine ClassifyPlainLine(std::string_view plain);

// The list number of a version line's text: the leading number, blanks
// (space, tab, LF) skipped wherever they stand, its decimal value rounded
// once to the nearest whole number with ties to even, no number giving 0.
// Numbers beyond the 32-bit range saturate.
std::int32_t ReadListNumber(std::string_view text);

enum class ListProblem { None, Missing, Unreadable, Empty, EmptyLine, LineTooLong, CodeBelowZero, UnknownLine };

// One line for a person, e.g. "line 3 is empty".
std::string DescribeListProblem(ListProblem problem, std::size_t lineNumber);

struct ReferenceListContent {
    std::vector<std::string> sizes;    // size entries, in file order
    std::vector<std::string> digests;  // digest entries, in file order
    std::optional<std::int32_t> version;  // number of the last version line, if any
};

struct ParsedReferenceList {
    ListProblem problem = ListProblem::None;
    std::size_t lineNumber = 0;  // 1-based line of the problem, 0 when none
    ReferenceListContent content;
};

// Calls onLine with each line of a list file's bytes and its 1-based number:
// a line ends at CR LF or a lone CR (not part of the line), and the last line
// may lack its break. Stops early when onLine returns false.
void ForEachListLine(std::string_view bytes,
                     const std::function<bool(std::string_view line, std::size_t lineNumber)>& onLine);

// Reads a whole list file's bytes. Lines end at CR LF or a lone CR; the last
// line may lack its break. betweenLines runs after every line read.
ParsedReferenceList ParseReferenceList(std::string_view bytes,
                                       const std::function<void()>& betweenLines = {});

}  // namespace kestrine
