/*
 * Checks a parser that turns one text entry into a length, ignoring blanks and tabs around the
 * digits and giving no value for text that is not plain decimal.
 */
#include "reflist/size_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kestrine {
namespace {

TEST(SizeEntry, OnlyPlainDecimalLengthsAreLengths) {
    struct Case { std::string entry; std::optional<std::uint64_t> length; };
    // The limit is 2^63 - 1, so 9223372036854775808 is refused although it fits 64 unsigned bits.
    // Leading zeros do not count towards it.
    const Case cases[] = {
        {"0", 0}, {"1024", 1024}, {"007", 7}, {" 12", 12}, {"12 ", 12}, {"\t5\t ", 5},
        {"9223372036854775807", 9223372036854775807ull}, {"00009223372036854775807", 9223372036854775807ull},
        {"", std::nullopt}, {"  ", std::nullopt}, {"-4", std::nullopt}, {"+4", std::nullopt},
        {"abc", std::nullopt}, {"0x10", std::nullopt}, {"1 2", std::nullopt}, {"12a", std::nullopt},
        {"1.0", std::nullopt}, {"1e3", std::nullopt}, {"\n12", std::nullopt},
        {"9223372036854775808", std::nullopt}, {"18446744073709551616", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseSizeEntry(c.entry), c.length) << '"' << c.entry << '"';
}

}  // namespace
}  // namespace kestrine
