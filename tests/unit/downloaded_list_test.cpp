/*
 * Builds list bodies from encoded lines and checks what CheckDownloadedList makes of them. Stored
 * turns readable entries into stored lines, so a case can vary the line breaks or put in one bad
 * line while the rest of the body stays good. A usable body comes back with a line break at its
 * end, and a refused one comes back with no text.
 */
#include "update/downloaded_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reflist/line_scrambler.h"

namespace kestrine {
namespace {

std::string Stored(const std::string& plain) {
    const EncodedLine e = EncodeReferenceLine(plain);
    EXPECT_TRUE(e.ok) << plain;
    return e.line;
}

TEST(DownloadedList, StoredCopyEndsInExactlyOneLineBreak) {
    const std::string a = Stored("/58"), b = Stored("*2048");
    struct Case { const char* name; std::string body; std::string stored; };
    // A lone CR already counts as the final break, so that body stays as it is; CR LF is added
    // just where no break ends the body.
    const Case cases[] = {
        {"no final break", a + "\r\n" + b, a + "\r\n" + b + "\r\n"},
        {"final CR LF", a + "\r\n" + b + "\r\n", a + "\r\n" + b + "\r\n"},
        {"final lone CR", a + "\r" + b + "\r", a + "\r" + b + "\r"},
        {"one line", a, a + "\r\n"},
    };
    for (const auto& c : cases) {
        const DownloadedList checked = CheckDownloadedList(c.body);
        EXPECT_TRUE(checked.usable) << c.name;
        EXPECT_EQ(checked.stored, c.stored) << c.name;
    }
}

TEST(DownloadedList, BodyTheLoaderWouldRejectIsRefused) {
    const std::string a = Stored("/58"), b = Stored("*2048");
    struct Case { const char* name; std::string body; };
    // Since a lone CR is a break of its own, CR followed by CR LF makes two breaks with an empty
    // line between them.
    const Case cases[] = {
        {"empty", ""},
        {"empty line inside", a + "\r\n\r\n" + b},
        {"two final breaks", a + "\r\n\r\n"},
        {"CR then CR LF at the end", a + "\r\r\n"},
        {"unknown line", a + "\r\n" + Stored("no marker")},
        {"line too long", Stored("*" + std::string(40000, '1'))},
    };
    for (const auto& c : cases) {
        const DownloadedList checked = CheckDownloadedList(c.body);
        EXPECT_FALSE(checked.usable) << c.name;
        EXPECT_TRUE(checked.stored.empty()) << c.name;
    }
}

}  // namespace
}  // namespace kestrine
