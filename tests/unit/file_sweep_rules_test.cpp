// The sweep's pure rules: the prepared lookup, candidate
// names, the progress line and digest text.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "reflist/digest_text.h"
#include "reflist/reference_lookup.h"
#include "sweep/sweep_rules.h"

namespace kestrine {
namespace {

TEST(ReferenceLookup, CountsSizeAndDigestEntries) {
    // Three entries look like 1024, yet two are counted below, so not every spelling of a number
    // is taken. Neither "abc" nor "-0" may turn up under size 0.
    const std::vector<std::string> sizes{"1024", " 1024", "2048", "1024.0", "", "4294967306", "abc", "-0"};
    const std::vector<std::string> digests{"0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef0123456789abcdef",
                                           "", "FEDCBA9876543210FEDCBA9876543210"};
    const ReferenceLookup lookup = PrepareLookup(sizes, digests);
    // Equal entries are counted and not merged, so the result is the number of list lines that
    // match and not a plain yes or no.
    EXPECT_EQ(lookup.SizeEntriesFor(1024), 2u);
    EXPECT_EQ(lookup.SizeEntriesFor(2048), 1u);
    // 4294967306 is 2^32 + 10, so the entry must keep more than 32 bits. Cut short it would be
    // filed under size 10, which the next check rules out.
    EXPECT_EQ(lookup.SizeEntriesFor(4294967306ull), 1u);
    EXPECT_EQ(lookup.SizeEntriesFor(10), 0u);  // 4294967306 cut to 32 bits
    EXPECT_EQ(lookup.SizeEntriesFor(0), 0u);   // the empty entry is no number
    EXPECT_EQ(lookup.DigestEntriesFor("0123456789ABCDEF0123456789ABCDEF"), 2u);  // either case
    EXPECT_EQ(lookup.DigestEntriesFor("fedcba9876543210fedcba9876543210"), 1u);
    EXPECT_EQ(lookup.DigestEntriesFor(""), 0u);  // no digest never matches, not even an empty entry
    // This is the first half of a listed digest; the whole text has to match, not its start.
    EXPECT_EQ(lookup.DigestEntriesFor("0123456789ABCDEF"), 0u);
    EXPECT_TRUE(lookup.HasDigests());
    EXPECT_FALSE(PrepareLookup({"1024"}, {}).HasDigests());
    // A lookup built without lists answers zero, so it can be asked before PrepareLookup has run.
    EXPECT_EQ(ReferenceLookup().SizeEntriesFor(1024), 0u);
}

TEST(SweepRules, HoldsTheFortyTwoProtectedNamesInOrder) {
    const std::vector<std::wstring>& names = ProtectedNames();
    // The size is asserted first because the checks below index as far as 40, which would read
    // past the end of a shorter list.
    ASSERT_EQ(names.size(), 42u);
    EXPECT_EQ(names.front(), L"explorer.exe");
    EXPECT_EQ(names[13], L"alg.exe");
    EXPECT_EQ(names[18], L"autoexec.nt");
    EXPECT_EQ(names[40], L"nvcpl.dll");
    EXPECT_EQ(names.back(), L"Perflib_Perfdata_2c0.dat");
}

TEST(SweepRules, CollectsWatchedEndingsInAnyCaseAndNoProtectedName) {
    struct Case { std::wstring name; bool collected; };
    // The html ending needs no dot before it, so "xhtml" is collected, while "exe" without its dot
    // is not. Letter case is ignored for endings and for protected names alike, but an accented
    // letter is not folded to its plain one.
    const Case cases[] = {
        {L"evil.exe", true}, {L"evil.dat", true}, {L"evil.dll", true}, {L"evil.bak", true}, {L"evil.$$$", true},
        {L"page.html", true}, {L"page.shtml", true}, {L"xhtml", true}, {L".exe", true},
        {L"explorer.exe.bak", true},  // protected names are whole names
        {L"EVIL.EXE", true}, {L"evil.Dll", true}, {L"SETUP.DAT", true}, {L"OLD.BAK", true}, {L"page.HTML", true},
        {L"page.htm", false}, {L"evil.exe.txt", false}, {L"evil.ex\u00c9", false}, {L"exe", false}, {L"", false},
        {L".", false}, {L"..", false},
        {L"explorer.exe", false}, {L"Explorer.exe", false}, {L"EXPLORER.EXE", false}, {L"CMD.exe", false},
        {L"Shell32.DLL", false}, {L"perflib_perfdata_2C0.DAT", false}, {L"nvcpl.dll", false},
    };
    // The narrowing to char serves the failure message alone; the rule itself sees the wide name.
    for (const auto& c : cases)
        EXPECT_EQ(IsCandidateName(c.name, ProtectedNames()), c.collected) << std::string(c.name.begin(), c.name.end());
}

TEST(SweepRules, ProgressLineRoundsTiesToEven) {
    struct Case { std::int64_t index, count; std::wstring line; };
    // A half goes to the even neighbour: 12.5 gives 12 and 37.5 gives 38, while 0.5 gives 0 and
    // 1.5 gives 2. The last case is 99.997 percent, so the line can say 100% while the index is
    // still one short of the count.
    const Case cases[] = {
        {0, 8, L"0%   Done     0\\8 Items Scanned"},
        {1, 8, L"12%   Done     1\\8 Items Scanned"},   // 12.5
        {3, 8, L"38%   Done     3\\8 Items Scanned"},   // 37.5
        {5, 8, L"62%   Done     5\\8 Items Scanned"},   // 62.5
        {7, 8, L"88%   Done     7\\8 Items Scanned"},   // 87.5
        {21, 50, L"42%   Done     21\\50 Items Scanned"},
        {1, 3, L"33%   Done     1\\3 Items Scanned"},
        {2, 3, L"67%   Done     2\\3 Items Scanned"},
        {0, 1, L"0%   Done     0\\1 Items Scanned"},
        {1, 200, L"0%   Done     1\\200 Items Scanned"},   // 0.5
        {3, 200, L"2%   Done     3\\200 Items Scanned"},   // 1.5
        {32766, 32767, L"100%   Done     32766\\32767 Items Scanned"},
    };
    for (const auto& c : cases) {
        const std::int32_t percent = SweepPercent(c.index, c.count);
        EXPECT_EQ(SweepProgressLine(percent, c.index, c.count), c.line) << c.index << " of " << c.count;
    }
}

TEST(SweepRules, ListsThe32BitSystemFolderThirdOnlyWhenItIsAFolderOfItsOwn) {
    const std::wstring win = L"C:\\Windows", sys = L"C:\\Windows\\system32";
    struct Case { std::wstring wow64; std::vector<std::wstring> folders; };
    // The third folder is compared with the System folder without regard to letter case or a
    // trailing backslash. Listed twice, the same folder would be swept twice.
    const Case cases[] = {
        {L"C:\\Windows\\SysWOW64", {win, sys, L"C:\\Windows\\SysWOW64"}},
        {L"", {win, sys}},                             // 32-bit Windows has none
        {L"C:\\WINDOWS\\System32", {win, sys}},       // the System folder itself, in other letters
        {L"C:\\Windows\\system32\\", {win, sys}},     // or with a trailing backslash
    };
    for (const Case& c : cases) EXPECT_EQ(SweepFolders(win, sys, c.wow64), c.folders) << c.wow64;
}

TEST(SweepRules, SplitsAPathAtItsLastBackslash) {
    const PathParts parts = SplitAtLastBackslash(L"C:\\windows\\system32\\evil.dll");
    // The folder keeps its backslash, so folder and name put together give the path again.
    EXPECT_EQ(parts.folder, L"C:\\windows\\system32\\");
    EXPECT_EQ(parts.name, L"evil.dll");
    // A path that ends in a backslash has an empty name, even when its last folder looks like a
    // program. IsCandidateName turns an empty name down.
    EXPECT_EQ(SplitAtLastBackslash(L"C:\\windows\\tools.exe\\").name, L"");
}

TEST(DigestText, WritesCapitalHexWithLeadingZeros) {
    // The length is given because the first byte is NUL; without it the string would end there and
    // be empty. The bytes from 0x80 up check that a signed char is not widened to a negative
    // number, which would print extra F digits.
    EXPECT_EQ(DigestText(std::string("\x00\x0f\xab\xff\x10", 5)), "000FABFF10");
    EXPECT_EQ(DigestText(""), "");
}

}  // namespace
}  // namespace kestrine
