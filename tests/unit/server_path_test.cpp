// Which paths a class registration's server text names.
#include "removal/server_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrine {
namespace {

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
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(ServerTextPaths(c.text), c.paths);
    }
}

}  // namespace
}  // namespace kestrine
