#include "shell/report_lines.h"

namespace kestrine {
namespace {

// A line matches when it begins with start and ends with end; a whole rule
// matches the text exactly (start only).
struct LineRule {
    std::wstring_view start;
    std::wstring_view end;
    LineKind kind;
    bool whole = false;
};

constexpr LineRule Whole(std::wstring_view text, LineKind kind) { return LineRule{text, {}, kind, true}; }
constexpr LineRule Starts(std::wstring_view start, LineKind kind) { return LineRule{start, {}, kind, false}; }
constexpr LineRule Around(std::wstring_view start, std::wstring_view end, LineKind kind) {
    return LineRule{start, end, kind, false};
}

constexpr LineKind N = LineKind::Neutral;
constexpr LineKind F = LineKind::Found;
constexpr LineKind E = LineKind::Error;

// Every line the program writes into a report, or before its first scan.
// The first rule that matches decides.
constexpr LineRule kRules[] = {
    // The pass's frame.
    Whole(L"", N),
    Starts(L"-- Scan ", N),
    Whole(L"Kestrine Version 3.0", N),
    Starts(L"Reference List : ", N),
    Whole(L"ADS not scanned System(FAT)", N),
    Whole(L"No ADS found on system", N),
    Whole(L"ADS not scanned (Windows folder not listed)", E),
    Whole(L"Removed Data Streams:", F),
    Whole(L"********************************", N),
    Whole(L"-----------------------------", N),
    Whole(L"Attempted Clean Of Temp folder.", N),
    Starts(L"Temp folder not cleaned: ", E),
    Starts(L"Backups saved in ", N),
    Starts(L"Backup failed : ", E),
    Whole(L"Pages Reset... Done!", N),
    Starts(L"Error Resetting ", E),
    Whole(L"Scan Aborted", E),
    // Device keys and fake services. A stop is reported the same whether the
    // service ran or had stopped already, so it says nothing was there.
    Around(L"Removed ", L" Random Key Entries", F),
    Starts(L"Failed to Delete Random Key ", E),
    Around(L"Stop ", L" : Successful!", N),
    Around(L"Stop ", L" : Failed!", E),
    Around(L"Deleted ", L" Service Keys Successfully!", F),
    Starts(L"Failed to Delete Service Key ", E),
    // Matched files and what belongs to them.
    Starts(L"Removed! : ", F),
    Starts(L"Error Removing", E),  // every "Error Removing..." line, of files, keys and registrations
    Starts(L"Will be removed at restart : ", F),
    Starts(L"Protected system file kept : ", F),
    Starts(L"Removed Server Registration : ", F),
    // Fixed targets.
    Whole(L"Removed sys\\explorer.exe (fake)", F),
    Whole(L"Removed Sys\\system32.dll (fake)", F),
    Whole(L"Removed! infected hosts file.", F),
    Whole(L"Removed! secure.html", F),
    Whole(L"Removed LEGACY___NS_Service_3 Key", F),
    Whole(L"Removed __NS_Service_3 Key", F),
    Whole(L"Removed Uninstall Key (HSA)", F),
    Whole(L"Removed Uninstall Key (SE)", F),
    Whole(L"Removed Uninstall Key (SW)", F),
    // A procedure's trapped error, as an unattended run writes it.
    Whole(L"An error occured", E),
    Starts(L"Procedure: ", N),
    Starts(L"Number: ", N),
    Starts(L"Description: ", N),
    // Restores, written after a pass.
    Starts(L"Restoring Backups from ", N),
    Starts(L"Restored : ", N),
    Starts(L"Not Restored (already there) : ", N),
    Starts(L"Not Restored", E),
    Starts(L"Restore Failed", E),
    Around(L"Restored ", L" items", N),
    Whole(L"The backup folder can be changed by other users; nothing was restored.", E),
    // The unattended run's own lines, before the first scan.
    Starts(L"Update failed : ", E),
    Starts(L"Not started : ", E),
};

constexpr std::wstring_view kWow32Suffix = L" (32-bit)";
constexpr std::wstring_view kStreamsHeading = L"Removed Data Streams:";
constexpr std::wstring_view kScanStart = L"-- Scan ";
constexpr std::wstring_view kScanEnd = L" ---------------------------";
constexpr std::wstring_view kLastLine = L"Pages Reset... Done!";
constexpr std::wstring_view kRestoreStart = L"Restoring Backups from ";

bool StartsWith(std::wstring_view text, std::wstring_view start) {
    return text.size() >= start.size() && text.substr(0, start.size()) == start;
}
bool EndsWith(std::wstring_view text, std::wstring_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool Matches(const LineRule& rule, std::wstring_view line) {
    if (rule.whole) return line == rule.start;
    return line.size() >= rule.start.size() + rule.end.size() && StartsWith(line, rule.start) &&
           EndsWith(line, rule.end);
}

// The scan number of a separator line "-- Scan N ---------------------------", or 0.
int ScanNumber(std::wstring_view line) {
    if (!StartsWith(line, kScanStart) || !EndsWith(line, kScanEnd)) return 0;
    const std::wstring_view digits = line.substr(kScanStart.size(), line.size() - kScanStart.size() - kScanEnd.size());
    if (digits.empty() || digits.size() > 9) return 0;
    int number = 0;
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9') return 0;
        number = number * 10 + (c - L'0');
    }
    return number;
}

std::vector<std::wstring_view> Lines(std::wstring_view report) {
    std::vector<std::wstring_view> lines;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = report.find(L"\r\n", at);
        if (end == std::wstring_view::npos) {
            if (at < report.size()) lines.push_back(report.substr(at));
            return lines;
        }
        lines.push_back(report.substr(at, end - at));
        at = end + 2;
    }
}

}  // namespace

LineKind KindOfLine(std::wstring_view line) {
    if (EndsWith(line, kWow32Suffix)) line.remove_suffix(kWow32Suffix.size());
    for (const LineRule& rule : kRules)
        if (Matches(rule, line)) return rule.kind;
    return LineKind::Unknown;
}

std::vector<ScanSummary> SummariseScans(std::wstring_view report) {
    std::vector<ScanSummary> scans;
    ScanSummary* scan = nullptr;
    std::wstring_view lastFilled;
    bool inStreams = false;
    const auto close = [&] {
        if (scan) scan->complete = lastFilled == kLastLine;
        scan = nullptr;
    };
    for (const std::wstring_view line : Lines(report)) {
        if (const int number = ScanNumber(line)) {
            close();
            scans.push_back(ScanSummary{number});
            scan = &scans.back();
            lastFilled = {};
            inStreams = false;
            continue;
        }
        // A restore's lines follow the passes and belong to no scan.
        if (StartsWith(line, kRestoreStart)) close();
        if (scan == nullptr) continue;
        if (!line.empty()) lastFilled = line;
        LineKind kind = KindOfLine(line);
        if (inStreams) {
            if (line.empty()) inStreams = false;
            // Each stream removed is named by its path alone.
            else if (kind == LineKind::Unknown) kind = LineKind::Found;
        }
        if (line == kStreamsHeading) inStreams = true;
        if (kind == LineKind::Found || kind == LineKind::Unknown) scan->found = true;
        if (kind == LineKind::Error) scan->error = true;
    }
    close();
    return scans;
}

int UnattendedExitCode(const std::vector<ScanSummary>& scans) {
    if (scans.size() < 2) return 2;
    const ScanSummary& first = scans[0];
    const ScanSummary& second = scans[1];
    if (!first.complete || !second.complete || first.error || second.error || second.found) return 2;
    return first.found ? 1 : 0;
}

}  // namespace kestrine
