/*
 * Turns a list file's bytes into size entries, digest entries and a list number.
 * ParseReferenceList drives the work: ForEachListLine cuts the bytes into lines,
 * DecodeReferenceLine unscrambles each one, ClassifyPlainLine sorts it by marker, and
 * ReadListNumber reads the number of a version line. The first bad line stops the walk and empties
 * the content, so a caller gets either the whole list or a problem with its place.
 */
#include "reflist/reference_list.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "reflist/line_scrambler.h"

namespace kestrine {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Cursor over the text that steps over blanks.
class BlankSkippingReader {
public:
    // Construction and Next() both end in Skip(), so the cursor rests on a character that is not
    // blank, or at the end. Restore() does not skip and so expects a value that Position() gave.
    explicit BlankSkippingReader(std::string_view text) : text_(text) { Skip(); }
    bool AtEnd() const { return pos_ >= text_.size(); }
    // The '\0' given at the end is no digit, sign, point or exponent letter, so the loops in
    // ReadListNumber stop there without a bounds check of their own.
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    void Next() { ++pos_; Skip(); }
    std::size_t Position() const { return pos_; }
    void Restore(std::size_t pos) { pos_ = pos; }

private:
    void Skip() { while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_; }
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

ClassifiedLine ClassifyPlainLine(std::string_view plain) {
    static constexpr struct { char marker; PlainLineKind kind; } kMarkers[] = {
        {'/', PlainLineKind::Version}, {'*', PlainLineKind::SizeEntry}, {'~', PlainLineKind::DigestEntry}};
    for (const auto& m : kMarkers) {
        // The marker may stand anywhere in the line, and what precedes it is dropped. The table's
        // order decides, not the place in the line: "12*a/b" is a version line with the text "b",
        // although "*" comes first.
        const auto at = plain.find(m.marker);
        if (at != std::string_view::npos) return {m.kind, plain.substr(at + 1)};
    }
    return {};
}

std::int32_t ReadListNumber(std::string_view text) {
    // Gather the number without its blanks, then let strtod do the arithmetic.
    std::string number;
    BlankSkippingReader in(text);
    // Blanks are dropped even between digits: "- 1 2 . 5" is gathered as "-12.5" and rounds to
    // -12, the even neighbour.
    if (in.Peek() == '-' || in.Peek() == '+') { number += in.Peek(); in.Next(); }
    bool digits = false;
    while (IsDigit(in.Peek())) { number += in.Peek(); in.Next(); digits = true; }
    if (in.Peek() == '.') {
        number += '.';
        in.Next();
        while (IsDigit(in.Peek())) { number += in.Peek(); in.Next(); digits = true; }
    }
    if (!digits) return 0;
    const char e = in.Peek();
    // "d" marks an exponent as "e" does, but is written as "e" for strtod: "1d3" becomes "1e3",
    // which is 1000. The exponent joins the number only when a digit follows, so "12e+" reads as
    // 12.
    if (e == 'e' || e == 'E' || e == 'd' || e == 'D') {
        const std::size_t mark = in.Position();
        std::string exponent = "e";
        in.Next();
        if (in.Peek() == '-' || in.Peek() == '+') { exponent += in.Peek(); in.Next(); }
        bool expDigits = false;
        while (IsDigit(in.Peek())) { exponent += in.Peek(); in.Next(); expDigits = true; }
        if (expDigits) number += exponent; else in.Restore(mark);
    }
    const double value = std::nearbyint(std::strtod(number.c_str(), nullptr));  // ties to even
    // Both limits are checked before the cast, because converting a double outside the range of
    // int32_t is undefined. A number too large for a double arrives as infinity and is caught here
    // too: "1e999" gives 2147483647.
    if (!(value > std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    if (!(value < std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

std::string DescribeListProblem(ListProblem problem, std::size_t lineNumber) {
    const std::string at = "line " + std::to_string(lineNumber);
    switch (problem) {
        case ListProblem::None: return "usable";
        case ListProblem::Missing: return "the file is missing";
        case ListProblem::Unreadable: return "the file cannot be read";
        case ListProblem::Empty: return "the file is empty";
        case ListProblem::EmptyLine: return at + " is empty";
        case ListProblem::LineTooLong: return at + " is longer than 32767 characters";
        case ListProblem::CodeBelowZero: return at + " cannot be unscrambled (a code falls below zero)";
        case ListProblem::UnknownLine: return at + " is neither a version line, a size entry nor a digest entry";
    }
    return "unknown problem";
}

void ForEachListLine(std::string_view bytes,
                     const std::function<bool(std::string_view line, std::size_t lineNumber)>& onLine) {
    std::size_t pos = 0;
    std::size_t lineNumber = 0;
    // A break at the very end opens no further line: "a\r\n" is one line, while "a\r\n\r\n" is
    // two, the second empty. An LF without a CR before it is no break and stays in the line.
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\r', pos);
        if (end == std::string_view::npos) end = bytes.size();
        const std::string_view line = bytes.substr(pos, end - pos);
        pos = end;
        if (pos < bytes.size()) {  // step over CR, or CR LF
            ++pos;
            if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
        }
        if (!onLine(line, ++lineNumber)) return;
    }
}

ParsedReferenceList ParseReferenceList(std::string_view bytes, const std::function<void()>& betweenLines) {
    ParsedReferenceList result;
    if (bytes.empty()) {
        result.problem = ListProblem::Empty;
        return result;
    }
    // Returns false so that a line's callback can record the problem and stop ForEachListLine in
    // one statement.
    auto fail = [&result](ListProblem problem, std::size_t line) {
        result.problem = problem;
        result.lineNumber = line;
        result.content = {};
        return false;
    };
    ForEachListLine(bytes, [&](std::string_view line, std::size_t lineNumber) {
        if (line.empty()) return fail(ListProblem::EmptyLine, lineNumber);
        // Measured on the stored line, before unscrambling; a line of exactly 32767 bytes still
        // passes.
        if (line.size() > kMaxReferenceLineLength) return fail(ListProblem::LineTooLong, lineNumber);
        const auto plain = DecodeReferenceLine(line);
        if (!plain) return fail(ListProblem::CodeBelowZero, lineNumber);
        const ClassifiedLine classified = ClassifyPlainLine(*plain);
        switch (classified.kind) {
            case PlainLineKind::Version: result.content.version = ReadListNumber(classified.text); break;
            // The classified text is only a view into the line decoded in this call, so the lists
            // keep strings of their own.
            case PlainLineKind::SizeEntry: result.content.sizes.emplace_back(classified.text); break;
            case PlainLineKind::DigestEntry: result.content.digests.emplace_back(classified.text); break;
            case PlainLineKind::Corrupt: return fail(ListProblem::UnknownLine, lineNumber);
        }
        if (betweenLines) betweenLines();
        return true;
    });
    return result;
}

}  // namespace kestrine
