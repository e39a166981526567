// Which paths a class registration's server text names.
#include "removal/server_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrine {
namespace {

// A quoted text yields only what stands between the quotes, and with no closing quote the path
// runs to the end of the text. An empty quoted part yields nothing, even with a path after it. For
// unquoted text the candidates come shortest first, and the comparison checks that order. Two
// blanks in a row add no candidate of their own: "C:\a.exe  /x" gives two paths, not three.
TEST(ServerTextPaths, QuotesAndArgumentsAsWindowsReadsThem) {
    struct Case {
        std::wstring text;
        std::vector<std::wstring> paths;
    };
    const Case cases[] = {
        {L"C:\\windows\\system32\\a.dll", {L"C:\\windows\\system32\\a.dll"}},
        {L"\"C:\\Program Files\\x\\a b.exe\" /automation", {L"C:\\Program Files\\x\\a b.exe"}},
        {L"\"C:\\unclosed quote.exe", {L"C:\\unclosed quote.exe"}},
        // Unquoted: the text up to each blank is tried in turn, as Windows reads a command line.
        {L"C:\\windows\\a.exe -Embedding", {L"C:\\windows\\a.exe", L"C:\\windows\\a.exe -Embedding"}},
        {L"C:\\Program Files\\a.dll", {L"C:\\Program", L"C:\\Program Files\\a.dll"}},
        {L"  C:\\a.dll  ", {L"C:\\a.dll"}},
        {L"C:\\a.exe  /x", {L"C:\\a.exe", L"C:\\a.exe  /x"}},
        {L"", {}},
        {L"   ", {}},
        {L"\"\" C:\\a.dll", {}},
    };
    for (const Case& c : cases) {
        // The trace names the failing row. Copying wide characters into a narrow string keeps them
        // readable here because the texts in the table are plain ASCII.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(ServerTextPaths(c.text), c.paths);
    }
}

}  // namespace
}  // namespace kestrine

namespace kestrine {
namespace {

// Collapsing repeated separators must spare the two that open a server path, while a doubled one
// later in the same path still shrinks to one. Dots and blanks are cut from the end of a folder
// name as well as from the file name, yet a component that is just "." or ".." has to survive that
// cut.
TEST(FileSystemSpelling, EveryWayOfWritingAPathAsTheFileSystemReadsIt) {
    struct Case {
        std::wstring path;
        std::wstring spelled;
    };
    const Case cases[] = {
        {L"C:\\windows\\system32\\a.dll", L"C:\\windows\\system32\\a.dll"},
        {L"C:/windows/system32/a.dll", L"C:\\windows\\system32\\a.dll"},
        {L"\\\\?\\C:\\windows\\a.dll", L"C:\\windows\\a.dll"},
        {L"\\??\\C:\\windows\\a.dll", L"C:\\windows\\a.dll"},
        {L"\\\\?\\UNC\\server\\share\\a.dll", L"\\\\server\\share\\a.dll"},
        {L"C:\\windows\\\\system32\\\\\\a.dll", L"C:\\windows\\system32\\a.dll"},
        {L"\\\\server\\\\share\\a.dll", L"\\\\server\\share\\a.dll"},
        {L"C:\\windows\\a.dll.", L"C:\\windows\\a.dll"},
        {L"C:\\windows\\a.dll . .", L"C:\\windows\\a.dll"},
        {L"C:\\windows. \\a.dll", L"C:\\windows\\a.dll"},
        // Left for the system's own resolution.
        {L"C:\\windows\\system32\\..\\a.dll", L"C:\\windows\\system32\\..\\a.dll"},
        {L"C:\\windows\\.\\a.dll", L"C:\\windows\\.\\a.dll"},
        {L"a.dll", L"a.dll"},
        {L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(FileSystemSpelling(c.path), c.spelled) << std::string(c.path.begin(), c.path.end());
}

// Having no full path is not enough to be searched: "C:a.dll" names a drive and "\a.dll" starts at
// a root, so both give false, and so does the empty text.
TEST(IsSearchedPath, BareNamesAndRelativePathsOnly) {
    EXPECT_TRUE(IsSearchedPath(L"a.dll"));
    EXPECT_TRUE(IsSearchedPath(L"system32\\a.dll"));
    EXPECT_TRUE(IsSearchedPath(L"..\\a.dll"));
    EXPECT_FALSE(IsSearchedPath(L"C:\\a.dll"));
    EXPECT_FALSE(IsSearchedPath(L"C:a.dll"));
    EXPECT_FALSE(IsSearchedPath(L"\\a.dll"));
    EXPECT_FALSE(IsSearchedPath(L"\\\\server\\share\\a.dll"));
    EXPECT_FALSE(IsSearchedPath(L""));
}

// A class id here is 38 characters: braces, four hyphens in fixed places and 32 hex digits of
// either case. The row with its first hyphen gone and a digit added at the end is also 38 long, so
// checking the length alone would let it through.
TEST(IsClassId, OnlyTheFormOfAClassId) {
    const std::pair<std::wstring, bool> cases[] = {
        {L"{5E1F0C2A-3B7D-4E59-A6C1-0D2B9F47E813}", true},
        {L"{5e1f0c2a-3b7d-4e59-a6c1-0d2b9f47e813}", true},
        {L"5E1F0C2A-3B7D-4E59-A6C1-0D2B9F47E813", false},
        {L"{5E1F0C2A-3B7D-4E59-A6C1-0D2B9F47E81}", false},
        {L"{5E1F0C2A-3B7D-4E59-A6C1-0D2B9F47E8133}", false},
        {L"{5E1F0C2A3B7D-4E59-A6C1-0D2B9F47E8133}", false},
        {L"{5E1F0C2G-3B7D-4E59-A6C1-0D2B9F47E813}", false},
        {L"{5E1F0C2A-3B7D-4E59-A6C1-0D2B9F47E813}x", false},
        {L"CLSID", false},
        {L"", false},
    };
    for (const auto& [name, classId] : cases) EXPECT_EQ(IsClassId(name), classId) << std::string(name.begin(), name.end());
}

}  // namespace
}  // namespace kestrine
