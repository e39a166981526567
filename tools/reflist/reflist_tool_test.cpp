// The list maker's tool, run through its command entry point.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "md5.h"
#include "reflist/line_scrambler.h"
#include "reflist/signature_text.h"

namespace {

// What one call of the tool left behind: its exit code and the full text of both output streams.
struct Outcome {
    int code;
    std::string out;
    std::string err;
};

// Runs the command inside the test process with string streams in place of the console, so nothing
// is printed and no program is started. File names in args are real and relative to the working
// folder.
Outcome RunTool(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int code = reflist::Run(args, in, out, err);
    return {code, out.str(), err.str()};
}

// Binary mode keeps CR LF and lone LF as given on Windows too. The temporary stream is closed at
// the end of the statement, so the file is complete before the next command reads it.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Binary again, so that sizes and line breaks can be compared byte for byte.
std::string ReadBack(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Stored lines, each scrambled and ended with CR LF, built without the tool.
std::string StoredList(const std::vector<std::string>& plain) {
    // Only the scrambler is asked, not the encode command, so a test can store a line that encode
    // would never write, such as one with an LF inside it.
    std::string list;
    for (const auto& line : plain) {
        const kestrine::EncodedLine e = kestrine::EncodeReferenceLine(line);
        EXPECT_TRUE(e.ok) << line;
        list += e.line + "\r\n";
    }
    return list;
}

// A fresh folder of the test's own, left behind for a look after a failure.
std::string FreshFolder(const std::string& name) {
    // Leftovers of an earlier run must go first: keygen refuses to overwrite key files, so a
    // second run would fail without this.
    std::filesystem::remove_all(name);
    std::filesystem::create_directory(name);
    return name + "/";
}

// Counts LFs, so a message that lacks its final line break counts as no line and fails a test that
// expects one.
std::size_t Lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

// The lengths at the end sit on the padding's edges. MD5 adds one marker byte and eight length
// bytes: 56 + 9 is 65, one more than a block holds, while 119 + 9 is 128, exactly two blocks. At
// 64 the text fills a block and the padding needs one of its own.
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
    // The length is shown on failure, since a row of x would not tell the cases apart.
    for (const auto& c : cases) EXPECT_EQ(reflist::Md5Hex(c.data), c.digest) << c.data.size();
}

// Follows a list through the commands in the order a maker uses them, each step taking the output
// of the one before.
TEST(ReflistTool, MakeEncodeCheckRoundTrip) {
    // The contents 'abc' and nothing are chosen because their digests are among the known values
    // in the test above.
    WriteFile("reflist_sample_a.bin", "abc");
    WriteFile("reflist_sample_b.bin", "");
    const Outcome made = RunTool({"make", "--version", "7", "reflist_sample_a.bin", "reflist_sample_b.bin"});
    ASSERT_EQ(made.code, 0) << made.err;
    EXPECT_EQ(made.out, "/7\n*3\n~900150983CD24FB0D6963F7D28E17F72\n*0\n~D41D8CD98F00B204E9800998ECF8427E\n");

    const Outcome encoded = RunTool({"encode"}, made.out);
    ASSERT_EQ(encoded.code, 0) << encoded.err;
    // One version line and two entries for each of two files make five. The count also shows that
    // no scrambled line holds an LF of its own.
    EXPECT_EQ(std::count(encoded.out.begin(), encoded.out.end(), '\n'), 5);
    WriteFile("reflist_sample.dll", encoded.out);

    const Outcome checked = RunTool({"check", "reflist_sample.dll"});
    EXPECT_EQ(checked.code, 0);
    // The phrase covers the version and both counts, so it fails if either kind of entry is lost
    // on the way.
    EXPECT_NE(checked.out.find("usable: list number 7, 2 size entries, 2 digest entries"), std::string::npos)
        << checked.out;

    const Outcome decoded = RunTool({"decode", "reflist_sample.dll"});
    ASSERT_EQ(decoded.code, 0);
    // Exact equality works because make ends each line with LF, as decode does.
    EXPECT_EQ(decoded.out, made.out);
}

// A line can fail in the scrambler, by being empty, by its length or by having no marker; there is
// one case for each. The long one has 32768 characters with its '*', one over the limit.
TEST(ReflistTool, EncodeRefusesALineItCannotStoreAndWritesNothing) {
    struct Case { std::string line; const char* says; };
    const Case cases[] = {
        {std::string(2, static_cast<char>(8)), "CR"},  // would be stored as two CRs
        {"", "empty"},                                  // would make the list unreadable
        {"*" + std::string(32767, '1'), "longer than 32767"},
        {"no marker here", "none of the markers"},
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
    // Encoding '/1' gives one stored line with its CR LF, so the extra CR LF makes an empty second
    // line.
    WriteFile("reflist_blank_line.dll", RunTool({"encode"}, "/1\n").out + "\r\n");
    struct Case { const char* file; const char* why; };
    const Case cases[] = {
        {"reflist_no_such_file.dll", "missing"},
        {"reflist_empty.dll", "empty"},
        {"reflist_blank_line.dll", "line 2 is empty"},
    };
    for (const auto& c : cases) {
        // The reason is looked for in out, not err: an unusable list is a result of check, not a
        // failure to run it.
        const Outcome o = RunTool({"check", c.file});
        EXPECT_EQ(o.code, 1) << c.file;
        EXPECT_NE(o.out.find(c.why), std::string::npos) << o.out;
    }
}

TEST(ReflistTool, BadArgumentsGiveOneLineAndExitTwo) {
    // Each call fails for a reason of its own. The file 'a' need not exist, because the bad
    // version number and the surplus argument are found before any file is opened.
    const std::vector<std::vector<std::string>> calls = {
        {}, {"frobnicate"}, {"make"}, {"make", "--version"}, {"make", "--version", "x1", "a"},
        {"make", "reflist_no_such_file.bin"}, {"check"}, {"decode", "reflist_no_such_file.dll"},
        {"encode", "a", "b"},
    };
    for (const auto& args : calls) {
        const Outcome o = RunTool(args);
        EXPECT_EQ(o.code, 2) << (args.empty() ? "(none)" : args[0]);
        EXPECT_FALSE(o.err.empty());
        // Without arguments the whole usage text is printed, so the rule of one line applies only
        // to the other calls.
        if (!args.empty()) {
            EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        }
    }
}

// One folder serves all cases, set up first and then only read by commands that succeed. The setup
// uses ASSERT because the table means nothing without the keys and the signature.
TEST(ReflistTool, EveryCommandOnGoodAndBadInputs) {
    const std::string d = FreshFolder("reflist_cases");
    const std::string good = StoredList({"/7", "*3", "~900150983CD24FB0D6963F7D28E17F72"});
    WriteFile(d + "good.dll", good);
    std::filesystem::create_directory(d + "folder");
    ASSERT_EQ(RunTool({"keygen", d + "maker.key", d + "maker.pub"}).code, 0);
    // A second valid pair is needed to tell a sound signature by the wrong key from a damaged one.
    ASSERT_EQ(RunTool({"keygen", d + "other.key", d + "other.pub"}).code, 0);
    ASSERT_EQ(RunTool({"sign", "--key", d + "maker.key", d + "good.dll"}).code, 0);
    const std::string sig = ReadBack(d + "good.dll.sig");
    ASSERT_EQ(sig.size(), 89u) << sig;  // 64 bytes in base64 and one LF

    // Lists that differ from the signed one in one way each, next to their own .sig.
    auto variant = [&](const std::string& name, const std::string& list, const std::string& sigText) {
        WriteFile(d + name, list);
        WriteFile(d + name + ".sig", sigText);
    };
    // One stored byte differs, which shows that the signature covers the scrambled file as it lies
    // on disk.
    std::string changed = good;
    changed[0] = static_cast<char>(changed[0] + 1);
    // The dereference relies on the size check above and on sign having written valid base64.
    const std::string raw = *kestrine::ReadBase64Line(sig, kestrine::kSignatureSize);
    std::string flipped = raw;
    // A single bit changes and the length stays at 64 bytes, so the file still reads as a
    // signature and must fail in the verification, not in the format.
    flipped[40] = static_cast<char>(flipped[40] ^ 0x10);
    variant("changed.dll", changed, sig);
    variant("flipped.dll", good, kestrine::EncodeBase64(flipped) + "\n");
    // Base64 turns 64 bytes into 22 groups of four, which is 88 characters, so this cut is the
    // signature without its LF. A CR LF or no break at all is accepted; two breaks are not.
    variant("crlf.dll", good, sig.substr(0, 88) + "\r\n");
    variant("bare.dll", good, sig.substr(0, 88));
    variant("twobreaks.dll", good, sig + "\n");
    variant("empty.dll", good, "");
    // 63 bytes make 84 characters of correct base64, so only the length can give this one away.
    variant("short.dll", good, kestrine::EncodeBase64(raw.substr(0, 63)) + "\n");
    variant("spaced.dll", good, " " + sig);
    // The same list bytes as good.dll, signed with the other key, so that the key is the only
    // difference.
    WriteFile(d + "other.dll", good);
    ASSERT_EQ(RunTool({"sign", "--key", d + "other.key", d + "other.dll"}).code, 0);
    WriteFile(d + "unsigned.dll", good);
    // The list is readable and a folder stands where its signature belongs, so the error has to
    // name the .sig and not the list.
    WriteFile(d + "sigfolder.dll", good);
    std::filesystem::create_directory(d + "sigfolder.dll.sig");
    WriteFile(d + "bad.key", "not a key\n");

    // Tells a verdict from a failure: verify reports a bad signature on out with code 1, but an
    // unreadable or malformed key on err with code 2.
    enum Stream { Out, Err };
    struct Case {
        std::vector<std::string> args;
        int code;
        Stream stream;  // where the one line goes; the other stream stays empty
        std::string says;
    };
    const std::string folder = d + "folder";
    // The cases share files, and every sign and keygen call here is meant to fail, so the order of
    // the rows does not matter. A new row that writes would break that and the checks after the
    // loop.
    const Case cases[] = {
        // A folder where a file belongs: one line and exit 2, never an abort.
        {{"check", folder}, 2, Err, "cannot read " + folder + ": it is a folder"},
        {{"check", "--strict", folder}, 2, Err, "it is a folder"},
        {{"decode", folder}, 2, Err, "reflist decode: cannot read " + folder + ": it is a folder"},
        {{"encode", folder}, 2, Err, "reflist encode: cannot read " + folder + ": it is a folder"},
        {{"make", folder}, 2, Err, "reflist make: cannot read " + folder + ": it is a folder"},
        {{"sign", "--key", folder, d + "good.dll"}, 2, Err, "it is a folder"},
        {{"sign", "--key", d + "maker.key", folder}, 2, Err, "it is a folder"},
        {{"verify", "--pub", folder, d + "good.dll"}, 2, Err, "it is a folder"},
        {{"verify", "--pub", d + "maker.pub", folder}, 2, Err, "it is a folder"},
        {{"verify", "--pub", d + "maker.pub", d + "sigfolder.dll"}, 2, Err, "sigfolder.dll.sig: it is a folder"},
        {{"decode", d + "absent.dll"}, 2, Err, "absent.dll: no such file"},
        // keygen
        {{"keygen", d + "maker.key", d + "new.pub"}, 1, Err, "maker.key already exists"},
        {{"keygen", d + "new.key", d + "maker.pub"}, 1, Err, "maker.pub already exists"},
        {{"keygen", d + "same", d + "same"}, 2, Err, "must differ"},
        {{"keygen", d + "only.key"}, 2, Err, "name the private and the public key file"},
        // sign
        {{"sign", d + "good.dll"}, 2, Err, "name --key and one list file"},
        {{"sign", "--key", d + "maker.key"}, 2, Err, "name --key and one list file"},
        {{"sign", "--key", d + "maker.pub", d + "good.dll"}, 2, Err, "is not a private key file"},
        {{"sign", "--key", d + "bad.key", d + "good.dll"}, 2, Err, "is not a private key file"},
        // verify: the program's rule for a download
        {{"verify", "--pub", d + "maker.pub", d + "good.dll"}, 0, Out, "good.dll: signed by the key in"},
        {{"verify", d + "good.dll", "--pub", d + "maker.pub"}, 0, Out, "signed by the key in"},
        {{"verify", "--pub", d + "maker.pub", d + "crlf.dll"}, 0, Out, "signed by the key in"},
        {{"verify", "--pub", d + "maker.pub", d + "bare.dll"}, 0, Out, "signed by the key in"},
        {{"verify", "--pub", d + "other.pub", d + "good.dll"}, 1, Out, "not signed by this key"},
        {{"verify", "--pub", d + "maker.pub", d + "other.dll"}, 1, Out, "not signed by this key"},
        {{"verify", "--pub", d + "maker.pub", d + "changed.dll"}, 1, Out, "not signed by this key"},
        {{"verify", "--pub", d + "maker.pub", d + "flipped.dll"}, 1, Out, "not signed by this key"},
        {{"verify", "--pub", d + "maker.pub", d + "unsigned.dll"}, 1, Out, "unsigned.dll.sig is missing"},
        {{"verify", "--pub", d + "maker.pub", d + "twobreaks.dll"}, 1, Out, "is not one line of base64"},
        {{"verify", "--pub", d + "maker.pub", d + "empty.dll"}, 1, Out, "is not one line of base64"},
        {{"verify", "--pub", d + "maker.pub", d + "short.dll"}, 1, Out, "is not one line of base64"},
        {{"verify", "--pub", d + "maker.pub", d + "spaced.dll"}, 1, Out, "is not one line of base64"},
        {{"verify", "--pub", d + "maker.key", d + "good.dll"}, 2, Err, "is not a public key file"},
        {{"verify", "--pub", d + "maker.pub"}, 2, Err, "name --pub and one list file"},
        {{"verify", "--pub", d + "maker.pub", "--pub", d + "other.pub", d + "good.dll"}, 2, Err, "takes one file"},
        // check
        {{"check", d + "good.dll"}, 0, Out, "usable: list number 7, 1 size entries, 1 digest entries"},
        {{"check", "--strict", d + "good.dll"}, 0, Out, "usable: list number 7"},
        {{"check", "--strict"}, 2, Err, "name one list file"},
    };
    for (const auto& c : cases) {
        // The arguments are joined for the failure messages, because the row itself is not
        // printed.
        std::string call;
        for (const auto& a : c.args) call += a + " ";
        const Outcome o = RunTool(c.args);
        EXPECT_EQ(o.code, c.code) << call << "\n" << o.out << o.err;
        const std::string& said = c.stream == Out ? o.out : o.err;
        EXPECT_EQ(Lines(said), 1u) << call << "\n" << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << call << "\n" << said;
        // The stream not named in the row must stay silent, so a script can rely on where the
        // message goes.
        EXPECT_TRUE((c.stream == Out ? o.err : o.out).empty()) << call << "\n" << o.out << o.err;
    }
    // The refused keygens wrote nothing, and nothing was overwritten.
    EXPECT_FALSE(std::filesystem::exists(d + "new.pub"));
    // Here the private name was free and the public one taken, so keygen has to look at both
    // before it writes either.
    EXPECT_FALSE(std::filesystem::exists(d + "new.key"));
    // Several rows try to sign good.dll with something that is not a private key; the signature
    // from the setup must outlive them.
    EXPECT_EQ(ReadBack(d + "good.dll.sig"), sig);
}

TEST(ReflistTool, KeyFilesAreOneLineOfBase64AndSigningIsRepeatable) {
    const std::string d = FreshFolder("reflist_keys");
    ASSERT_EQ(RunTool({"keygen", d + "k", d + "k.pub"}).code, 0);
    const std::string privateText = ReadBack(d + "k"), publicText = ReadBack(d + "k.pub");
    // Reading with the expected size checks the form and the length of the key file in one go.
    const auto privateKey = kestrine::ReadBase64Line(privateText, kestrine::kPrivateKeySize);
    const auto publicKey = kestrine::ReadBase64Line(publicText, kestrine::kPublicKeySize);
    // ASSERT, since both values are dereferenced below.
    ASSERT_TRUE(privateKey && publicKey) << privateText << publicText;
    EXPECT_EQ(privateKey->substr(0, 64), *publicKey);  // X and Y lead the private key
    EXPECT_EQ(Lines(privateText), 1u);
    EXPECT_EQ(Lines(publicText), 1u);
#ifndef _WIN32
    // The private key may be read and written by its owner and nobody else. Windows is left out
    // because its access rights do not map onto these permission bits.
    EXPECT_EQ(std::filesystem::status(d + "k").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
    // Every byte of the list is signed, an empty list included; signing again replaces the .sig.
    for (const std::string& list : {std::string(), std::string("\0\r\n\xff", 4), std::string(100000, 'x')}) {
        // All three lists use the same name, so the second and third signing find a .sig already
        // there and have to replace it. The four-byte list is given its length because it starts
        // with a NUL.
        WriteFile(d + "l", list);
        ASSERT_EQ(RunTool({"sign", "--key", d + "k", d + "l"}).code, 0);
        EXPECT_EQ(RunTool({"verify", "--pub", d + "k.pub", d + "l"}).code, 0) << list.size();
        // One space is added without signing again, so the .sig still belongs to the shorter list
        // and verify must refuse it.
        WriteFile(d + "l", list + " ");
        EXPECT_EQ(RunTool({"verify", "--pub", d + "k.pub", d + "l"}).code, 1) << list.size();
    }
    // A private key whose public half was changed signs nothing.
    std::string damaged = *privateKey;
    // Byte 10 lies in the first 64, the public half. The length is unchanged, so the file still
    // reads as a private key and the result is 1, not the 2 of a malformed key file.
    damaged[10] = static_cast<char>(damaged[10] ^ 1);
    WriteFile(d + "damaged", kestrine::EncodeBase64(damaged) + "\n");
    const Outcome o = RunTool({"sign", "--key", d + "damaged", d + "l"});
    EXPECT_EQ(o.code, 1) << o.err;
    EXPECT_EQ(Lines(o.err), 1u) << o.err;
}

TEST(ReflistTool, CheckWarnsOfEntriesThatMatchNothing) {
    const std::string d = FreshFolder("reflist_warnings");
    WriteFile(d + "entries.dll", StoredList({"/1", "*-4", "*abc", "*0x10", "*9223372036854775808",
                                             "*9223372036854775807", "* 12\t", "~zz", "x~900150983CD24FB0D6963F7D28E17F7",
                                             "~900150983cd24fb0d6963f7d28e17f72", "*"}));
    const Outcome o = RunTool({"check", d + "entries.dll"});
    EXPECT_EQ(o.code, 0) << o.out;  // the program still loads it
    struct Warned { std::size_t line; const char* says; };
    const Warned warned[] = {
        {2, "size entry \"-4\" is not a whole number of bytes"}, {3, "size entry \"abc\""},
        {4, "size entry \"0x10\""}, {5, "size entry \"9223372036854775808\""},
        {8, "digest entry \"zz\" is not 32 hexadecimal digits"}, {9, "digest entry \"900150983CD24FB0D6963F7D28E17F7\""},
        {11, "size entry \"\""},
    };
    for (const auto& w : warned)
        EXPECT_NE(o.out.find("warning: line " + std::to_string(w.line) + ": " + w.says), std::string::npos)
            << w.line << "\n" << o.out;
    for (const int quiet : {1, 6, 7, 10})
        EXPECT_EQ(o.out.find("line " + std::to_string(quiet) + ":"), std::string::npos) << quiet << "\n" << o.out;
    EXPECT_NE(o.out.find("usable: list number 1, 7 size entries, 3 digest entries, 7 warnings"), std::string::npos)
        << o.out;
    // Seven warnings and the verdict.
    EXPECT_EQ(Lines(o.out), 8u) << o.out;

    const Outcome strict = RunTool({"check", "--strict", d + "entries.dll"});
    EXPECT_EQ(strict.code, 1);
    EXPECT_NE(strict.out.find("refused by --strict: 7 warnings"), std::string::npos) << strict.out;

    struct Case { const char* name; std::string list; const char* says; int code; };
    std::string lf = StoredList({"/1", "*3", "~900150983CD24FB0D6963F7D28E17F72"});
    // Scrambled lines hold no CR of their own, so this changes nothing but the line breaks.
    lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
    const Case lists[] = {
        {"nosizes.dll", StoredList({"/1", "~900150983CD24FB0D6963F7D28E17F72"}), "warning: no size entries", 0},
        {"nodigests.dll", StoredList({"*3"}), "warning: no digest entries", 0},
        // Read as one line, it happens to be a version line: the program loads it and matches nothing.
        {"lf.dll", lf, "warning: line 1: holds a lone LF", 0},
        {"lfbroken.dll", lf + "\r\n\r\n", "warning: line 1: holds a lone LF", 1},  // warned of when unusable too
    };
    // The two broken lists differ only in their end: the extra breaks of lfbroken.dll close the
    // long line and add an empty second one, which makes the list unusable.
    for (const auto& c : lists) {
        WriteFile(d + c.name, c.list);
        const Outcome loose = RunTool({"check", d + c.name});
        EXPECT_EQ(loose.code, c.code) << c.name << "\n" << loose.out;
        EXPECT_NE(loose.out.find(c.says), std::string::npos) << c.name << "\n" << loose.out;
        // Strict gives 1 for every row, whether a warning or an unusable list is the cause.
        EXPECT_EQ(RunTool({"check", "--strict", d + c.name}).code, 1) << c.name;
    }
}

TEST(ReflistTool, DecodeGivesWhatEncodeGivesBackOrRefuses) {
    // Takes the scrambled text straight from the scrambler, so lines that the encode command
    // refuses can still be put into a list.
    auto stored = [](const std::string& plain) { return kestrine::EncodeReferenceLine(plain).line; };
    struct Case { const char* name; std::string list; const char* says; };
    const Case cases[] = {
        {"LF in the plain line", StoredList({"/1", "*1\n2"}), "line 2 decodes to text that holds a CR or LF"},
        {"CR in the plain line", StoredList({"*\r5", "/1"}), "line 1 decodes to text that holds a CR or LF"},
        {"no marker", StoredList({"/1"}) + stored("hello") + "\r\n", "line 2 would not encode again: its plain form has none of the markers"},
        {"too long", stored("*" + std::string(32767, '1')) + "\r\n", "line 1 would not encode again: its plain form is longer than 32767"},
        {"empty line", StoredList({"/1"}) + "\r\n", "line 2 would not encode again: its plain form is empty"},
    };
    // Where a good line comes before the bad one, the empty output shows that decode prints
    // nothing until the whole list has passed.
    for (const auto& c : cases) {
        const Outcome o = RunTool({"decode"}, c.list);
        EXPECT_EQ(o.code, 1) << c.name;
        EXPECT_TRUE(o.out.empty()) << c.name;
        EXPECT_EQ(Lines(o.err), 1u) << c.name << "\n" << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << c.name << "\n" << o.err;
    }
    // A usable list with lone CR breaks and no final break comes back the same, in CR LF.
    const std::string list = StoredList({"/3", "*10", "~ab"});
    // Taking out the LFs leaves a lone CR after each line, and pop_back removes the last of them,
    // so the final line ends with the file.
    std::string loneCr = list;
    loneCr.erase(std::remove(loneCr.begin(), loneCr.end(), '\n'), loneCr.end());
    loneCr.pop_back();
    const Outcome decoded = RunTool({"decode"}, loneCr);
    ASSERT_EQ(decoded.code, 0) << decoded.err;
    // Encoding writes CR LF after each line, so the result equals the list as it was before its
    // breaks were changed. '~ab' is no real digest, but decode asks only for what encode would
    // accept.
    EXPECT_EQ(RunTool({"encode"}, decoded.out).out, list);
}

TEST(ReflistTool, EveryCommandHasHelp) {
    for (const char* command : {"make", "encode", "decode", "check", "keygen", "sign", "verify"}) {
        const Outcome o = RunTool({command, "--help"});
        EXPECT_EQ(o.code, 0);
        // rfind from position 0 can match only at the start, so this checks how the text begins.
        EXPECT_EQ(o.out.rfind(std::string("usage: reflist ") + command, 0), 0u) << o.out;
    }
    EXPECT_EQ(RunTool({"--help"}).code, 0);
}

}  // namespace
