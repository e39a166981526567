// The text of a backup folder: .reg lines for every value type, the file
// around them, the manifest and the names saved files get.
#include "backup/backup_text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace kestrine {
namespace {

// Gives a string's registry data: each character as two bytes, low byte first, then a two-byte NUL
// unless withNul is false. "AB" becomes 41 00 42 00 00 00, or only the first four bytes without
// the NUL.
std::vector<std::uint8_t> Utf16Bytes(const std::wstring& text, bool withNul = true) {
    std::vector<std::uint8_t> bytes;
    for (wchar_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((c >> 8) & 0xFF));
    }
    if (withNul) bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

// The readable forms are used just where they lose nothing. A type 1 value is quoted if its data
// is whole UTF-16 units with a single NUL at the end and no line break; a type 4 value becomes
// dword: if it has exactly four bytes. Other data is listed byte by byte as hex(type), with the
// type in hexadecimal, so type 11 gives hex(b); type 3 is plain hex:. The dword bytes 2a 01 00 80
// are read low byte first, giving 8000012a.
TEST(RegValueLine, EachTypeInTheFormImportGivesBackExactly) {
    struct Case {
        const char* what;
        RegValueRecord value;
        std::wstring line;
    };
    const Case cases[] = {
        {"plain string", {L"Start Page", 1, Utf16Bytes(L"http://x/")}, L"\"Start Page\"=\"http://x/\""},
        {"quotes and backslashes escaped, in name and data",
         {L"a\"b\\c", 1, Utf16Bytes(L"C:\\x \"y\"")},
         L"\"a\\\"b\\\\c\"=\"C:\\\\x \\\"y\\\"\""},
        {"default value", {L"", 1, Utf16Bytes(L"v")}, L"@=\"v\""},
        {"empty string", {L"e", 1, Utf16Bytes(L"")}, L"\"e\"=\"\""},
        // Strings the quoted form would change are kept as bytes.
        {"string without its NUL", {L"s", 1, Utf16Bytes(L"AB", false)}, L"\"s\"=hex(1):41,00,42,00"},
        {"string with a NUL inside", {L"s", 1, Utf16Bytes(std::wstring(L"A\0B", 3))},
         L"\"s\"=hex(1):41,00,00,00,42,00,00,00"},
        {"string with a line break", {L"s", 1, Utf16Bytes(L"a\r\n")}, L"\"s\"=hex(1):61,00,0d,00,0a,00,00,00"},
        {"string of an odd length", {L"s", 1, {0x41}}, L"\"s\"=hex(1):41"},
        {"no data as a string", {L"s", 1, {}}, L"\"s\"=hex(1):"},
        {"dword", {L"d", 4, {0x2a, 0x01, 0x00, 0x80}}, L"\"d\"=dword:8000012a"},
        {"dword of two bytes", {L"d", 4, {0x01, 0x02}}, L"\"d\"=hex(4):01,02"},
        {"binary", {L"b", 3, {0x00, 0xff, 0x10}}, L"\"b\"=hex:00,ff,10"},
        {"empty binary", {L"b", 3, {}}, L"\"b\"=hex:"},
        {"expandable string", {L"x", 2, Utf16Bytes(L"%A%")}, L"\"x\"=hex(2):25,00,41,00,25,00,00,00"},
        {"multi-string", {L"m", 7, {0x61, 0, 0, 0, 0, 0}}, L"\"m\"=hex(7):61,00,00,00,00,00"},
        {"qword", {L"q", 11, {1, 2, 3, 4, 5, 6, 7, 8}}, L"\"q\"=hex(b):01,02,03,04,05,06,07,08"},
        {"none", {L"n", 0, {0xaa}}, L"\"n\"=hex(0):aa"},
        {"big-endian dword", {L"n", 5, {0, 0, 0, 1}}, L"\"n\"=hex(5):00,00,00,01"},
        {"a type of its own", {L"n", 0x123456, {1}}, L"\"n\"=hex(123456):01"},
    };
    for (const Case& c : cases) EXPECT_EQ(RegValueLine(c.value), c.line) << c.what;
}

TEST(RegValueLine, LongByteListsWrapBeforeColumnEighty) {
    // A hundred bytes take 299 characters with their commas, so the list has to wrap several
    // times.
    const RegValueRecord value{L"blob", 3, std::vector<std::uint8_t>(100, 0xab)};
    const std::wstring line = RegValueLine(value);
    std::wstring bytes;
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = line.find(L"\r\n", from);
        const std::wstring part = line.substr(from, end == std::wstring::npos ? std::wstring::npos : end - from);
        // Each part still holds its closing backslash and, after the first, its two leading
        // spaces, so the limit of 79 characters covers the whole physical line.
        EXPECT_LT(part.size(), 80u) << std::string(part.begin(), part.end());
        if (end != std::wstring::npos) {
            // A backslash at the end of a line tells the importer that the byte list goes on in
            // the next one, which is indented by two spaces.
            EXPECT_EQ(part.back(), L'\\');
            EXPECT_EQ(line.compare(end + 2, 2, L"  "), 0);
        }
        bytes += part;
        if (end == std::wstring::npos) break;
        from = end + 2;
    }
    // Unwrapped, it is the one plain list.
    std::wstring plain = L"\"blob\"=hex:";
    for (int i = 0; i < 100; ++i) plain += i == 0 ? L"ab" : L",ab";
    std::wstring joined;
    // Undoes the wrapping by dropping backslashes and pairs of spaces. That is exact here because
    // neither the name "blob" nor the hex digits and commas contain them.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == L'\\') continue;
        if (bytes[i] == L' ' && i + 1 < bytes.size() && bytes[i + 1] == L' ') {
            ++i;
            continue;
        }
        joined += bytes[i];
    }
    EXPECT_EQ(joined, plain);
}

