/*
 * Turns reference-list lines into their stored form and back by shifting character codes and
 * reversing text. A line of even length has each half reversed and gets one shift; a line of odd
 * length is reversed whole and gets two. Encoding undoes the decoding steps, so a change to one
 * direction needs its counterpart in the other.
 */
#include "reflist/line_scrambler.h"

#include <algorithm>

#include "reflist/scrambler_offsets.h"

namespace kestrine {
namespace {

// On false the text is left partly shifted, so the caller has to drop it.
bool Lower(std::string& text, int offset) {
    for (char& c : text) {
        const int code = static_cast<unsigned char>(c) - offset;
        if (code < 0) return false;
        c = static_cast<char>(code);
    }
    return true;
}

bool Raise(std::string& text, int offset) {
    for (char& c : text) {
        const int code = static_cast<unsigned char>(c) + offset;
        if (code > 255) return false;
        c = static_cast<char>(code);
    }
    return true;
}

// Doing this twice gives the text back, so both directions share it: "abcdef" becomes "cbafed",
// then "abcdef" again.
void ReverseHalves(std::string& text) {
    const auto half = static_cast<std::ptrdiff_t>(text.size() / 2);
    std::reverse(text.begin(), text.begin() + half);
    std::reverse(text.begin() + half, text.end());
}

}  // namespace

std::optional<std::string> DecodeReferenceLine(std::string_view line) {
    std::string text(line);
    if (!Lower(text, kFirstCodeOffset)) return std::nullopt;
    if (text.size() % 2 == 0) {
        ReverseHalves(text);
    } else {
        std::reverse(text.begin(), text.end());
        if (!Lower(text, kSecondCodeOffset)) return std::nullopt;
    }
    return text;
}

EncodedLine EncodeReferenceLine(std::string_view plain) {
    EncodedLine result;
    std::string text(plain);
    bool fits = true;
    if (text.size() % 2 == 0) {
        ReverseHalves(text);
    } else {
        fits = Raise(text, kSecondCodeOffset);
        std::reverse(text.begin(), text.end());
    }
    fits = fits && Raise(text, kFirstCodeOffset);
    if (!fits) {
        result.error = "a character code would go above 255";
        return result;
    }
    // The length 3 is spelled out because the NUL belongs to the set; without it the set would end
    // after CR and LF.
    const auto bad = text.find_first_of(std::string_view("\r\n\0", 3));
    if (bad != std::string::npos) {
        const char c = text[bad];
        result.error = std::string("the stored form would hold a ") +
                       (c == '\r' ? "CR" : c == '\n' ? "LF" : "NUL");
        return result;
    }
    result.ok = true;
    result.line = std::move(text);
    return result;
}

}  // namespace kestrine
