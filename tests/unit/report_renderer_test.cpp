// The report's lines and the exit codes, made from hand-built records: a
// name from the machine never starts a line of its own, and the codes come
// from what the records say was found and done.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/report_renderer.h"
#include "core/scan_records.h"

namespace kestrine {
namespace {

// The start of the text RenderCheck returns. The 57 is the listNumber that Scan() below puts in
// the records, so the two must change together. Lines() sees three lines here, the last one empty.
const std::wstring kHeader = L"Kestrine Version 3.0\r\nReference List : 57\r\n\r\n";
const std::wstring kFile = L"C:\\w\\a.dll";

// Every character a text viewer may start a new line at.
bool BreaksLine(wchar_t c) {
    return c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The lines as a viewer shows them: CR LF is one break, any other breaking
// character one more.
std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::wstring line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!BreaksLine(text[i])) {
            line += text[i];
            continue;
        }
        // Steps over the LF of a CR LF, so that the pair ends one line. Two pairs in a row still
        // leave an empty line between them.
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        lines.push_back(line);
        line.clear();
    }
    // Text after the last break counts as a line, but a final break adds no empty one: "a" CR LF
    // "b" gives two lines with or without a CR LF at its end.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Makes text fit for failure messages: whatever isn't printable ASCII becomes '?', so a name with
// a line break can't split the message.
std::string Narrow(const std::wstring& text) {
    std::string out;
    for (const wchar_t c : text) out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    return out;
}

// The base of the other item helpers. What isn't set here keeps ScanItem's defaults, so a test
// that needs a backup state, a part or a place adds it afterwards.
ScanItem Item(ItemKind kind, Outcome outcome, const std::wstring& name = {}) {
    ScanItem item;
    item.kind = kind;
    item.outcome = outcome;
    item.name = name;
    return item;
}

// Sets the path as both name and place, so a test holds whichever of the two the renderer prints.
ScanItem File(Outcome outcome, const std::wstring& path = kFile) {
    ScanItem item = Item(ItemKind::MatchedFile, outcome, path);
    item.place.path = path;
    // Found and Gone are the outcomes without an attempt at removal, so their tries are 0; the
    // others record one.
    item.tries = outcome == Outcome::Found || outcome == Outcome::Gone ? 0 : 1;
    return item;
}

// running is the state the service was found in, not the one after the stop. With Stopped, running
// true means the scan stopped it, and running false means it was stopped already; the verdict and
// the exit code depend on this difference.
ScanItem Service(bool running, Outcome outcome, const std::wstring& name = L"zqxa") {
    ScanItem item = Item(ItemKind::Service, outcome, name);
    item.running = running;
    if (outcome != Outcome::Found) item.rounds = {outcome};
    return item;
}

// data is the text of the page value, which a check prints after " = "; reason is for a value that
// has none, such as "not set".
ScanItem Page(Outcome outcome, const std::wstring& data, const std::wstring& reason = {}) {
    ScanItem item = Item(ItemKind::BrowserPage, outcome, L"HKCU Start Page");
    item.place.root = PlaceRoot::CurrentUser;
    item.place.key = L"Software\\Microsoft\\Internet Explorer\\Main";
    item.place.value = L"Start Page";
    item.data = data;
    item.reason = reason;
    return item;
}

// StepRecord is filled by position, so a new field ahead of these three would shift them.
StepRecord Step(PassStep step, std::vector<ScanItem> items, bool aborted = false) {
    return StepRecord{step, std::move(items), aborted};
}

// A scan that ran to its end with the streams listed, so without steps it counts as nothing found.
// Tests start from this and change only what their case is about.
ScanRecords Scan(int number, std::vector<StepRecord> steps = {}) {
    ScanRecords scan;
    scan.number = number;
    scan.listNumber = 57;
    scan.streams = StreamScan::Listed;
    scan.steps = std::move(steps);
    scan.complete = true;
    return scan;
}

// Sets both flags, since a scan cut short is aborted as well as not complete; the steps it
// recorded stay.
ScanRecords Unfinished(ScanRecords scan) {
    scan.complete = false;
    scan.aborted = true;
    return scan;
}

ScanRecords Check(std::vector<StepRecord> steps) {
    ScanRecords check = Scan(1, std::move(steps));
    check.check = true;
    return check;
}

TEST(ReportRenderer, ControlCharactersInANameAreShownAndLeaveItOneLine) {
    struct Case {
        std::wstring name;
        std::wstring escaped;
    };
    // CR, LF and tab get their short escapes, the rest \x with at least two hex digits: 0x1f gives
    // \x1f and 0x2028 gives \x2028. Some literals are split because the b after \x1f would be read
    // as one more hex digit. The name with a NUL passes its length, 3, since the string would
    // otherwise end at the NUL.
    const Case cases[] = {
        {L"a\rb", L"a\\rb"},
        {L"a\nb", L"a\\nb"},
        {L"a\tb", L"a\\tb"},
        {std::wstring(L"a\0b", 3), L"a\\x00b"},
        {L"a\x1f" L"b", L"a\\x1fb"},
        {L"a\x7f" L"b", L"a\\x7fb"},
        {L"a\x85" L"b", L"a\\x85b"},
        {L"a\u2028b", L"a\\x2028b"},
        {L"a\u2029b", L"a\\x2029b"},
        {L"\r\n\r\n", L"\\r\\n\\r\\n"},
        // What is printable stays as it is, beyond ASCII too.
        {L"C:\\w\\\u00e9 b.dll", L"C:\\w\\\u00e9 b.dll"},
    };
    for (const Case& c : cases) {
        const std::string what = Narrow(c.escaped);
        EXPECT_EQ(EscapeName(c.name), c.escaped) << what;
        const std::wstring text = RenderStep(Step(PassStep::FileSweep, {File(Outcome::Removed, c.name)}),
                                             StreamScan::Listed);
        EXPECT_EQ(Lines(text), std::vector<std::wstring>{L"Removed! : " + c.escaped}) << what;
        // Has to stop the test here: with fewer than two characters size() - 2 wraps round and
        // substr throws.
        ASSERT_GE(text.size(), 2u) << what;
        EXPECT_EQ(text.substr(text.size() - 2), L"\r\n") << what;
        // Nor may a NUL or another control character reach the file, where a viewer may stop or break at it.
        for (std::size_t i = 0; i + 2 < text.size(); ++i)
            EXPECT_FALSE(text[i] < 0x20 || text[i] == 0x7F || BreaksLine(text[i])) << what << " at " << i;
    }
}

// What the backups found in place of the program's own folders comes first
// in the step, one line each; each item's "Backup failed" line stays.
TEST(ReportRenderer, FolderNotesComeBeforeTheStepsOwnLines) {
    // Removed although its backup failed, so this one file gives two lines, both after the notes.
    ScanItem file = File(Outcome::Removed, L"C:\\windows\\x.dll");
    file.backup = BackupState::Failed;
    StepRecord step = Step(PassStep::FileSweep, {file});
    // The flag decides whether a line says "not Kestrine's own". The first note has a second path
    // and error 0 and becomes "Moved Aside"; the other two have no second path and show their
    // errors, 1920 and 5. The line break in the third path must come out escaped, as in an item's
    // name.
    step.folderNotes = {
        OwnFolderNote{L"C:\\ProgramData\\Kestrine", L"C:\\ProgramData\\Kestrine.untrusted-2026-12-26 07-10-00", true, 0},
        OwnFolderNote{L"C:\\ProgramData\\Kestrine\\Backups", L"", true, 1920},
        OwnFolderNote{L"C:\\ProgramData\r\nKestrine", L"", false, 5},
    };
    EXPECT_EQ(Lines(RenderStep(step, StreamScan::Listed)),
              (std::vector<std::wstring>{
                  L"Moved Aside (not Kestrine's own) : C:\\ProgramData\\Kestrine to "
                  L"C:\\ProgramData\\Kestrine.untrusted-2026-12-26 07-10-00",
                  L"Backups Not Saved (not Kestrine's own, error 1920) : C:\\ProgramData\\Kestrine\\Backups",
                  L"Backups Not Saved (error 5) : C:\\ProgramData\\r\\nKestrine",
                  L"Removed! : C:\\windows\\x.dll",
                  L"Backup failed : C:\\windows\\x.dll",
              }));
}

TEST(ReportRenderer, AForgedNameCannotEndThePassOrStartAScan) {
    // Written unescaped, this name would put the line that ends a pass and the separator of a scan
    // 2 on lines of their own.
    const std::wstring forged = L"{X}\r\nPages Reset... Done!\r\n\r\n-- Scan 2 ---------------------------\r\n";
    // Builds a file whose class registration is recorded as a part of it. The forged text is in
    // both the name and the key, so it is tested whichever of them gets printed.
    const auto fileWithClass = [&](Outcome classOutcome, Outcome fileOutcome = Outcome::Removed) {
        ScanItem file = File(fileOutcome);
        ScanItem server = Item(ItemKind::ServerRegistration, classOutcome, forged);
        server.place.root = PlaceRoot::LocalMachine;
        server.place.key = L"SOFTWARE\\Classes\\CLSID\\" + forged;
        file.parts = {server};
        return file;
    };
    ScanItem unsavedClass = fileWithClass(Outcome::Removed);
    // One key that was not saved adds a line to those of the file and its class, hence 3 in the
    // table.
    unsavedClass.parts[0].unsaved = {L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\CLSID\\" + forged};
    ScanItem stream = Item(ItemKind::Stream, Outcome::Removed);
    stream.place.path = L"C:\\WINDOWS";
    stream.place.stream = forged;
    ScanItem deviceKey = Item(ItemKind::DeviceKey, Outcome::Left);
    // Like the stream above and the temp folder below, this item has no name, so the forged text
    // can reach the report only through its place.
    deviceKey.place.key = L"SYSTEM\\CurrentControlSet\\Enum\\Root\\" + forged;
    ScanItem temp = Item(ItemKind::TempFolder, Outcome::Failed);
    temp.place.path = forged;

    const auto step = [](PassStep s, ScanItem item) {
        return RenderStep(Step(s, {std::move(item)}), StreamScan::Listed);
    };
    struct Case {
        const char* what;
        std::wstring text;
        std::size_t lines;
    };
    // The counts show that forged breaks add no lines. In the check rows the header takes three,
    // its empty line included: 3 + the file + its class is 5, and 3 + "Nothing found" + the page
    // is 5 too.
    const Case cases[] = {
        {"class removed", step(PassStep::FileSweep, fileWithClass(Outcome::Removed)), 2},
        {"class left", step(PassStep::FileSweep, fileWithClass(Outcome::Left)), 2},
        {"class key not saved", step(PassStep::FileSweep, unsavedClass), 3},
        {"class in a check",
         RenderCheck(Check({Step(PassStep::FileSweep, {fileWithClass(Outcome::Found, Outcome::Found)})})), 5},
        {"stream", step(PassStep::Streams, stream), 5},
        {"device key", step(PassStep::DeviceKeys, deviceKey), 1},
        {"service", step(PassStep::Services, Service(true, Outcome::Stopped, forged)), 1},
        {"temp folder", step(PassStep::TempFolder, temp), 1},
        {"fixed key", step(PassStep::FixedKey3, Item(ItemKind::FixedKey, Outcome::Removed, forged)), 1},
        {"page left", step(PassStep::BrowserPages, Item(ItemKind::BrowserPage, Outcome::Left, forged)), 1},
        // "Nothing found", then the page's line.
        {"page data in a check", RenderCheck(Check({Step(PassStep::BrowserPages, {Page(Outcome::Found, forged)})})), 5},
    };
    for (const Case& c : cases) {
        const std::vector<std::wstring> lines = Lines(c.text);
        EXPECT_EQ(lines.size(), c.lines) << c.what << ": " << Narrow(c.text);
        for (const std::wstring& line : lines) {
            // rfind from position 0 matches only at the start of a line, because the escaped text
            // may well stand further along in it. The end line is compared whole for the same
            // reason.
            EXPECT_NE(line.rfind(L"-- Scan", 0), 0u) << c.what << ": " << Narrow(line);
            EXPECT_NE(line, L"Pages Reset... Done!") << c.what;
        }
    }
}

// The verdict that ends a completed scan counts its records: a fake service
// stopped stays registered, so it is left; one found stopped is no finding.
TEST(Verdict, LastLineOfACompletedScanFromItsRecords) {
    ScanItem unsaved = File(Outcome::Removed);
    unsaved.backup = BackupState::Failed;
    ScanItem pageUnsaved = Page(Outcome::Reset, L"http://x/");
    pageUnsaved.backup = BackupState::Failed;
    ScanRecords notListed = Scan(1);
    notListed.streams = StreamScan::NotListed;
    struct Case {
        const char* what;
        ScanRecords scan;
        const wchar_t* verdict;
    };
    // One record can count twice: a file that stays is 1 left and 1 error, and a file removed
    // without its backup is 1 removed and 1 error. A stopped fake service is 1 left and no error.
    // A file already gone and a page reset count nowhere, but a page whose backup failed is an
    // error.
    const Case cases[] = {
        {"nothing", Scan(1), L"Result : Nothing found"},
        {"pages reset and the temp folder cleaned",
         Scan(1, {Step(PassStep::TempFolder, {Item(ItemKind::TempFolder, Outcome::Attempted)}),
                  Step(PassStep::BrowserPages, {Page(Outcome::Reset, L"http://x/")})}),
         L"Result : Nothing found"},
        {"a file removed, one gone before", Scan(1, {Step(PassStep::FileSweep, {File(Outcome::Removed), File(Outcome::Gone)})}),
         L"Result : 1 removed, 0 left, 0 errors"},
        {"a file that stays", Scan(1, {Step(PassStep::FileSweep, {File(Outcome::Left)})}),
         L"Result : 0 removed, 1 left, 1 errors"},
        {"a file removed without its backup", Scan(1, {Step(PassStep::FileSweep, {unsaved})}),
         L"Result : 1 removed, 0 left, 1 errors"},
        {"a running fake service stopped",
         Scan(1, {Step(PassStep::Services, {Service(true, Outcome::Stopped)})}), L"Result : 0 removed, 1 left, 0 errors"},
        {"a fake service found stopped", Scan(2, {Step(PassStep::Services, {Service(false, Outcome::Stopped)})}),
         L"Result : Nothing found"},
        {"a page value whose backup failed", Scan(1, {Step(PassStep::BrowserPages, {pageUnsaved})}),
         L"Result : 0 removed, 0 left, 1 errors"},
        {"the Windows folder not listed for streams", notListed, L"Result : 0 removed, 0 left, 1 errors"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VerdictLine(CountScan(c.scan)), c.verdict) << c.what;
        // The last line, after the pass's end, with no line break of its own.
        const std::wstring text = RenderScan(c.scan);
        const std::wstring end = std::wstring(L"Pages Reset... Done!\r\n") + c.verdict;
        // The min keeps the start position in range when the text is shorter than the expected
        // end; the whole text is then compared and the check fails instead of throwing.
        EXPECT_EQ(text.substr(text.size() - std::min(text.size(), end.size())), end) << c.what;
    }
    // A scan that did not run to its end has no verdict.
    EXPECT_EQ(RenderScan(Unfinished(Scan(1))).find(L"Result : "), std::wstring::npos);
}

TEST(ExitCode, UnattendedRunFromItsTwoScans) {
    const auto sweep = [](ScanItem item) { return Step(PassStep::FileSweep, {std::move(item)}); };
    // Scan 1 with this one item in its step, and a scan 2 that found nothing.
    const auto thenClean = [](PassStep step, ScanItem item) {
        // Scan 2 holds no findings, so a code other than 0 comes from the one item in scan 1.
        return std::vector<ScanRecords>{Scan(1, {Step(step, {std::move(item)})}), Scan(2)};
    };
    ScanItem unsaved = File(Outcome::Removed);
    unsaved.backup = BackupState::Failed;
    ScanRecords notListed = Scan(1);
    notListed.streams = StreamScan::NotListed;
    const ScanRecords removed = Scan(1, {sweep(File(Outcome::Removed))});
    struct Case {
        const char* what;
        std::vector<ScanRecords> scans;
        int code;
    };
    // Whatever scan 2 finds gives 2, even if it removes it, because scan 1 should have left
    // nothing to find. A failed backup, a refused temp folder or unlisted streams in scan 1 give 2
    // although scan 2 is clean. The scans are told apart by number, not by position, so {Scan(2),
    // removed} gives 1 just as {removed, Scan(2)} does.
    const Case cases[] = {
        {"nothing found in either scan", {Scan(1), Scan(2)}, 0},
        {"scan 1 removed a file, scan 2 found nothing", {removed, Scan(2)}, 1},
        {"scan 2 still finds the file and cannot remove it", {removed, Scan(2, {sweep(File(Outcome::Left))})}, 2},
        {"scan 2 finds the file again, even though it removes it",
         {removed, Scan(2, {sweep(File(Outcome::Removed))})}, 2},
        {"a file already gone when acted on", thenClean(PassStep::FileSweep, File(Outcome::Gone)), 0},
        {"a backup failed in scan 1", thenClean(PassStep::FileSweep, unsaved), 2},
        {"scan 1 aborted", {Unfinished(Scan(1)), Scan(2)}, 2},
        {"scan 2 aborted", {removed, Unfinished(Scan(2))}, 2},
        {"only one scan", {removed}, 2},
        {"a running service stopped in scan 1", thenClean(PassStep::Services, Service(true, Outcome::Stopped)), 1},
        {"a service found already stopped", thenClean(PassStep::Services, Service(false, Outcome::Stopped)), 0},
        // Every scan resets the pages, whatever they held.
        {"pages reset in both scans",
         {Scan(1, {Step(PassStep::BrowserPages, {Page(Outcome::Reset, L"http://x/")})}),
          Scan(2, {Step(PassStep::BrowserPages, {Page(Outcome::Reset, L"http://reset/")})})},
         0},
        {"the temp folder cleaned", thenClean(PassStep::TempFolder, Item(ItemKind::TempFolder, Outcome::Attempted)), 0},
        {"the temp folder is not one", thenClean(PassStep::TempFolder, Item(ItemKind::TempFolder, Outcome::Failed)), 2},
        {"the Windows folder could not be listed for streams", {notListed, Scan(2)}, 2},
        // The nested second pass records its scan before the first one's.
        {"scan 2 given first", {Scan(2), removed}, 1},
        {"scan 2 given first and finding the file", {Scan(2, {sweep(File(Outcome::Left))}), Scan(1)}, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(UnattendedExitCode(c.scans), c.code) << c.what;
}

TEST(CheckReport, FoundLinesInPassOrderAndTheExitCode) {
    // The Wow32 view is what adds " (32-bit)" to the line; the name itself doesn't contain it.
    ScanItem hsa = Item(ItemKind::FixedKey, Outcome::Found, L"Uninstall Key (HSA)");
    hsa.number = 3;
    hsa.place.root = PlaceRoot::LocalMachine;
    hsa.place.view = PlaceView::Wow32;
    hsa.place.key = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\HSA";
    const ScanItem deviceKey = Item(ItemKind::DeviceKey, Outcome::Found);
    // Three items without names become a single line with their count, "3 Random Key Entries".
    const StepRecord deviceKeys = Step(PassStep::DeviceKeys, {deviceKey, deviceKey, deviceKey});
    const StepRecord nothing = Step(PassStep::Streams, {});

    struct Case {
        const char* what;
        std::vector<StepRecord> steps;
        bool complete;
        StreamScan streams;
        std::wstring body;  // after the header
        int code;
    };
    // 0 is nothing found, 1 is something found, and 2 is a check that was aborted or couldn't look
    // at the streams, even if it found something. An aborted check says "Check Aborted" and never
    // "Nothing found". Page values come last and don't count as findings, so one can follow
    // "Nothing found".
    const Case cases[] = {
        {"nothing", {nothing}, true, StreamScan::Listed, L"Nothing found\r\n", 0},
        {"one of each",
         {deviceKeys, Step(PassStep::Services, {Service(true, Outcome::Found)}),
          Step(PassStep::FileSweep, {File(Outcome::Found)}), Step(PassStep::FixedKey3, {hsa}),
          Step(PassStep::BrowserPages, {Page(Outcome::Found, L"http://x/")})},
         true, StreamScan::Listed,
         L"Found : 3 Random Key Entries\r\nFound : Service zqxa\r\nFound : C:\\w\\a.dll\r\n"
         L"Found : Uninstall Key (HSA) (32-bit)\r\nWould reset : HKCU Start Page = http://x/\r\n",
         1},
        // Every PC has a start page: what the scan would write over is said, and is no finding.
        {"a page value only", {Step(PassStep::BrowserPages, {Page(Outcome::Found, L"http://x/")})}, true,
         StreamScan::Listed, L"Nothing found\r\nWould reset : HKCU Start Page = http://x/\r\n", 0},
        {"a page value that is not set", {Step(PassStep::BrowserPages, {Page(Outcome::Found, L"", L"not set")})},
         true, StreamScan::Listed, L"Nothing found\r\n", 0},
        {"a fake service that is not running", {Step(PassStep::Services, {Service(false, Outcome::Found)})}, true,
         StreamScan::Listed, L"Nothing found\r\n", 0},
        // Which temp folder would be refused is the scan's to say; a check only reads.
        {"a temp folder that is not one", {Step(PassStep::TempFolder, {Item(ItemKind::TempFolder, Outcome::Failed)})},
         true, StreamScan::Listed, L"Nothing found\r\n", 0},
        {"aborted before finding", {Step(PassStep::FileSweep, {}, true)}, false, StreamScan::Listed, L"Check Aborted\r\n", 2},
        {"aborted after finding", {deviceKeys, Step(PassStep::FileSweep, {}, true)}, false, StreamScan::Listed,
         L"Found : 3 Random Key Entries\r\nCheck Aborted\r\n", 2},
        {"streams not looked at", {nothing}, true, StreamScan::NotListed,
         L"ADS not scanned (Windows folder not listed)\r\nNothing found\r\n", 2},
    };
    for (const Case& c : cases) {
        ScanRecords check = Check(c.steps);
        // Check() returns a complete check, so the row's values replace its flags; aborted is the
        // opposite of complete, as in Unfinished().
        check.complete = c.complete;
        check.aborted = !c.complete;
        check.streams = c.streams;
        // Compares the whole text, so the order of the lines and the final CR LF matter too.
        EXPECT_EQ(RenderCheck(check), kHeader + c.body) << c.what;
        EXPECT_EQ(CheckExitCode(check), c.code) << c.what;
    }
}

}  // namespace
}  // namespace kestrine
