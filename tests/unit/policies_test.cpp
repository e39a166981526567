// Group Policy settings: which values are taken, which are ignored with a
// line, and the templates an administrator loads name exactly the values
// the program reads.
#include "core/policies.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace kestrine {
namespace {

// These are the registry's own type codes: REG_SZ, REG_EXPAND_SZ, REG_DWORD and REG_BINARY.
constexpr std::uint32_t kSz = 1, kExpandSz = 2, kDword = 4, kBinary = 3;

TEST(Policies, TakesWhatKeepsItsRulesAndSaysWhatItIgnores) {
    struct Case {
        const char* what;
        PolicyValue value;
        std::string updateUrl;
        std::wstring logFolder;
        // Zero means that no policy sets the number, which is why a policy value of 0 cannot be
        // taken and is reported instead.
        std::size_t keepLogs;
        std::wstring line;  // the "Policy ignored" line, when one
    };
    // A taken address or folder loses its trailing separator. The computer name is filled in
    // wherever its placeholder stands, in any letter case and for both text types, so
    // "%COMPUTERNAME%-%COMPUTERNAME%" becomes "PC-7-PC-7". The type must suit the setting: a good
    // folder stored as bytes or a count stored as text is ignored. For the count, 1000 is still
    // taken and 1001 is not.
    const Case cases[] = {
        {"a mirror", {L"UpdateUrl", kSz, L"https://mirror.example/kestrine/", 0}, "https://mirror.example/kestrine", L"", 0,
         L""},
        {"plain http on an intranet", {L"UpdateUrl", kSz, L"http://10.0.0.5:8080", 0}, "http://10.0.0.5:8080", L"", 0, L""},
        {"no scheme", {L"UpdateUrl", kSz, L"mirror.example", 0}, "", L"", 0,
         L"Policy ignored : UpdateUrl (not an http or https address)"},
        {"a file address", {L"UpdateUrl", kSz, L"file://C:/lists", 0}, "", L"", 0,
         L"Policy ignored : UpdateUrl (not an http or https address)"},
        {"a blank in the address", {L"UpdateUrl", kSz, L"https://a b", 0}, "", L"", 0,
         L"Policy ignored : UpdateUrl (not an http or https address)"},
        {"an address as a number", {L"UpdateUrl", kDword, L"", 7}, "", L"", 0,
         L"Policy ignored : UpdateUrl (not an http or https address)"},
        {"a share per computer", {L"LogFolder", kSz, L"\\\\srv\\logs\\%ComputerName%\\", 0}, "", L"\\\\srv\\logs\\PC-7", 0,
         L""},
        {"an expandable folder", {L"LogFolder", kExpandSz, L"D:\\%COMPUTERNAME%-%COMPUTERNAME%", 0}, "",
         L"D:\\PC-7-PC-7", 0, L""},
        {"a folder with a line break", {L"LogFolder", kSz, L"D:\\a\r\nb", 0}, "", L"", 0,
         L"Policy ignored : LogFolder (not a folder)"},
        {"an empty folder", {L"LogFolder", kSz, L"", 0}, "", L"", 0, L"Policy ignored : LogFolder (not a folder)"},
        {"a folder as bytes", {L"LogFolder", kBinary, L"D:\\x", 0}, "", L"", 0, L"Policy ignored : LogFolder (not a folder)"},
        {"reports kept", {L"KeepLogs", kDword, L"", 200}, "", L"", 200, L""},
        {"the most reports", {L"KeepLogs", kDword, L"", 1000}, "", L"", 1000, L""},
        {"no report kept", {L"KeepLogs", kDword, L"", 0}, "", L"", 0, L"Policy ignored : KeepLogs (not a number from 1 to 1000)"},
        {"too many", {L"KeepLogs", kDword, L"", 1001}, "", L"", 0,
         L"Policy ignored : KeepLogs (not a number from 1 to 1000)"},
        {"a count as text", {L"KeepLogs", kSz, L"200", 0}, "", L"", 0,
         L"Policy ignored : KeepLogs (not a number from 1 to 1000)"},
    };
    for (const Case& c : cases) {
        // The computer name is passed in, so the expected folders are the same on whatever machine
        // runs the test.
        const Policies policies = ReadPolicyValues({c.value}, L"PC-7");
        EXPECT_EQ(policies.updateUrl, c.updateUrl) << c.what;
        EXPECT_EQ(policies.logFolder, c.logFolder) << c.what;
        EXPECT_EQ(policies.keepLogs, c.keepLogs) << c.what;
        // A value that is taken must leave no line and an ignored one exactly one. The checks
        // above also make sure that an ignored value leaves its setting empty or zero.
        EXPECT_EQ(policies.lines, c.line.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.line})
            << c.what;
    }
}

