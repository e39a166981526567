#pragma once
// What each line of a report says, as the unattended run's exit code reads
// it: the one table of line kinds, and the scans of a report summed up. Pure.
#include <string>
#include <string_view>
#include <vector>

namespace kestrine {

enum class LineKind {
    Neutral,  // written whatever the machine holds (headers, separators, a stop that worked)
    Found,    // something of the hijacker was there: removed, marked, or kept on purpose
    Error,    // an error or a failure: something may be left, or was not looked at
    Unknown,  // no rule: counted as found, so a new line never lets a run look clean
};

// The kind of one report line (without its CR LF). A line of the 32-bit
// registry view, the line of the same item followed by " (32-bit)", has the
// kind of that line.
LineKind KindOfLine(std::wstring_view line);

struct ScanSummary {
    int number = 0;         // from the scan's separator line
    bool found = false;     // a line of kind Found or Unknown
    bool error = false;     // a line of kind Error
    bool complete = false;  // the pass ran to its last line, "Pages Reset... Done!"
};

// The scans of a report, in order. The lines under "Removed Data Streams:"
// up to the next empty line name removed streams and count as found.
std::vector<ScanSummary> SummariseScans(std::wstring_view report);

// The exit code of an unattended run that started: 0 when scan 1 found
// nothing, 1 when scan 1 removed something and scan 2 found nothing left, 2
// when scan 2 found something, a line of either scan reports an error or a
// failure, or a scan is missing or did not end.
int UnattendedExitCode(const std::vector<ScanSummary>& scans);
// The exit code of a run that could not start.
inline constexpr int kNotStartedExitCode = 3;

}  // namespace kestrine
