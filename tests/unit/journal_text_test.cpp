// Reading a pass's journal as the next start finds it: what was opened up
// and not done is put back; a line cut short, or of a step this program does
// not know, is never taken for a step.
#include "backup/journal_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrine {
namespace {

const std::wstring kKey = L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\Root\\LEGACY_X";
const std::wstring kOther = L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Y";

TEST(ReadJournal, TellsTheStepsLeftHalfDone) {
    const std::wstring opened = JournalAccessLine(kKey, L"D:P");
    const std::wstring done = JournalDoneLine(kKey);
    struct Case {
        const char* label;
        std::wstring text;
        std::vector<std::wstring> unfinished;  // "place|access list"
        std::vector<std::wstring> unknown;
    };
    const Case cases[] = {
        {"an empty journal", L"", {}, {}},
        {"a step and its done", opened + done, {}, {}},
        {"a line without done", opened, {kKey + L"|D:P"}, {}},
        {"the done line cut short", opened + done.substr(0, done.size() - 1), {kKey + L"|D:P"}, {}},
        {"the step's own line cut short: no step", opened.substr(0, opened.size() - 2), {}, {}},
        {"cut inside its access list: no step", opened.substr(0, opened.size() - 4), {}, {}},
        {"a done ends only its own place", opened + JournalAccessLine(kOther, L"D:(A;;KA;;;SY)") + done,
         {kOther + L"|D:(A;;KA;;;SY)"}, {}},
        {"the same key twice, done once", opened + opened + done, {kKey + L"|D:P"}, {}},
        {"a line for an unknown step", L"Service\tNSS\t3\r\n" + opened, {kKey + L"|D:P"}, {L"Service\tNSS\t3"}},
        {"a done of no step", done, {}, {L"Done\t" + kKey}},
        {"a field too many", L"Access\t" + kKey + L"\tD:P\textra\r\n", {}, {L"Access\t" + kKey + L"\tD:P\textra"}},
        {"an escape the writer never makes", L"Access\tHKEY_LOCAL_MACHINE\\%41\tD:P\r\n", {},
         {L"Access\tHKEY_LOCAL_MACHINE\\%41\tD:P"}},
        {"lines ended by LF alone", L"Access\t" + kKey + L"\tD:P\n", {kKey + L"|D:P"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const JournalReading reading = ReadJournal(c.text);
        std::vector<std::wstring> unfinished;
        for (const JournalStep& step : reading.unfinished) unfinished.push_back(step.keyPlace + L"|" + step.accessListBefore);
        EXPECT_EQ(unfinished, c.unfinished);
        EXPECT_EQ(reading.unknown, c.unknown);
    }
}

TEST(ReadJournal, ANameWithLineBreaksAndTabsCannotWriteAStepOfItsOwn) {
    // A key the hijacker names so that, written raw, it would add a line that
    // opens up another program's key.
    const std::wstring forged = kKey + L"\r\nAccess\t" + kOther + L"\tD:(A;;KA;;;WD)\r\n%25";
    const std::wstring text = JournalAccessLine(forged, L"D:P");
    EXPECT_EQ(text.find(L'\n'), text.size() - 1) << "one line";
    const JournalReading reading = ReadJournal(text);
    ASSERT_EQ(reading.unfinished.size(), 1u);
    EXPECT_EQ(reading.unfinished[0].keyPlace, forged);
    EXPECT_EQ(reading.unfinished[0].accessListBefore, L"D:P");
    EXPECT_TRUE(ReadJournal(text + JournalDoneLine(forged)).unfinished.empty());
}

}  // namespace
}  // namespace kestrine
