/*
 * Turns the bytes of a reference list into a version number, size entries and digest entries.
 * ParseReferenceList drives the work: ForEachListLine cuts the bytes into lines, each line is
 * unscrambled, ClassifyPlainLine sorts it by its marker, and ReadListNumber reads the number of a
 * version line. The first bad line stops the walk and empties the content, so a caller gets a
 * whole list or a problem with its line number, which DescribeListProblem puts into words.
 */
#include "reflist/list_file.h"

#include <algorithm>
#include <limits>

#include "reflist/line_scrambler.h"

namespace kestrine {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Cursor over the text that steps over blanks.
class BlankSkippingReader {
public:
    explicit BlankSkippingReader(std::string_view text) : text_(text) { Skip(); }
    bool AtEnd() const { return pos_ >= text_.size(); }
    // The '\0' at the end is no digit, sign, point or exponent letter, so the reading loops stop
    // there without a test of their own.
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    // Blanks are skipped after each step, so they may stand anywhere in a number: "1 2" reads as
    // 12.
    void Next() { ++pos_; Skip(); }
    std::size_t Position() const { return pos_; }
    void Restore(std::size_t pos) { pos_ = pos; }

private:
    void Skip() { while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_; }
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

// The markers are tried in table order, not in the order they stand in the line: "a*b/c" is a
// version line with the text "c". What stands before the marker is dropped.
ClassifiedLine ClassifyPlainLine(std::string_view plain) {
    static constexpr struct { char marker; PlainLineKind kind; } kMarkers[] = {
        {'/', PlainLineKind::Version}, {'*', PlainLineKind::SizeEntry}, {'~', PlainLineKind::DigestEntry}};
    for (const auto& m : kMarkers) {
        const auto at = plain.find(m.marker);
        if (at != std::string_view::npos) return {m.kind, plain.substr(at + 1)};
    }
    return {};
}

// Collects the digits without leading zeros, tracks where the decimal point falls, then builds the
// whole part and rounds it. "1234.5" gives the digits 12345 with pointAt 4, so 1234 and a fraction
// of 5. Reading stops at the first character that does not fit; no digits give 0, and values out
// of range stop at the 32-bit limits.
std::int32_t ReadListNumber(std::string_view text) {
    // Read as decimal digits and rounded once, exactly: going through a
    // double would round twice (0.50000000000000001 would become 0.5, then 0).
    BlankSkippingReader in(text);
    bool negative = false;
    if (in.Peek() == '-' || in.Peek() == '+') { negative = in.Peek() == '-'; in.Next(); }
    // The value is 0.significant times ten to the power pointAt.
    std::string significant;
    long long pointAt = 0;
    bool digits = false;
    while (IsDigit(in.Peek())) {
        if (!significant.empty() || in.Peek() != '0') { significant += in.Peek(); ++pointAt; }
        in.Next();
        digits = true;
    }
    if (in.Peek() == '.') {
        in.Next();
        while (IsDigit(in.Peek())) {
            // A zero right after the point only moves the point while no other digit has come:
            // "0.05" becomes the digit 5 with pointAt -1.
            if (!significant.empty() || in.Peek() != '0') significant += in.Peek(); else --pointAt;
            in.Next();
            digits = true;
        }
    }
    if (!digits) return 0;
    const char e = in.Peek();
    if (e == 'e' || e == 'E' || e == 'd' || e == 'D') {
        const std::size_t mark = in.Position();
        in.Next();
        bool expNegative = false;
        if (in.Peek() == '-' || in.Peek() == '+') { expNegative = in.Peek() == '-'; in.Next(); }
        long long exponent = 0;
        bool expDigits = false;
        constexpr long long kExponentCap = 1000000000;  // far past any 32-bit result; keeps the sum exact
        while (IsDigit(in.Peek())) {
            // Capping at each step keeps the multiplication from overflowing however many exponent
            // digits follow.
            exponent = std::min(kExponentCap, exponent * 10 + (in.Peek() - '0'));
            in.Next();
            expDigits = true;
        }
        if (expDigits) pointAt += expNegative ? -exponent : exponent; else in.Restore(mark);
    }
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // A pointAt of 0 must go on, since such a value can still round up: 0.6 becomes 1.
    if (significant.empty() || pointAt < 0) return 0;  // zero, or below 0.1
    // The first significant digit is never 0, so eleven whole digits are always out of range. At
    // most ten are left for the loop below, which a 64-bit magnitude holds with ease.
    if (pointAt > 10) return negative ? kMin : kMax;   // at least 10^10
    const auto whole = static_cast<std::size_t>(pointAt);
    std::uint64_t magnitude = 0;
    // Places past the last digit count as zeros: "12e3" has the digits 12 and pointAt 5, which
    // gives 12000.
    for (std::size_t i = 0; i < whole; ++i)
        magnitude = magnitude * 10 + (i < significant.size() ? static_cast<std::uint64_t>(significant[i] - '0') : 0);
    if (whole < significant.size()) {
        const std::string_view fraction = std::string_view(significant).substr(whole);
        // Any nonzero digit after a leading 5 puts the fraction above half: 2.51 becomes 3.
        const bool aboveHalf = fraction[0] > '5' ||
                               (fraction[0] == '5' && fraction.find_first_not_of('0', 1) != std::string_view::npos);
        const bool half = fraction[0] == '5' && !aboveHalf;
        // An exact half goes to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
        if (aboveHalf || (half && magnitude % 2 == 1)) ++magnitude;  // ties to even
    }
    if (negative) {
        // The negative range reaches one further than the positive, so 2^31 itself is allowed
        // here. It is negated in 64 bits because it does not fit a positive 32-bit integer.
        if (magnitude > std::uint64_t{1} << 31) return kMin;
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
    }
    return magnitude > static_cast<std::uint64_t>(kMax) ? kMax : static_cast<std::int32_t>(magnitude);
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
    // Its false is handed on as the callback's answer, which ends the walk; the content is cleared
    // so that no half-read list remains.
    auto fail = [&result](ListProblem problem, std::size_t line) {
        result.problem = problem;
        result.lineNumber = line;
        result.content = {};
        return false;
    };
    ForEachListLine(bytes, [&](std::string_view line, std::size_t lineNumber) {
        if (line.empty()) return fail(ListProblem::EmptyLine, lineNumber);
        if (line.size() > kMaxReferenceLineLength) return fail(ListProblem::LineTooLong, lineNumber);
        const auto plain = DecodeReferenceLine(line);
        if (!plain) return fail(ListProblem::CodeBelowZero, lineNumber);
        const ClassifiedLine classified = ClassifyPlainLine(*plain);
        switch (classified.kind) {
            // A later version line replaces the number of an earlier one, while size and digest
            // entries add up in file order.
            case PlainLineKind::Version: result.content.version = ReadListNumber(classified.text); break;
            case PlainLineKind::SizeEntry: result.content.sizes.emplace_back(classified.text); break;
            case PlainLineKind::DigestEntry: result.content.digests.emplace_back(classified.text); break;
            case PlainLineKind::Corrupt: return fail(ListProblem::UnknownLine, lineNumber);
        }
        // Runs only after an accepted line, and may be left empty by the caller.
        if (betweenLines) betweenLines();
        return true;
    });
    return result;
}

}  // namespace kestrine
