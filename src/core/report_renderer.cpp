/*
 * Writes the records of a scan or a check as report text with CR LF line ends. RenderScan passes a
 * check on to RenderCheck; otherwise it writes the header, each step through RenderStep and, after
 * a complete scan, the closing lines. RenderStep picks a writer by step, and the writers append to
 * one string. ItemLine renders a single item through the same writers and picks its line out
 * again, so the order and wording of lines matter to it too. Names found on the system go through
 * EscapeName, which keeps each on one line.
 */
#include "core/report_renderer.h"

#include <vector>

namespace kestrine {
namespace {

constexpr const wchar_t* kCrLf = L"\r\n";
// The banner and the separator carry their own CR LF, which IsFrameLine has to allow for.
constexpr const wchar_t* kBanner = L"********************************\r\n";
constexpr const wchar_t* kSeparator = L"-----------------------------\r\n";

// Only the name is escaped. The fixed part goes in as it is, so text found on the system belongs
// in the second argument.
std::wstring Line(std::wstring_view fixed, std::wstring_view name = {}) {
    return std::wstring(fixed) + EscapeName(name) + kCrLf;
}

const wchar_t* Suffix(const ItemPlace& place) { return place.view == PlaceView::Wow32 ? L" (32-bit)" : L""; }

// "Backup failed : " for the item, the further places saved nothing, and
// what goes with it, in that order.
void BackupLines(const ScanItem& item, std::wstring& out) {
    // The unsaved places are texts already, while the item's own place has to be put into words
    // first. Parts go through the same function, so their own unsaved places and parts are told as
    // well.
    if (item.backup == BackupState::Failed) out += Line(L"Backup failed : ", PlaceText(item.place));
    for (const std::wstring& place : item.unsaved) out += Line(L"Backup failed : ", place);
    for (const ScanItem& part : item.parts) BackupLines(part, out);
}

// An item that is still only found, or was gone already, has no result to tell. ProtectedKept
// passes this test, so a writer that treats it differently has to look for it first.
bool Acted(const ScanItem& item) { return item.outcome != Outcome::Found && item.outcome != Outcome::Gone; }

int CountOutcome(const std::vector<ScanItem>& items, ItemKind kind, Outcome outcome) {
    int n = 0;
    for (const ScanItem& item : items) n += item.kind == kind && item.outcome == outcome;
    return n;
}

void StreamLines(const StepRecord& step, StreamScan streams, std::wstring& out) {
    if (streams == StreamScan::NotSupported) {
        out += L"\r\nADS not scanned System(FAT)\r\n";
        return;
    }
    // An empty list does not by itself mean that there are no streams. That is said only when the
    // folder was really listed.
    if (step.items.empty()) {
        out += streams == StreamScan::Listed ? L"No ADS found on system\r\n"
                                             : L"\r\nADS not scanned (Windows folder not listed)\r\n";
        return;
    }
    out += L"\r\nRemoved Data Streams:\r\n";
    for (const ScanItem& item : step.items) {
        const std::wstring name = item.place.path + L":" + item.place.stream;
        // Removed only when the file shows the stream gone.
        out += item.outcome == Outcome::Removed ? Line(L"", name) : Line(L"Error Removing! : ", name);
        BackupLines(item, out);
    }
    out += L"\r\n\r\n";
}

void DeviceKeyLines(const StepRecord& step, std::wstring& out) {
    for (const ScanItem& item : step.items) {
        if (!Acted(item)) continue;
        // Each key that stayed gets a line of its own, while removed keys show only in the count
        // at the end.
        if (item.outcome != Outcome::Removed) out += Line(L"Failed to Delete Random Key ", item.place.key);
        BackupLines(item, out);
    }
    const int removed = CountOutcome(step.items, ItemKind::DeviceKey, Outcome::Removed);
    if (removed != 0) out += L"Removed " + std::to_wstring(removed) + L" Random Key Entries\r\n";
}

void ServiceLines(const StepRecord& step, std::wstring& out) {
    // Round after round, each service in its turn.
    std::size_t rounds = 0;
    // Services can have different numbers of rounds, so the longest list sets how often the loop
    // below runs.
    for (const ScanItem& item : step.items)
        if (item.kind == ItemKind::Service && item.rounds.size() > rounds) rounds = item.rounds.size();
    for (std::size_t round = 0; round < rounds; ++round)
        for (const ScanItem& item : step.items) {
            // With A left and then stopped, and B stopped at once, the lines are A failed, B
            // successful, A successful. B has no second round and is skipped there.
            if (item.kind != ItemKind::Service || round >= item.rounds.size()) continue;
            if (item.rounds[round] == Outcome::Stopped) out += L"Stop " + EscapeName(item.name) + L" : Successful!\r\n";
            if (item.rounds[round] == Outcome::Left) out += L"Stop " + EscapeName(item.name) + L" : Failed!\r\n";
        }
    for (const ScanItem& item : step.items) {
        if (item.kind != ItemKind::ServiceKey || !Acted(item)) continue;
        // The line names the key by its number, not by its place.
        if (item.outcome != Outcome::Removed)
            out += L"Failed to Delete Service Key " + std::to_wstring(item.number) + kCrLf;
        BackupLines(item, out);
    }
    const int deleted = CountOutcome(step.items, ItemKind::ServiceKey, Outcome::Removed);
    if (deleted != 0) out += L"Deleted " + std::to_wstring(deleted) + L" Service Keys Successfully!\r\n";
}

void MatchedFileLines(const ScanItem& item, std::wstring& out) {
    const std::wstring& path = item.place.path;
    // Has to come before the Acted test, which would let a protected file through to the lines
    // about tries.
    if (item.outcome == Outcome::ProtectedKept) {
        out += Line(L"Protected system file kept : ", path);
        return;
    }
    if (!Acted(item)) return;
    // One line for each try; only the last can say removed. The classes
    // that named the file follow the first.
    for (int attempt = 1; attempt <= item.tries; ++attempt) {
        // Three tries that end in Removed give two "Error Removing! : " lines and then one
        // "Removed! : " line. With no tries there is no such line at all.
        const bool removed = attempt == item.tries && item.outcome == Outcome::Removed;
        out += Line(removed ? L"Removed! : " : L"Error Removing! : ", path);
        if (attempt != 1) continue;
        for (const ScanItem& part : item.parts) {
            // Start-up values get no result line here; only their failed backups are told, through
            // BackupLines at the end.
            if (part.kind != ItemKind::ServerRegistration) continue;
            out += Line(part.outcome == Outcome::Removed ? L"Removed Server Registration : "
                                                         : L"Error Removing Server Registration : ",
                        part.name);
        }
    }
    // For this outcome each try above was written as an error, and this line tells what will
    // become of the file.
    if (item.outcome == Outcome::RemovedAtRestart) out += Line(L"Will be removed at restart : ", path);
    BackupLines(item, out);
}

void FakeFileLines(const ScanItem& item, std::wstring& out) {
    if (!Acted(item)) return;
    // The item's number tells the two fake files apart: 1 is explorer.exe, anything else is
    // system32.dll.
    const bool explorer = item.number == 1;
    out += kBanner;
    if (item.outcome == Outcome::Removed)
        out += explorer ? L"Removed sys\\explorer.exe (fake)\r\n" : L"Removed Sys\\system32.dll (fake)\r\n";
    else  // the second has no blank before "(fake)": forum helpers know it so
        out += explorer ? L"Error Removing sys\\explorer.exe (fake)\r\n" : L"Error Removing Sys\\system32.dll(fake)\r\n";
    if (item.outcome == Outcome::RemovedAtRestart) out += Line(L"Will be removed at restart : ", item.place.path);
    BackupLines(item, out);
    out += kBanner;
}

void HostsAndDecoyLines(const StepRecord& step, std::wstring& out) {
    bool hosts = false;
    bool allGone = true;
    for (const ScanItem& item : step.items) {
        if (item.kind != ItemKind::Hosts) continue;
        hosts = true;
        // One hosts file that stayed turns the single line for all of them into the error line. A
        // file that was already gone does not.
        allGone = allGone && (item.outcome == Outcome::Removed || item.outcome == Outcome::Gone);
    }
    if (hosts) {
        out += kSeparator;
        out += allGone ? L"Removed! infected hosts file.\r\n" : L"Error Removing! infected hosts file.\r\n";
        // A second pass, so that the failed backups follow the common line instead of standing
        // before it.
        for (const ScanItem& item : step.items)
            if (item.kind == ItemKind::Hosts) BackupLines(item, out);
    }
    for (const ScanItem& item : step.items) {
        if (item.kind != ItemKind::DecoyPage || !Acted(item)) continue;
        out += kSeparator;
        out += item.outcome == Outcome::Removed ? L"Removed! secure.html\r\n" : L"Error Removing! secure.html\r\n";
        BackupLines(item, out);
        out += kSeparator;
    }
}

void TempFolderLines(const StepRecord& step, std::wstring& out) {
    for (const ScanItem& item : step.items) {
        // Says only that cleaning was attempted, with no word on what was left. An outcome other
        // than these two writes nothing.
        if (item.outcome == Outcome::Attempted) out += L"Attempted Clean Of Temp folder.\r\n";
        if (item.outcome == Outcome::Failed)
            out += L"Temp folder not cleaned: " + EscapeName(item.place.path) + L" is not a temporary folder\r\n";
    }
}

void FixedKeyLines(const StepRecord& step, std::wstring& out) {
    for (const ScanItem& item : step.items) {
        if (!Acted(item)) continue;
        // Any outcome but Removed reads as an error here, once Acted has dropped the untouched
        // items.
        out += (item.outcome == Outcome::Removed ? L"Removed " : L"Error Removing ") + EscapeName(item.name) +
               Suffix(item.place) + kCrLf;
        BackupLines(item, out);
    }
}

void BrowserPageLines(const StepRecord& step, std::wstring& out) {
    // Every failed backup first, then every value a fresh read does not find reset.
    for (const ScanItem& item : step.items) BackupLines(item, out);
    // A page that was reset leaves no line; only a value with the outcome Left is told.
    for (const ScanItem& item : step.items)
        if (item.outcome == Outcome::Left)
            out += L"Error Resetting " + EscapeName(item.name) + Suffix(item.place) + kCrLf;
}

// A check's line for an item found, and for what goes with it.
void FoundLines(const ScanItem& item, std::wstring& out) {
    // Parts come back through this function, so each is tested by itself, but the parts of a
    // refused item are never reached.
    if (!IsTrace(item)) return;
    const std::wstring suffix = Suffix(item.place);
    switch (item.kind) {
        case ItemKind::Stream:
            out += Line(L"Found : ", item.place.path + L":" + item.place.stream);
            break;
        case ItemKind::Service:
            out += Line(L"Found : Service ", item.name);
            break;
        case ItemKind::MatchedFile:
            // The outcome matters in a check too: a protected file is listed, with the note that
            // it is kept.
            if (item.outcome == Outcome::ProtectedKept)
                out += L"Found : " + EscapeName(item.place.path) + L" (protected system file, kept)\r\n";
            else
                out += Line(L"Found : ", item.place.path);
            break;
        case ItemKind::ServerRegistration:
            out += Line(L"Found : Server Registration : ", item.name);
            break;
        case ItemKind::StartupValue:
            out += Line(L"Found : Startup Value ", PlaceText(item.place));
            break;
        case ItemKind::FakeFile:
            out += item.number == 1 ? L"Found : sys\\explorer.exe (fake)\r\n" : L"Found : Sys\\system32.dll (fake)\r\n";
            break;
        case ItemKind::Hosts:
            out += Line(L"Found : infected hosts file ", item.place.path);
            break;
        case ItemKind::DecoyPage:
            out += L"Found : secure.html\r\n";
            break;
        case ItemKind::FixedKey:
        case ItemKind::UninstallKey:
            out += L"Found : " + EscapeName(item.name) + suffix + kCrLf;
            break;
        default:  // device and service keys are counted, below
            break;
    }
    for (const ScanItem& part : item.parts) FoundLines(part, out);
}

std::wstring Hex(unsigned value, int digits) {
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text(static_cast<std::size_t>(digits), L'0');
    // Fills from the right, four bits at a time: 0x85 with two digits writes 5, then 8. Digits
    // beyond the given number are cut off, so the caller passes enough of them.
    for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    return text;
}

}  // namespace

// Keeps a name on one line of the report. Control characters and the Unicode line breaks become
// visible text: a tab gives the two characters \t, and 0x2028 gives \x2028. Backslashes stay as
// they are, so paths read as usual.
std::wstring EscapeName(std::wstring_view name) {
    std::wstring out;
    out.reserve(name.size());
    for (const wchar_t c : name) {
        const auto code = static_cast<unsigned>(c);
        if (c == L'\r') out += L"\\r";
        else if (c == L'\n') out += L"\\n";
        else if (c == L'\t') out += L"\\t";
        else if (code < 0x20 || code == 0x7F || code == 0x85) out += L"\\x" + Hex(code, 2);
        else if (code == 0x2028 || code == 0x2029) out += L"\\x" + Hex(code, 4);
        else out += c;
    }
    return out;
}

// Gives the plain text without escaping; the callers here pass it through EscapeName or Line.
// Without a root it is a file, with its stream after a colon if it has one.
std::wstring PlaceText(const ItemPlace& place) {
    if (place.root == PlaceRoot::None)
        return place.stream.empty() ? place.path : place.path + L":" + place.stream;
    std::wstring text = (place.root == PlaceRoot::LocalMachine ? L"HKEY_LOCAL_MACHINE\\" : L"HKEY_CURRENT_USER\\") +
                        place.key;
    // A key's default value has an empty name and so reads like the key itself.
    if (!place.value.empty()) text += L"\\" + place.value;
    return text;
}

std::wstring RenderHeader(std::int32_t listNumber) {
    return L"Kestrine Version 3.0\r\nReference List : " + std::to_wstring(listNumber) + L"\r\n\r\n";
}

std::wstring RenderStep(const StepRecord& step, StreamScan streams) {
    std::wstring out;
    switch (step.step) {
        case PassStep::Streams:
            StreamLines(step, streams, out);
            break;
        case PassStep::DeviceKeys:
            DeviceKeyLines(step, out);
            break;
        case PassStep::Services:
            ServiceLines(step, out);
            break;
        case PassStep::FileSweep:
            for (const ScanItem& item : step.items) MatchedFileLines(item, out);
            break;
        case PassStep::FakeExplorer:
        case PassStep::FakeSystem32:
            for (const ScanItem& item : step.items) FakeFileLines(item, out);
            break;
        case PassStep::HostsAndDecoyPage:
            HostsAndDecoyLines(step, out);
            break;
        case PassStep::TempFolder:
            TempFolderLines(step, out);
            break;
        case PassStep::BrowserPages:
            BrowserPageLines(step, out);
            break;
        // Both fixed key steps and the uninstall keys come here, as their lines have the same
        // form.
        default:
            FixedKeyLines(step, out);
            break;
    }
    // Comes after the items, so what was done before the stop is still told.
    if (step.aborted) out += L"Scan Aborted\r\n";
    return out;
}

std::wstring RenderPassEnd(const std::wstring& backupFolder) {
    std::wstring out;
    if (!backupFolder.empty()) out += Line(L"Backups saved in ", backupFolder);
    // The last line has no CR LF after it, unlike the lines before.
    return out + L"Pages Reset... Done!";
}

std::wstring RenderScan(const ScanRecords& scan) {
    if (scan.check) return RenderCheck(scan);
    std::wstring out = RenderHeader(scan.listNumber);
    for (const StepRecord& step : scan.steps) out += RenderStep(step, scan.streams);
    // A scan that was cut short ends with its last step's lines and gets neither the backup folder
    // nor the closing line.
    if (scan.complete) out += RenderPassEnd(scan.backupFolder);
    return out;
}

std::wstring CheckSeparatorLine() { return L"-- Check ---------------------------\r\n"; }

std::wstring RenderCheck(const ScanRecords& check) {
    std::wstring out = RenderHeader(check.listNumber);
    // What the check could not look at is said; streams found are listed below.
    if (check.streams == StreamScan::NotSupported) out += L"ADS not scanned System(FAT)\r\n";
    if (check.streams == StreamScan::NotListed) out += L"ADS not scanned (Windows folder not listed)\r\n";
    // Kept apart because the pages to reset come after all findings, whatever step they were met
    // in.
    std::wstring found, resets;
    int deviceKeys = 0;
    int serviceKeys = 0;
    for (const StepRecord& step : check.steps) {
        for (const ScanItem& item : step.items) {
            if (item.outcome == Outcome::Gone) continue;
            if (item.kind == ItemKind::DeviceKey) ++deviceKeys;
            if (item.kind == ItemKind::ServiceKey) ++serviceKeys;
            // Counted lines stand where their step's lines would.
            if (item.kind == ItemKind::DeviceKey || item.kind == ItemKind::ServiceKey) continue;
            // What the scan would write over, which is no finding of its own.
            if (item.kind == ItemKind::BrowserPage && item.reason.empty())
                resets += L"Would reset : " + EscapeName(item.name) + Suffix(item.place) + L" = " +
                          EscapeName(item.data) + kCrLf;
            FoundLines(item, found);
        }
        // Written once the step's items are through, when the count is full. For services it
        // therefore follows the lines that name them.
        if (step.step == PassStep::DeviceKeys && deviceKeys != 0)
            found += L"Found : " + std::to_wstring(deviceKeys) + L" Random Key Entries\r\n";
        if (step.step == PassStep::Services && serviceKeys != 0)
            found += L"Found : " + std::to_wstring(serviceKeys) + L" Service Keys\r\n";
        if (step.aborted) found += L"Check Aborted\r\n";
    }
    // Looks at the findings alone, so pages to reset can follow "Nothing found". An aborted check
    // has its own line in there and never says it.
    out += found.empty() ? L"Nothing found\r\n" : found;
    return out + resets;
}

namespace {

// The lines of a text, without their line breaks.
std::vector<std::wstring> LinesOf(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find(kCrLf, at);
        lines.push_back(text.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at));
        if (end == std::wstring::npos) break;
        // Steps over the two characters of CR LF. A text that ends in a line break gives no empty
        // last line: "a\r\nb\r\n" gives "a" and "b".
        at = end + 2;
    }
    return lines;
}

