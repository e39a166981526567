// The list maker's tool, run through its command entry point.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "md5.h"

namespace {

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

Outcome RunTool(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int code = reflist::Run(args, in, out, err);
    return {code, out.str(), err.str()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(ReflistTool, Md5MatchesTheRfcTestSuite) {
    struct Case { std::string data; const char* digest; };
    const Case cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
        // Block edges, checked against md5sum: padding spills into a second block at 56.
        {std::string(56, 'x'), "668A72D5BA17F08E62DABCAFAD6DB14B"},
        {std::string(64, 'x'), "C1BB4F81D892B2D57947682AEB252456"},
        {std::string(119, 'x'), "AB347A5F68C8A443CFCDDC633F12C24F"},
    };
    for (const auto& c : cases) EXPECT_EQ(reflist::Md5Hex(c.data), c.digest) << c.data.size();
}

TEST(ReflistTool, MakeEncodeCheckRoundTrip) {
    WriteFile("reflist_sample_a.bin", "abc");
    WriteFile("reflist_sample_b.bin", "");
    const Outcome made = RunTool({"make", "--version", "7", "reflist_sample_a.bin", "reflist_sample_b.bin"});
    ASSERT_EQ(made.code, 0) << made.err;
    EXPECT_EQ(made.out, "/7\n*3\n~900150983CD24FB0D6963F7D28E17F72\n*0\n~D41D8CD98F00B204E9800998ECF8427E\n");

    const Outcome encoded = RunTool({"encode"}, made.out);
    ASSERT_EQ(encoded.code, 0) << encoded.err;
    EXPECT_EQ(std::count(encoded.out.begin(), encoded.out.end(), '\n'), 5);
    WriteFile("reflist_sample.dll", encoded.out);

    const Outcome checked = RunTool({"check", "reflist_sample.dll"});
    EXPECT_EQ(checked.code, 0);
    EXPECT_NE(checked.out.find("usable: list number 7, 2 size entries, 2 digest entries"), std::string::npos)
        << checked.out;

    const Outcome decoded = RunTool({"decode", "reflist_sample.dll"});
    ASSERT_EQ(decoded.code, 0);
    EXPECT_EQ(decoded.out, made.out);
}

TEST(ReflistTool, EncodeRefusesALineItCannotStoreAndWritesNothing) {
    struct Case { std::string line; const char* says; };
    const Case cases[] = {
        {std::string(2, static_cast<char>(8)), "CR"},  // would be stored as two CRs
        {"", "empty"},                                  // would make the list unreadable
    };
    for (const auto& c : cases) {
        const Outcome o = RunTool({"encode"}, "/1\n" + c.line + "\n*5\n");
        EXPECT_EQ(o.code, 1) << c.says;
        EXPECT_TRUE(o.out.empty()) << c.says;
        EXPECT_NE(o.err.find("line 2"), std::string::npos) << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    }
}

TEST(ReflistTool, CheckSaysWhyAListIsNotUsable) {
    WriteFile("reflist_empty.dll", "");
    WriteFile("reflist_blank_line.dll", RunTool({"encode"}, "/1\n").out + "\r\n");
    struct Case { const char* file; const char* why; };
    const Case cases[] = {
        {"reflist_no_such_file.dll", "missing"},
        {"reflist_empty.dll", "empty"},
        {"reflist_blank_line.dll", "line 2 is empty"},
    };
    for (const auto& c : cases) {
        const Outcome o = RunTool({"check", c.file});
        EXPECT_EQ(o.code, 1) << c.file;
        EXPECT_NE(o.out.find(c.why), std::string::npos) << o.out;
    }
}

TEST(ReflistTool, BadArgumentsGiveOneLineAndExitTwo) {
    const std::vector<std::vector<std::string>> calls = {
        {}, {"frobnicate"}, {"make"}, {"make", "--version"}, {"make", "--version", "x1", "a"},
        {"make", "reflist_no_such_file.bin"}, {"check"}, {"decode", "reflist_no_such_file.dll"},
        {"encode", "a", "b"},
    };
    for (const auto& args : calls) {
        const Outcome o = RunTool(args);
        EXPECT_EQ(o.code, 2) << (args.empty() ? "(none)" : args[0]);
        EXPECT_FALSE(o.err.empty());
        if (!args.empty()) {
            EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        }
    }
}

TEST(ReflistTool, EveryCommandHasHelp) {
    for (const char* command : {"make", "encode", "decode", "check"}) {
        const Outcome o = RunTool({command, "--help"});
        EXPECT_EQ(o.code, 0);
        EXPECT_EQ(o.out.rfind(std::string("usage: reflist ") + command, 0), 0u) << o.out;
    }
    EXPECT_EQ(RunTool({"--help"}).code, 0);
}

}  // namespace
