/*
 * Checks how a stored reference list is read: how a decoded line is classified by its marker, how
 * its number is read, and how a whole file becomes sizes, digests and a version, or one problem
 * with a line number. File texts are made by encoding plain lines with EncodeReferenceLine and
 * joining them with line breaks, so ParseReferenceList has to undo that same encoding.
 * Classification and number reading are also called directly on plain text, where a failure points
 * at one rule.
 */
#include "reflist/list_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reflist/line_scrambler.h"

namespace kestrine {
namespace {

// Uses EXPECT_TRUE because gtest's ASSERT macros return no value and so don't compile in a
// function that returns a string. After a failed encoding the test goes on with whatever line came
// back.
std::string Stored(const std::string& plain) {
    const EncodedLine e = EncodeReferenceLine(plain);
    EXPECT_TRUE(e.ok) << plain;
    return e.line;
}

// Puts lineEnd after the last line too, so two plain lines end in a break and must still parse as
// two, without an empty third.
std::string List(const std::vector<std::string>& plain, const std::string& lineEnd = "\r\n") {
    std::string out;
    for (const auto& line : plain) out += Stored(line) + lineEnd;
    return out;
}

TEST(ReferenceList, ClassifiesByFirstMarkerInOrder) {
    struct Case { std::string plain; PlainLineKind kind; std::string text; };
    const Case cases[] = {
        {"/57", PlainLineKind::Version, "57"},
        {"*1024", PlainLineKind::SizeEntry, "1024"},
        {"~abc", PlainLineKind::DigestEntry, "abc"},
        {"junk*1024", PlainLineKind::SizeEntry, "1024"},
        {"junk~abc", PlainLineKind::DigestEntry, "abc"},
        {"*1/2", PlainLineKind::Version, "2"},  // "/" wins over "*"
        {"~a*b", PlainLineKind::SizeEntry, "b"},  // "*" wins over "~"
        {"*a*b", PlainLineKind::SizeEntry, "a*b"},  // after the first marker
        {"~", PlainLineKind::DigestEntry, ""},
        {"plain text", PlainLineKind::Corrupt, ""},
        {"", PlainLineKind::Corrupt, ""},
    };
    for (const auto& c : cases) {
        const ClassifiedLine got = ClassifyPlainLine(c.plain);
        EXPECT_EQ(got.kind, c.kind) << c.plain;
        if (c.kind != PlainLineKind::Corrupt) {
            EXPECT_EQ(std::string(got.text), c.text) << c.plain;
        }
    }
}

TEST(ReferenceList, ReadsListNumbers) {
    struct Case { const char* text; std::int32_t number; };
    // Blanks are skipped even between digits, so "5 8" is 58, and reading stops at the first
    // character that can't continue the number. Halves go to the even neighbour: 7.5 gives 8, 6.5
    // gives 6, and 25e-1 is 2.5 and gives 2. Values beyond 32 bits stick at the nearest limit.
    const Case cases[] = {
        {"57", 57}, {"5 8", 58}, {" \t\n12", 12}, {"abc", 0}, {"", 0}, {"7.5", 8}, {"6.5", 6},
        {"8.5", 8}, {"2.4999", 2}, {"0.5", 0}, {"1.5", 2}, {"12abc", 12}, {"-3", -3}, {"- 4", -4},
        {"1e3", 1000}, {"2E1x", 20}, {"3e", 3}, {"4ex", 4}, {".5", 0}, {"9.", 9}, {"1 2 . 5", 12},
        {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}, {"1e400", 2147483647},
        // Rounded once from the exact decimal value, not through a double.
        {"0.50000000000000001", 1}, {"1.4999999999999999999", 1}, {"2147483646.50000001", 2147483647},
        {"2.5", 2}, {"2.50000000000000000000", 2}, {"3.5", 4}, {"-2.5", -2}, {"-0.6", -1}, {"0.05", 0},
        {"25e-1", 2}, {"35E-1", 4}, {"0.15e1", 2}, {"1e-400", 0}, {"00012.5000", 12}, {"0.000", 0},
        {"2147483647.4", 2147483647}, {"2147483646.5", 2147483646}, {"-2147483648.5", -2147483647 - 1},
        {"4294967297", 2147483647}, {"1e99999999999999999999", 2147483647}, {"1 0e1", 100},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadListNumber(c.text), c.number) << '"' << c.text << '"';
}

TEST(ReferenceList, LoadsEntriesInFileOrder) {
    // Equal entries are kept, so "1024" appears twice, and the bare "~" adds an empty digest
    // instead of being dropped.
    const std::string file = List({"/57", "*1024", "~AA", "x*2048", "y~bb", "~", "*1024"});
    const ParsedReferenceList parsed = ParseReferenceList(file);
    ASSERT_EQ(parsed.problem, ListProblem::None);
    EXPECT_EQ(parsed.content.sizes, (std::vector<std::string>{"1024", "2048", "1024"}));
    EXPECT_EQ(parsed.content.digests, (std::vector<std::string>{"AA", "bb", ""}));
    EXPECT_EQ(parsed.content.version, 57);
}

TEST(ReferenceList, LastVersionLineWinsAndAddsNothing) {
    const ParsedReferenceList parsed = ParseReferenceList(List({"/3", "*1", "/9", "~d"}));
    ASSERT_EQ(parsed.problem, ListProblem::None);
    EXPECT_EQ(parsed.content.version, 9);
    EXPECT_EQ(parsed.content.sizes.size(), 1u);
    EXPECT_EQ(parsed.content.digests.size(), 1u);
}

TEST(ReferenceList, NoVersionLineGivesNoVersion) {
    const ParsedReferenceList parsed = ParseReferenceList(List({"*1", "~d"}));
    ASSERT_EQ(parsed.problem, ListProblem::None);
    EXPECT_FALSE(parsed.content.version.has_value());
}

TEST(ReferenceList, LineEndings) {
    const std::string a = Stored("/5"), b = Stored("*10"), c = Stored("~ff");
    const std::string variants[] = {
        a + "\r\n" + b + "\r\n" + c + "\r\n",  // CR LF after every line
        a + "\r\n" + b + "\r\n" + c,           // last line without a break
        a + "\r" + b + "\r" + c + "\r",        // lone CRs
        a + "\r" + b + "\r\n" + c,             // mixed
    };
    // A CR ends a line by itself, and an LF right after it belongs to the same break, so the
    // variants must all give the same content.
    for (const auto& file : variants) {
        const ParsedReferenceList parsed = ParseReferenceList(file);
        ASSERT_EQ(parsed.problem, ListProblem::None);
        EXPECT_EQ(parsed.content.version, 5);
        EXPECT_EQ(parsed.content.sizes, std::vector<std::string>{"10"});
        EXPECT_EQ(parsed.content.digests, std::vector<std::string>{"ff"});
    }
}

TEST(ReferenceList, CorruptFiles) {
    const std::string a = Stored("/5"), b = Stored("*10");
    struct Case { const char* name; std::string file; ListProblem problem; std::size_t line; };
    const Case cases[] = {
        {"empty file", "", ListProblem::Empty, 0},
        {"only a line break", "\r\n", ListProblem::EmptyLine, 1},
        {"break at the very start", "\r\n" + a, ListProblem::EmptyLine, 1},
        {"two breaks in a row", a + "\r\n\r\n" + b, ListProblem::EmptyLine, 2},
        {"two breaks at the end", a + "\r\n\r\n", ListProblem::EmptyLine, 2},
        {"two lone CRs", a + "\r\r" + b, ListProblem::EmptyLine, 2},
        {"unknown line", a + "\r\n" + Stored("hello") + "\r\n", ListProblem::UnknownLine, 2},
        {"line over 32767", a + "\r\n" + Stored("*" + std::string(32767, '1')), ListProblem::LineTooLong, 2},
        {"code below zero", a + "\r\n" + std::string(2, '\x01'), ListProblem::CodeBelowZero, 2},
        {"a lone LF is no line break", a + "\r\n\n", ListProblem::UnknownLine, 2},
    };
    for (const auto& c : cases) {
        const ParsedReferenceList parsed = ParseReferenceList(c.file);
        EXPECT_EQ(parsed.problem, c.problem) << c.name;
        EXPECT_EQ(parsed.lineNumber, c.line) << c.name;
        EXPECT_TRUE(parsed.content.sizes.empty() && parsed.content.digests.empty()) << c.name;
    }
}

TEST(ReferenceList, LongestLineIsAccepted) {
    // The marker counts towards the limit: 1 + 32766 is exactly 32767 characters, while the
    // rejected line in CorruptFiles has 1 + 32767.
    const std::string line = "*" + std::string(32766, '7');
    EXPECT_EQ(ParseReferenceList(Stored(line)).problem, ListProblem::None);
}

TEST(ReferenceList, ListsBeyondSixteenBitIndexesLoad) {
    std::vector<std::string> plain{"/1"};
    // The entries go past 65535, where a 16-bit index would wrap. Entry i holds the text of i, so
    // the last is "69999".
    for (int i = 0; i < 70000; ++i) plain.push_back("*" + std::to_string(i));
    const ParsedReferenceList parsed = ParseReferenceList(List(plain));
    ASSERT_EQ(parsed.problem, ListProblem::None);
    ASSERT_EQ(parsed.content.sizes.size(), 70000u);
    EXPECT_EQ(parsed.content.sizes.back(), "69999");
}

TEST(ReferenceList, RunsBetweenLinesAfterEveryLine) {
    int calls = 0;
    ParseReferenceList(List({"/1", "*2", "~3"}), [&] { ++calls; });
    // The callback also runs after the last line and after the version line, which adds no entry.
    EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace kestrine
