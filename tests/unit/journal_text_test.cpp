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
const std::wstring kHosts = L"C:\\windows\\system32\\drivers\\etc\\hosts";
const std::wstring kPassFolder = L"C:\\ProgramData\\Kestrine\\Backups\\2026-12-26 07-00-00";

TEST(ReadJournal, TellsTheStepsLeftHalfDone) {
    const std::wstring opened = JournalLine({JournalKind::AccessList, kKey, L"D:P"});
    // A done line carries the place but not the kind of change, so the place alone pairs it with
    // the step it ends.
    const std::wstring done = JournalDoneLine(kKey);
    const std::wstring service = JournalLine({JournalKind::Service, L"Network Security Service", L"2"});
    const std::wstring hosts = JournalLine({JournalKind::HostsFile, kHosts, kPassFolder});
    const std::wstring temp = JournalLine({JournalKind::TempFolder, L"C:\\users\\me\\Temp\\", L""});
    struct Case {
        const char* label;
        std::wstring text;
        // The kind is printed as its number in JournalKind: 0 for an access list, 1 for the hosts
        // file, 2 for a temp folder and 3 for a service. Changing the order of that enum changes
        // these expectations.
        std::vector<std::wstring> unfinished;  // "kind|place|what to put back"
        std::vector<std::wstring> unknown;
    };
    // A line counts once its LF is there. The done line cut by one character has lost just that,
    // so its step stays open. A step cut by four characters has lost part of "D:P", and taking it
    // would put back a damaged access list. A cut last line appears in neither result. One done
    // ends one step, so the same key opened twice and done once is still listed once.
    const Case cases[] = {
        {"an empty journal", L"", {}, {}},
        {"a step and its done", opened + done, {}, {}},
        {"a line without done", opened, {L"0|" + kKey + L"|D:P"}, {}},
        {"the done line cut short", opened + done.substr(0, done.size() - 1), {L"0|" + kKey + L"|D:P"}, {}},
        {"the step's own line cut short: no step", opened.substr(0, opened.size() - 2), {}, {}},
        {"cut inside its access list: no step", opened.substr(0, opened.size() - 4), {}, {}},
        {"a done ends only its own place", opened + JournalLine({JournalKind::AccessList, kOther, L"D:(A;;KA;;;SY)"}) + done,
         {L"0|" + kOther + L"|D:(A;;KA;;;SY)"}, {}},
        {"the same key twice, done once", opened + opened + done, {L"0|" + kKey + L"|D:P"}, {}},
        {"each kind of change, one left open",
         service + hosts + temp + JournalDoneLine(kHosts) + JournalDoneLine(L"Network Security Service"),
         {L"2|C:\\users\\me\\Temp\\|"}, {}},
        {"a hosts file and a service left open", hosts + service,
         {L"1|" + kHosts + L"|" + kPassFolder, L"3|Network Security Service|2"}, {}},
        {"a line for an unknown step", L"Firewall\tNSS\t3\r\n" + opened, {L"0|" + kKey + L"|D:P"},
         {L"Firewall\tNSS\t3"}},
        {"a kind without its fields", L"Temp\r\n", {}, {L"Temp"}},
        {"a done of no step", done, {}, {L"Done\t" + kKey}},
        {"a field too many", L"Access\t" + kKey + L"\tD:P\textra\r\n", {}, {L"Access\t" + kKey + L"\tD:P\textra"}},
        {"an escape the writer never makes", L"Access\tHKEY_LOCAL_MACHINE\\%41\tD:P\r\n", {},
         {L"Access\tHKEY_LOCAL_MACHINE\\%41\tD:P"}},
        {"lines ended by LF alone", L"Access\t" + kKey + L"\tD:P\n", {L"0|" + kKey + L"|D:P"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const JournalReading reading = ReadJournal(c.text);
        std::vector<std::wstring> unfinished;
        for (const JournalEntry& step : reading.unfinished)
            unfinished.push_back(std::to_wstring(static_cast<int>(step.kind)) + L"|" + step.place + L"|" + step.before);
        EXPECT_EQ(unfinished, c.unfinished);
        // Unknown lines are handed back as they were written, without their line break, and they
        // do not stop the lines after them from being read.
        EXPECT_EQ(reading.unknown, c.unknown);
    }
}

TEST(ReadJournal, ANameWithLineBreaksAndTabsCannotWriteAStepOfItsOwn) {
    // A key the hijacker names so that, written raw, it would add a line that
    // opens up another program's key.
    const std::wstring forged = kKey + L"\r\nAccess\t" + kOther + L"\tD:(A;;KA;;;WD)\r\n%25";
    const std::wstring text = JournalLine({JournalKind::AccessList, forged, L"D:P"});
    // The first LF in the text is its last character, so the breaks inside the name must have been
    // written in another form.
    EXPECT_EQ(text.find(L'\n'), text.size() - 1) << "one line";
    const JournalReading reading = ReadJournal(text);
    ASSERT_EQ(reading.unfinished.size(), 1u);
    EXPECT_EQ(reading.unfinished[0].place, forged);
    EXPECT_EQ(reading.unfinished[0].before, L"D:P");
    // The done line has to escape the name just as the step line does. Otherwise the two would not
    // pair, and a finished step would be put back at the next start.
    EXPECT_TRUE(ReadJournal(text + JournalDoneLine(forged)).unfinished.empty());
}

}  // namespace
}  // namespace kestrine