#ifdef KESTRINE_POLICY_DIR
// A file that cannot be opened gives an empty string and no error, so the caller has to check for
// empty text before relying on it.
std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(Policies, TheTemplatesNameExactlyTheValuesTheProgramReads) {
    const std::string admx = FileText(std::string(KESTRINE_POLICY_DIR) + "/Kestrine.admx");
    ASSERT_FALSE(admx.empty());
    // Sets drop repeats, so a key named by several policies counts once.
    std::set<std::string> keys, valueNames;
    // The raw strings use the delimiter "re" because the patterns contain a closing bracket
    // followed by a quote, which would end a plain raw string too early.
    const std::regex key(R"re(key="([^"]*)")re"), valueName(R"re(valueName="([^"]*)")re");
    for (std::sregex_iterator it(admx.begin(), admx.end(), key), end; it != end; ++it) keys.insert((*it)[1]);
    for (std::sregex_iterator it(admx.begin(), admx.end(), valueName), end; it != end; ++it) valueNames.insert((*it)[1]);
    // The registry compares key names without case; Group Policy writes the template's spelling.
    std::string programKey;
    for (const wchar_t* c = kPolicyKey; *c; ++c) programKey += static_cast<char>(std::tolower(*c));
    // Exactly one key means that the policies in the template share it. The assertion also guards
    // the next line, since reading the first element of an empty set is undefined.
    ASSERT_EQ(keys.size(), 1u);
    std::string templateKey = *keys.begin();
    for (char& c : templateKey) c = static_cast<char>(std::tolower(c));
    EXPECT_EQ(templateKey, programKey);
    std::set<std::string> programNames;
    for (const PolicyName& policy : kPolicyNames) programNames.insert(std::string(policy.name, policy.name + wcslen(policy.name)));
    // Comparing the sets works both ways: a value the program does not read fails here, and so
    // does one the template leaves out.
    EXPECT_EQ(valueNames, programNames);
    // Numbers are decimal elements, text is text elements.
    for (const PolicyName& policy : kPolicyNames) {
        const std::string name(policy.name, policy.name + wcslen(policy.name));
        const std::string element = policy.type == PolicyType::Number ? "<decimal id=\"" : "<text id=\"";
        // The closing quote is part of the search, so a longer id that merely begins with this
        // name does not count.
        EXPECT_NE(admx.find(element + name + "\""), std::string::npos) << name;
    }
    // Every string and presentation the template refers to is in the language file.
    const std::string adml = FileText(std::string(KESTRINE_POLICY_DIR) + "/en-US/Kestrine.adml");
    // A reference such as $(string.Name) gives "string" as the first group, which picks the
    // element to look for, and "Name" as the second, which is its id.
    const std::regex reference(R"re(\$\((string|presentation)\.([A-Za-z0-9_]+)\))re");
    for (std::sregex_iterator it(admx.begin(), admx.end(), reference), end; it != end; ++it) {
        const std::string tag = (*it)[1] == "string" ? "<string id=\"" : "<presentation id=\"";
        // If the language file could not be read, its text is empty and this check fails for every
        // reference found, so no separate check for the file is needed here.
        EXPECT_NE(adml.find(tag + std::string((*it)[2]) + "\""), std::string::npos) << (*it)[2];
    }
}
#endif

}  // namespace
}  // namespace kestrine