// A blank line follows the header and each key's block. A key without values still gets its
// bracketed line, since otherwise an import would not create it again. The value with an empty
// name is written as @.
TEST(RegFileText, HeaderThenEachKeyWithItsValues) {
    const std::vector<RegKeyRecord> keys = {
        {L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Hijack", {{L"", 1, Utf16Bytes(L"d")}, {L"n", 4, {1, 0, 0, 0}}}},
        {L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Hijack\\Empty", {}},
    };
    EXPECT_EQ(RegFileText(keys),
              L"Windows Registry Editor Version 5.00\r\n\r\n"
              L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hijack]\r\n@=\"d\"\r\n\"n\"=dword:00000001\r\n\r\n"
              L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hijack\\Empty]\r\n\r\n");
}

TEST(Utf16File, MarkThenLittleEndianUnitsAndBack) {
    const std::wstring text = L"A\u00e9\u4e2d";
    const std::string bytes = Utf16FileBytes(text);
    // The length 8 is given because the text holds zero bytes, at which a plain literal would end.
    // The literal is split after \xFE because the A would otherwise be read as another hex digit
    // of that escape. The last unit, 4e2d, shows the byte order: 2D comes before 4E.
    EXPECT_EQ(bytes, std::string("\xFF\xFE" "A\0\xE9\0\x2D\x4E", 8));
    EXPECT_EQ(TextOfUtf16File(bytes), text);
    EXPECT_FALSE(TextOfUtf16File(std::string("A\0", 2)));    // no mark
    EXPECT_FALSE(TextOfUtf16File(std::string("\xFF\xFE" "A", 3)));  // half a unit
}

// A line has five fields separated by tabs: kind, place, size, MD5 and saved name. Keys and values
// leave size and MD5 empty but keep their tabs, so the name stays in the fifth field, and the
// empty size reads back as 0.
TEST(Manifest, LinesReadBackAndForeignLinesAreSkipped) {
    const ManifestEntry file{BackupKind::File, L"C:\\WINDOWS\\x.dll", 1234, L"0123456789ABCDEF0123456789ABCDEF",
                             L"file-0001.saved"};
    const ManifestEntry key{BackupKind::Key, L"HKEY_LOCAL_MACHINE\\SOFTWARE\\K", 0, L"", L"key-0002.reg"};
    const ManifestEntry value{BackupKind::Value, L"HKEY_CURRENT_USER\\S\\Start Page", 0, L"", L"value-0003.reg"};
    EXPECT_EQ(ManifestLine(file),
              L"File\tC:\\WINDOWS\\x.dll\t1234\t0123456789ABCDEF0123456789ABCDEF\tfile-0001.saved\r\n");
    EXPECT_EQ(ManifestLine(key), L"Key\tHKEY_LOCAL_MACHINE\\SOFTWARE\\K\t\t\tkey-0002.reg\r\n");

    // Unusable lines stand between the good ones to show that the reader drops just the bad line
    // and carries on with the next.
    const std::wstring text = ManifestLine(file) + L"a note\r\n" + ManifestLine(key) +
                              L"File\tC:\\y\t12x\t\tfile-0004.saved\r\n"       // size is no number
                              L"File\tC:\\y\t1\t\t..\\..\\evil\r\n"            // name leaves the folder
                              L"Script\tC:\\y\t1\t\tfile-0005.saved\r\n" +     // no kind of ours
                              ManifestLine(value);
    const std::vector<ManifestEntry> read = ParseManifest(text);
    // Seven lines go in and three entries come out, in the order they were written; the loop below
    // relies on that order.
    ASSERT_EQ(read.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const ManifestEntry& want = i == 0 ? file : i == 1 ? key : value;
        EXPECT_EQ(read[i].kind, want.kind) << i;
        EXPECT_EQ(read[i].place, want.place) << i;
        EXPECT_EQ(read[i].size, want.size) << i;
        EXPECT_EQ(read[i].md5, want.md5) << i;
        EXPECT_EQ(read[i].name, want.name) << i;
    }
}

// Optional fields follow the name. A file's stamp adds three: the attributes as eight hex digits,
// then the created and written times in decimal. A key's access list adds one. A line that ends at
// the name is still a valid entry, with no stamp or an empty access list.
TEST(Manifest, FileStampsAndKeyAccessListsReadBackAndOlderLinesStillRead) {
    ManifestEntry file{BackupKind::File, L"C:\\WINDOWS\\x.dll", 3, L"900150983CD24FB0D6963F7D28E17F72",
                       L"file-0001.saved"};
    file.stamp = SavedFileStamp{0x27, 130000000000000000ull, 130000000012345678ull};
    ManifestEntry key{BackupKind::Key, L"HKEY_LOCAL_MACHINE\\SYSTEM\\S\\odd", 0, L"", L"key-0002.reg"};
    key.accessList = L"D:P(A;;KA;;;SY)(A;;KR;;;WD)";
    EXPECT_EQ(ManifestLine(file), L"File\tC:\\WINDOWS\\x.dll\t3\t900150983CD24FB0D6963F7D28E17F72\tfile-0001.saved"
                                  L"\t00000027\t130000000000000000\t130000000012345678\r\n");
    EXPECT_EQ(ManifestLine(key), L"Key\tHKEY_LOCAL_MACHINE\\SYSTEM\\S\\odd\t\t\tkey-0002.reg\tD:P(A;;KA;;;SY)(A;;KR;;;WD)\r\n");

    const std::wstring older = L"File\tC:\\WINDOWS\\y.dll\t3\t900150983CD24FB0D6963F7D28E17F72\tfile-0003.saved\r\n"
                               L"Key\tHKEY_LOCAL_MACHINE\\SYSTEM\\S\\old\t\t\tkey-0004.reg\r\n";
    // Of the seven lines, the last three are refused: attributes that are not hex, a stamp of two
    // fields instead of three, and a value line with a sixth field, which its kind does not have.
    // A damaged stamp thus costs the whole entry; it is not read as a file without one.
    const std::vector<ManifestEntry> read = ParseManifest(ManifestLine(file) + ManifestLine(key) + older +
                                                          L"File\tC:\\z\t1\t\tfile-0005.saved\tzz\t1\t2\r\n"  // no hex
                                                          L"File\tC:\\z\t1\t\tfile-0006.saved\t1\t2\r\n"      // short
                                                          L"Value\tHKEY_CURRENT_USER\\R\\v\t\t\tvalue-0007.reg\tD:\r\n");
    ASSERT_EQ(read.size(), 4u);
    // Asserted because the next lines dereference the stamp.
    ASSERT_TRUE(read[0].stamp);
    EXPECT_EQ(read[0].stamp->attributes, 0x27u);
    EXPECT_EQ(read[0].stamp->created, 130000000000000000ull);
    EXPECT_EQ(read[0].stamp->written, 130000000012345678ull);
    EXPECT_EQ(read[1].accessList, key.accessList);
    EXPECT_FALSE(read[2].stamp) << "an older pass's file has no stamp";
    EXPECT_EQ(read[2].place, L"C:\\WINDOWS\\y.dll");
    EXPECT_EQ(read[3].accessList, L"") << "an older pass's key has no access list";
}

TEST(Manifest, PlacesWithTabsAndLineBreaksAreEscapedAndReadBackExactly) {
    // Every character below 0x20, and a backslash, in a key's and a value's place.
    for (wchar_t c = 0x01; c <= 0x20; ++c) {
        // The loop runs one step past the control characters, and that last step, 0x20, stands for
        // the backslash. The character is placed in the middle and at the end of the name, so an
        // escape right before the field's closing tab is covered too.
        const wchar_t odd = c == 0x20 ? L'\\' : c;
        const std::wstring name = std::wstring(L"a") + odd + L"b" + odd;
        const ManifestEntry key{BackupKind::Key, L"HKEY_LOCAL_MACHINE\\SOFTWARE\\" + name + L"\\k", 0, L"",
                                L"key-0001.reg", std::nullopt, L"D:P(A;;KA;;;SY)"};
        const ManifestEntry value{BackupKind::Value, L"HKEY_CURRENT_USER\\S\\" + name, 0, L"", L"value-0002.reg"};
        const ManifestEntry file{BackupKind::File, L"C:\\WINDOWS\\" + name, 3, L"900150983CD24FB0D6963F7D28E17F72",
                                 L"file-0003.saved", SavedFileStamp{0x20, 1, 2}};
        const std::wstring text = ManifestLine(key) + ManifestLine(value) + ManifestLine(file);
        // One line each, of the fields each kind has.
        EXPECT_EQ(std::count(text.begin(), text.end(), L'\n'), 3) << static_cast<int>(c);
        // The key has six fields and so 5 tabs, the value five fields and 4, the file with its
        // stamp eight fields and 7. A tab written raw inside a place would raise the sum, as a raw
        // LF would raise the line count above.
        EXPECT_EQ(std::count(text.begin(), text.end(), L'\t'), 5 + 4 + 7) << static_cast<int>(c);
        const std::vector<ManifestEntry> read = ParseManifest(text);
        ASSERT_EQ(read.size(), 3u) << static_cast<int>(c);
        EXPECT_TRUE(read[0].place == key.place) << static_cast<int>(c);
        EXPECT_EQ(read[0].accessList, key.accessList);
        EXPECT_TRUE(read[1].place == value.place) << static_cast<int>(c);
        EXPECT_TRUE(read[2].place == file.place) << static_cast<int>(c);
        EXPECT_EQ(read[2].size, 3u);
    }
    // A place with none of them is written as it is, as older passes wrote it.
    const ManifestEntry plain{BackupKind::Value, L"HKEY_CURRENT_USER\\S\\x\\t", 0, L"", L"value-0001.reg"};
    // The place ends in a backslash and the letter t, not in a tab. Backslashes alone do not call
    // for escaping, and without a leading star the reader takes them literally.
    EXPECT_EQ(ManifestLine(plain), L"Value\tHKEY_CURRENT_USER\\S\\x\\t\t\t\tvalue-0001.reg\r\n");
    const ManifestEntry tab{BackupKind::Value, L"HKEY_CURRENT_USER\\S\\a\tb", 0, L"", L"value-0001.reg"};
    // The star marks the whole place as escaped. Once it is there each backslash is doubled, so
    // that the \t for the tab cannot be confused with a backslash followed by t.
    EXPECT_EQ(ManifestLine(tab), L"Value\t*HKEY_CURRENT_USER\\\\S\\\\a\\tb\t\t\tvalue-0001.reg\r\n");
    // A place that starts like an escaped one is escaped itself.
    const ManifestEntry star{BackupKind::Value, L"*HKEY\\n", 0, L"", L"value-0001.reg"};
    // Written as it is, this place would be taken for an escaped one, and its backslash and n
    // would read back as a line break.
    ASSERT_EQ(ParseManifest(ManifestLine(star)).size(), 1u);
    EXPECT_TRUE(ParseManifest(ManifestLine(star))[0].place == star.place);
    // An escape the writer does not make is no entry.
    for (const wchar_t* bad : {L"*a\\", L"*a\\q", L"*a\\x4", L"*a\\xg0", L"*"})
        EXPECT_TRUE(ParseManifest(L"Value\t" + std::wstring(bad) + L"\t\t\tvalue-0001.reg\r\n").empty());
}

// The last line is cut at each possible length, from nothing up to all but its final LF, and
// counts only once its CR LF is complete. A cut right after "key-0002.reg" shows why: what is left
// looks like a valid key line of five fields, and accepting it would silently lose the access
// list.
TEST(Manifest, AWriteCutShortLosesOnlyItsOwnLine) {
    const std::wstring first = L"File\tC:\\WINDOWS\\a.dll\t1\t0CC175B9C0F1B6A831C399E269772661\tfile-0001.saved\r\n";
    const std::wstring last = L"Key\tHKEY_LOCAL_MACHINE\\SYSTEM\\S\\odd\t\t\tkey-0002.reg\tD:P(A;;KA;;;SY)\r\n";
    for (std::size_t cut = 0; cut < last.size(); ++cut) {
        const std::vector<ManifestEntry> read = ParseManifest(first + last.substr(0, cut));
        ASSERT_EQ(read.size(), 1u) << "cut after " << cut << " characters";
        EXPECT_EQ(read[0].name, L"file-0001.saved");
    }
    EXPECT_EQ(ParseManifest(first + last).size(), 2u);
}

// Names go into the .reg text as they are apart from quoting, so a line break inside one would
// start a new line. In the second case the rest of the name would then read as a section for a
// different key. A bracket, quote or backslash does no such harm and is accepted. One bad name
// anywhere in the list refuses all of it.
TEST(RegFileNames, LineBreaksAndNulsInAnyNameOfTheTreeAreRefused) {
    struct Case {
        const char* what;
        std::vector<RegKeyRecord> keys;
        bool fits;
    };
    const std::wstring key = L"HKEY_LOCAL_MACHINE\\SYSTEM\\S\\odd";
    const Case cases[] = {
        {"plain names, brackets and quotes", {{key + L"\\a]b", {{L"x\"y\\", 1, {}}}}}, true},
        {"CR LF in a key below", {{key, {}}, {key + L"\\a]\r\n[HKEY_CURRENT_USER\\x", {}}}, false},
        {"a lone LF in the key", {{key + L"\n", {}}}, false},
        {"a lone CR in a value name", {{key, {{L"v\r", 1, {}}}}}, false},
        {"a NUL in a value name", {{key, {{std::wstring(L"v\0w", 3), 1, {}}}}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(NamesFitRegFile(c.keys), c.fits) << c.what;
}

// Text, type and ending must all match. The third value has the right bytes but is an expandable
// string, and the fourth is a plain string that lacks its closing NUL.
TEST(HoldsString, OnlyThatTextAsAPlainString) {
    EXPECT_TRUE(HoldsString({L"Start Page", 1, Utf16Bytes(L"http://x/")}, L"http://x/"));
    EXPECT_FALSE(HoldsString({L"Start Page", 1, Utf16Bytes(L"http://y/")}, L"http://x/"));
    EXPECT_FALSE(HoldsString({L"Start Page", 2, Utf16Bytes(L"http://x/")}, L"http://x/"));
    EXPECT_FALSE(HoldsString({L"Start Page", 1, Utf16Bytes(L"http://x/", false)}, L"http://x/"));
}

// Numbers are padded to four digits but never cut, so 12345 keeps all five. The kind chooses both
// the prefix and the ending, and a saved file gets .saved whatever it was called before.
TEST(BackupNames, NumberedWithNoEndingThatRuns) {
    EXPECT_EQ(BackupItemName(1, BackupKind::File), L"file-0001.saved");
    EXPECT_EQ(BackupItemName(12345, BackupKind::File), L"file-12345.saved");
    EXPECT_EQ(BackupItemName(2, BackupKind::Key), L"key-0002.reg");
    EXPECT_EQ(BackupItemName(3, BackupKind::Value), L"value-0003.reg");
    // The time uses hyphens because Windows allows no colon in a file name. With the year first
    // and each part padded, sorting by name also sorts by time.
    EXPECT_EQ(BackupFolderName(2026, 1, 2, 3, 4, 5), L"2026-01-02 03-04-05");
}

}  // namespace
}  // namespace kestrine