// Searching backwards from position 0 can match only at the very start, so the rest of a long text
// is not searched.
bool StartsWith(const std::wstring& text, std::wstring_view start) { return text.rfind(start, 0) == 0; }

// A line that frames or follows an item's own line.
bool IsFrameLine(const std::wstring& line) {
    // The lines come without their breaks, while the banner and the separator include theirs, so a
    // break is added before comparing.
    return line.empty() || line + kCrLf == kBanner || line + kCrLf == kSeparator || line == L"Removed Data Streams:" ||
           StartsWith(line, L"Backup failed : ") || StartsWith(line, L"Will be removed at restart : ");
}

// Goes from the end, so an item with several tries or rounds gives the line of the last one. Lines
// about backups and restarts that follow it are passed over.
std::wstring LastOwnLine(const std::wstring& text) {
    const std::vector<std::wstring> lines = LinesOf(text);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (!IsFrameLine(*it)) return *it;
    return std::wstring();
}

}  // namespace

// Gives the report line that stands for one item, without a line break, or an empty text when the
// report has none for it. The check flag picks between the wording of a check and that of a scan.
std::wstring ItemLine(const StepRecord& step, const ScanItem& item, bool check) {
    const bool counted = item.kind == ItemKind::DeviceKey || item.kind == ItemKind::ServiceKey;
    if (check) {
        if (item.outcome == Outcome::Gone) return std::wstring();
        if (counted) {
            int n = 0;
            // Counts as RenderCheck does: of three device keys with one gone, each of the other
            // two gets "Found : 2 Random Key Entries".
            for (const ScanItem& other : step.items) n += other.kind == item.kind && other.outcome != Outcome::Gone;
            return L"Found : " + std::to_wstring(n) +
                   (item.kind == ItemKind::DeviceKey ? L" Random Key Entries" : L" Service Keys");
        }
        // With a reason the page has no line; without one it gets the same text as in RenderCheck.
        if (item.kind == ItemKind::BrowserPage)
            return item.reason.empty() ? L"Would reset : " + EscapeName(item.name) + Suffix(item.place) + L" = " +
                                             EscapeName(item.data)
                                       : std::wstring();
        ScanItem alone = item;
        // Part lines come after the item's own, so with the parts left in, the last line would be
        // a part's.
        alone.parts.clear();
        std::wstring text;
        FoundLines(alone, text);
        return LastOwnLine(text);
    }
    // These two kinds are parts of a file and are written only beneath it, so RenderStep would
    // give no line for them alone.
    switch (item.kind) {
        case ItemKind::ServerRegistration:
            return (item.outcome == Outcome::Removed ? L"Removed Server Registration : "
                                                     : L"Error Removing Server Registration : ") +
                   EscapeName(item.name);
        case ItemKind::StartupValue:
            // In a scan's report a start-up value shows only when its backup failed.
            return item.backup == BackupState::Failed ? L"Backup failed : " + EscapeName(PlaceText(item.place))
                                                      : std::wstring();
        default:
            break;
    }
    // A counted key's line is its step's count.
    if (counted && item.outcome == Outcome::Removed) return LastOwnLine(RenderStep(step, StreamScan::Listed));
    // The item is rendered in a step of its own, so the last line can only be about it. The step
    // is marked as not aborted, or "Scan Aborted" would be that line, and as Listed, since
    // NotSupported would leave out a stream's line.
    ScanItem alone = item;
    alone.parts.clear();
    return LastOwnLine(RenderStep(StepRecord{step.step, {alone}, false}, StreamScan::Listed));
}

}  // namespace kestrine
