#include "reflist/line_scrambler.h"

#include <gtest/gtest.h>

#include <string>

#include "reflist/scrambler_offsets.h"

namespace kestrine {
namespace {

std::string Raised(std::string s, int by) {
    for (char& c : s) c = static_cast<char>(static_cast<unsigned char>(c) + by);
    return s;
}

// Stored forms worked out by hand from the rules: an even line is lowered
// once and has its halves reversed in place; an odd line is reversed whole
// and lowered twice.
TEST(LineScrambler, DecodesHandWorkedLines) {
    const int a = kFirstCodeOffset;
    const int b = kSecondCodeOffset;
    struct Case { const char* name; std::string stored; std::string plain; };
    const Case cases[] = {
        {"empty", "", ""},
        {"one character: lowered twice", Raised("x", a + b), "x"},
        {"two characters: lowered once, halves of one stay", Raised("ab", a), "ab"},
        {"even: halves reversed in place", Raised("cbafed", a), "abcdef"},
        {"odd: reversed whole", Raised(Raised("edcba", b), a), "abcde"},
    };
    for (const auto& c : cases) {
        const auto plain = DecodeReferenceLine(c.stored);
        ASSERT_TRUE(plain.has_value()) << c.name;
        EXPECT_EQ(*plain, c.plain) << c.name;
    }
}

TEST(LineScrambler, RoundTripsEveryLength) {
    const std::string samples[] = {"", "x", "ab", "abc", "/57", "*1024", "~0123456789ABCDEF0123456789abcdef",
                                   "text before*2048", "odd line!"};
    for (const auto& plain : samples) {
        const EncodedLine encoded = EncodeReferenceLine(plain);
        ASSERT_TRUE(encoded.ok) << plain << ": " << encoded.error;
        const auto decoded = DecodeReferenceLine(encoded.line);
        ASSERT_TRUE(decoded.has_value()) << plain;
        EXPECT_EQ(*decoded, plain);
    }
}

TEST(LineScrambler, RoundTripsEveryAcceptedByte) {
    // Every byte the encoder accepts, on an even and an odd line.
    std::string even, odd;
    for (int code = 0; code < 256; ++code) {
        const std::string one(1, static_cast<char>(code));
        if (EncodeReferenceLine(one + one).ok) even += one;
        if (EncodeReferenceLine(one).ok) odd += one;
    }
    if (even.size() % 2) even.pop_back();
    if (odd.size() % 2 == 0) odd.pop_back();
    ASSERT_GT(even.size(), 200u);
    ASSERT_GT(odd.size(), 200u);
    for (const auto& plain : {even, odd}) {
        const EncodedLine encoded = EncodeReferenceLine(plain);
        ASSERT_TRUE(encoded.ok) << encoded.error;
        EXPECT_EQ(encoded.line.find_first_of(std::string("\r\n\0", 3)), std::string::npos);
        EXPECT_EQ(DecodeReferenceLine(encoded.line).value_or("<failed>"), plain);
    }
}

// A NUL cannot come out of the encoder (every code is raised), so the
// reachable refusals are CR, LF and codes past 255.
TEST(LineScrambler, RefusesLinesItCannotStore) {
    const int a = kFirstCodeOffset;
    const int b = kSecondCodeOffset;
    struct Case { const char* name; std::string plain; const char* says; };
    const Case cases[] = {
        {"stored CR", std::string(2, static_cast<char>('\r' - a)), "CR"},
        {"stored LF", std::string(2, static_cast<char>('\n' - a)), "LF"},
        {"stored CR on an odd line", std::string(1, static_cast<char>('\r' - a - b)), "CR"},
        {"code above 255 on an odd line", std::string(1, static_cast<char>(256 - a - b)), "above 255"},
        {"code above 255", std::string(2, static_cast<char>(256 - a)), "above 255"},
        {"stored LF on an odd line", std::string(1, static_cast<char>('\n' - a - b)), "LF"},
    };
    for (const auto& c : cases) {
        const EncodedLine encoded = EncodeReferenceLine(c.plain);
        EXPECT_FALSE(encoded.ok) << c.name;
        EXPECT_NE(encoded.error.find(c.says), std::string::npos) << c.name << ": " << encoded.error;
    }
}

TEST(LineScrambler, CodeFallingBelowZeroIsNoLine) {
    const int a = kFirstCodeOffset;
    const int b = kSecondCodeOffset;
    EXPECT_FALSE(DecodeReferenceLine(std::string(2, static_cast<char>(a - 1))).has_value());
    EXPECT_TRUE(DecodeReferenceLine(std::string(2, static_cast<char>(a))).has_value());
    // An odd line passes the first lowering and fails the second.
    EXPECT_FALSE(DecodeReferenceLine(std::string(1, static_cast<char>(a + b - 1))).has_value());
    EXPECT_TRUE(DecodeReferenceLine(std::string(1, static_cast<char>(a + b))).has_value());
}

}  // namespace
}  // namespace kestrine
