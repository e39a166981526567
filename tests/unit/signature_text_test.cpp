/*
 * Checks a Base64 encoder and decoder against the same table, then a reader that takes the text of
 * a one-line file and gives its bytes only when they number exactly what the caller asked for.
 */
#include "reflist/signature_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kestrine {
namespace {

TEST(SignatureText, Base64MatchesTheRfcVectorsBothWays) {
    // The last row passes its length because the string would otherwise end at its leading zero
    // byte.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {std::string("\0\xff\xfe", 3), "AP/+"},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(EncodeBase64(bytes), text);
        EXPECT_EQ(DecodeBase64(text), bytes) << text;
    }
}

// "Zh==" has the right shape, but "h" stands for 100001 and its low four bits belong to no byte,
// so they must be zero, as in "Zg==".
TEST(SignatureText, DecodingIsStrict) {
    for (const char* text : {"Zg", "Zg=", "Zm9", "Z===", "====", "Zg==Zg==", "Zm=v", "Zm9v\n", " Zm9v", "Zm 9v",
                             "Zm9-", "Zm9_", "Zh==", "Zm9=" /* stray bits below the last byte */})
        EXPECT_EQ(DecodeBase64(text), std::nullopt) << text;
}

TEST(SignatureText, OneLineFileAllowsOneFinalBreakAndTheExactSize) {
    const std::string bytes(64, '\x5a');
    const std::string line = EncodeBase64(bytes);
    struct Case { std::string file; bool ok; };
    // Counting characters cannot replace the size check: 64 and 65 bytes both encode to 88
    // characters.
    const Case cases[] = {
        {line, true}, {line + "\n", true}, {line + "\r\n", true},
        {line + "\n\n", false}, {line + "\r", false}, {line + "\n\r\n", false}, {line + " ", false},
        {" " + line, false}, {"\n" + line, false}, {"", false}, {"\n", false},
        {EncodeBase64(bytes.substr(1)) + "\n", false}, {EncodeBase64(bytes + "x") + "\n", false},
    };
    for (const auto& c : cases) {
        const auto read = ReadBase64Line(c.file, 64);
        EXPECT_EQ(read.has_value(), c.ok) << '"' << c.file << '"';
        if (read) {
            EXPECT_EQ(*read, bytes);
        }
    }
}

}  // namespace
}  // namespace kestrine
