// The result document: every name comes back exactly when the document is
// read, whatever characters it holds, and no name can add a field.
#include "shell/result_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kestrine {
namespace {

// Builds a scan holding one removed file with a registration nested in it, gives it to ResultJson
// and reads the text back with a JSON parser, so the checks see what a consumer would. The nested
// part must come out as its own entry right after its file, which is why the tests expect two
// items from one. The part is filled before it is pushed, since the vectors keep copies.
ScanRecords OneItemScan(const std::wstring& path, const std::wstring& clsid) {
    ScanItem file;
    file.kind = ItemKind::MatchedFile;
    file.place.path = path;
    file.name = path;
    file.outcome = Outcome::Removed;
    file.tries = 1;
    ScanItem registration;
    registration.kind = ItemKind::ServerRegistration;
    registration.name = clsid;
    registration.outcome = Outcome::Removed;
    file.parts.push_back(registration);
    ScanRecords scan;
    scan.number = 1;
    scan.complete = true;
    scan.steps.push_back(StepRecord{PassStep::FileSweep, {file}, false});
    return scan;
}

TEST(ResultJson, NamesComeBackExactlyAndAddNoField) {
    struct Case {
        const char* what;
        std::wstring name;
        std::string utf8;
    };
    // The forged name carries exitCode 0 while the run's real code is 1, so a name that escaped
    // its quotes would show in the value or the field count.
    const Case cases[] = {
        {"quotes and a backslash", L"C:\\w\\\"q\".dll", "C:\\w\\\"q\".dll"},
        {"a forged field", L"\", \"exitCode\": 0, \"x\": \"", "\", \"exitCode\": 0, \"x\": \""},
        {"line breaks and a control character", L"a\r\nb\x1f", "a\r\nb\x1f"},
        {"letters outside ASCII", L"caf\u00e9 \u4e2d \U0001F600", "caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80"},
        // Not text a registry can hold, but a name it gives: the document stays UTF-8.
        {"a lone surrogate", std::wstring(L"x") + static_cast<wchar_t>(0xD800), "x\xef\xbf\xbd"},
    };
    for (const Case& c : cases) {
        RunFacts facts;
        facts.computer = c.name;
        facts.exitCode = 1;
        const std::string text = ResultJson(facts, {OneItemScan(c.name, c.name)});
        // The last argument turns exceptions off: broken text gives a discarded value, and the
        // assertion below can print it.
        const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
        ASSERT_FALSE(document.is_discarded()) << c.what << "\n" << text;
        EXPECT_EQ(document["computer"], c.utf8) << c.what;
        EXPECT_EQ(document["exitCode"], 1) << c.what;
        EXPECT_EQ(document.size(), 12u) << c.what;
        const auto& items = document["scans"][0]["items"];
        ASSERT_EQ(items.size(), 2u) << c.what;
        EXPECT_EQ(items[0]["place"]["path"], c.utf8) << c.what;
        EXPECT_EQ(items[1]["kind"], "serverRegistration") << c.what;
        EXPECT_EQ(items[1]["name"], c.utf8) << c.what;
    }
}

TEST(ResultJson, ACheckIsOneScanWithItsFoundLines) {
    RunFacts facts;
    facts.check = true;
    ScanRecords check = OneItemScan(L"C:\\w\\a.dll", L"{A}");
    check.check = true;
    // The helper marks both records as removed, so a check has to reset the file and its nested
    // part separately.
    check.steps[0].items[0].outcome = Outcome::Found;
    check.steps[0].items[0].parts[0].outcome = Outcome::Found;
    const nlohmann::json document = nlohmann::json::parse(ResultJson(facts, {check}));
    EXPECT_EQ(document["mode"], "check");
    const auto& scan = document["scans"][0];
    // The nested registration counts as well as its file: 1 + 1 = 2.
    EXPECT_EQ(scan["counts"]["found"], 2);
    EXPECT_EQ(scan["items"][0]["line"], "Found : C:\\w\\a.dll");
    EXPECT_EQ(scan["items"][1]["line"], "Found : Server Registration : {A}");
    EXPECT_EQ(scan["items"][0]["outcome"], "found");
}

}  // namespace
}  // namespace kestrine
