// The table of line kinds against every line text the program writes, and
// the exit code of unattended runs read from small reports.
#include "shell/report_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrine {
namespace {

// Only for failure messages, which gtest prints readably from a std::string. Each wide character
// is converted to a char by itself, which suits the ASCII lines in these tables.
std::string Narrow(std::wstring_view w) { return std::string(w.begin(), w.end()); }

struct LineCase {
    const wchar_t* line;
    LineKind kind;
};

// One-letter names keep the kind column narrow, so that each row reads as text and kind.
constexpr LineKind N = LineKind::Neutral;
constexpr LineKind F = LineKind::Found;
constexpr LineKind E = LineKind::Error;

// Each line as the program writes it, with sample values in its variable parts.
const LineCase kProgramLines[] = {
    {L"-- Scan 1 ---------------------------", N},
    {L"Kestrine Version 3.0", N},
    {L"Reference List : 57", N},
    {L"", N},
    {L"ADS not scanned System(FAT)", N},
    {L"No ADS found on system", N},
    {L"ADS not scanned (Windows folder not listed)", E},
    {L"Removed Data Streams:", F},
    {L"Error Removing! : C:\\windows\\a.dll:x.exe", E},
    {L"Backup failed : C:\\windows\\a.dll:x.exe", E},
    {L"Removed 17 Random Key Entries", F},
    {L"Failed to Delete Random Key SYSTEM\\ControlSet001\\Enum\\Root\\LEGACY_X\\0000", E},
    {L"Stop Network Security Service : Successful!", N},
    {L"Stop Remote Procedure Call (RPC) Helper : Failed!", E},
    {L"Deleted 6 Service Keys Successfully!", F},
    {L"Failed to Delete Service Key 3", E},
    {L"Removed! : C:\\windows\\system32\\nsshook.dll", F},
    {L"Error Removing! : C:\\windows\\nssupd.exe", E},
    {L"Will be removed at restart : C:\\windows\\nssupd.exe", F},
    {L"Scan Aborted", E},
    {L"********************************", N},
    {L"Removed sys\\explorer.exe (fake)", F},
    {L"Error Removing sys\\explorer.exe (fake)", E},
    {L"Removed Sys\\system32.dll (fake)", F},
    {L"Error Removing Sys\\system32.dll(fake)", E},
    {L"-----------------------------", N},
    {L"Removed! infected hosts file.", F},
    {L"Error Removing! infected hosts file.", E},
    {L"Removed! secure.html", F},
    {L"Error Removing! secure.html", E},
    {L"Attempted Clean Of Temp folder.", N},
    {L"Temp folder not cleaned: C:\\Users\\me\\ is not a temporary folder", E},
    {L"Removed LEGACY___NS_Service_3 Key", F},
    {L"Error Removing LEGACY___NS_Service_3 Key", E},
    {L"Removed __NS_Service_3 Key", F},
    {L"Error Removing __NS_Service_3 Key", E},
    {L"Removed Uninstall Key (HSA)", F},
    {L"Removed Uninstall Key (SE)", F},
    {L"Removed Uninstall Key (SW)", F},
    {L"Error Removing Uninstall Key (SW)", E},
    {L"Backups saved in C:\\ProgramData\\Kestrine\\Backups\\2026-12-25 15-00-00", N},
    {L"Pages Reset... Done!", N},
    // The 32-bit registry view: the line of the same item and " (32-bit)".
    {L"Removed Uninstall Key (HSA) (32-bit)", F},
    {L"Error Removing Uninstall Key (SE) (32-bit)", E},
    {L"Error Resetting HKLM Start Page (32-bit)", E},
    // Page read-back, server registrations, protected system files.
    {L"Error Resetting HKCU Start Page", E},
    {L"Error Resetting HKLM Default_Search_URL", E},
    {L"Removed Server Registration : {11111111-2222-3333-4444-555555555555}", F},
    {L"Error Removing Server Registration : {11111111-2222-3333-4444-555555555555}", E},
    {L"Protected system file kept : C:\\windows\\system32\\user32.dll", F},
    // A procedure's trapped error, written as lines by an unattended run.
    {L"An error occured", E},
    {L"Procedure: Enumerating Files", N},
    {L"Number: 21", N},
    {L"Description: The device is not ready.", N},
    // Restores.
    {L"Restoring Backups from C:\\ProgramData\\Kestrine\\Backups\\2026-12-25 15-00-00", N},
    {L"Restored : C:\\windows\\nssupd.exe", N},
    {L"Not Restored (already there) : C:\\windows\\nssupd.exe", N},
    {L"Restore Failed : HKEY_LOCAL_MACHINE\\SOFTWARE\\x", E},
    {L"Restore Failed (damaged backup) : C:\\windows\\nssupd.exe", E},
    {L"Restore Failed (no backup.txt) : C:\\ProgramData\\Kestrine\\Backups\\x", E},
    {L"Not Restored (not a place Kestrine cleans) : C:\\Users\\me\\Startup\\x.bat", E},
    {L"Not Restored (the saved file names other keys) : HKEY_LOCAL_MACHINE\\SOFTWARE\\x", E},
    {L"Restored 3 of 4 items", N},
    {L"The backup folder can be changed by other users; nothing was restored.", E},
    // The unattended run's own lines.
    {L"Update failed : Unable to download update.", E},
    {L"Not started : unknown argument : /scna", E},
    {L"Not started : reference list missing : C:\\K\\reflist.dll", E},
};

TEST(ReportLines, EveryLineTheProgramWritesHasItsKind) {
    // KindOfLine gets one line without its neighbours, so a row passes only if the text alone
    // decides the kind. A new or reworded report line needs a row here and a matching rule,
    // because a line without a rule comes back as Unknown and raises the exit code of an
    // unattended run.
    for (const LineCase& c : kProgramLines) EXPECT_EQ(KindOfLine(c.line), c.kind) << Narrow(c.line);
}

// A familiar start is not enough: "Removed " alone doesn't make a line Found, the stop line here
// lacks a service name and the final "!", and version 3.1 is unknown although 3.0 is Neutral.
TEST(ReportLines, ALineNoRuleKnowsIsUnknown) {
    for (const wchar_t* line : {L"Removed something new", L"Stop  : Successful", L"Kestrine Version 3.1"})
        EXPECT_EQ(KindOfLine(line), LineKind::Unknown) << Narrow(line);
}

// A scan as the pass writes it: separator, header, the given lines, and the last line when it ended.
std::wstring Scan(int number, std::initializer_list<const wchar_t*> lines, bool ended = true) {
    // The fixed lines are all Neutral, so what a scan counts as comes from the given lines alone.
    // An ended scan stops right after "Done!" without a line break; whoever appends more text has
    // to add it.
    std::wstring text = L"-- Scan " + std::to_wstring(number) + L" ---------------------------\r\n"
                        L"Kestrine Version 3.0\r\nReference List : 1\r\n\r\n\r\nADS not scanned System(FAT)\r\n";
    for (const wchar_t* line : lines) text += std::wstring(line) + L"\r\n";
    text += L"Attempted Clean Of Temp folder.\r\n";
    // Leaving out this one line is what makes a scan incomplete; everything before it stays the
    // same.
    if (ended) text += L"Pages Reset... Done!";
    return text;
}

// The first CR LF ends the last line of scan 1, and the second leaves an empty line before the
// separator of scan 2.
std::wstring TwoScans(const std::wstring& scan1, const std::wstring& scan2) { return scan1 + L"\r\n\r\n" + scan2; }

struct RunCase {
    const char* what;
    std::wstring report;
    int exitCode;
};

TEST(ReportLines, ExitCodeOfAnUnattendedRun) {
    const wchar_t* stop = L"Stop Network Security Service : Successful!";
    // 0 means neither scan found anything, 1 that scan 1 found something and scan 2 came out
    // clean. 2 stands for an error in either scan, anything found in scan 2, or a scan 2 that is
    // absent or didn't end. A line no rule knows counts as found but not as an error, so it gives
    // 1 in scan 1 and 2 in scan 2. The failed update stands before the first separator and belongs
    // to no scan, so the code stays 0.
    const RunCase cases[] = {
        {"nothing found", TwoScans(Scan(1, {stop}), Scan(2, {stop})), 0},
        {"removed, then clean", TwoScans(Scan(1, {L"Removed! : C:\\windows\\a.exe"}), Scan(2, {})), 1},
        {"a 32-bit key removed, then clean", TwoScans(Scan(1, {L"Removed Uninstall Key (SE) (32-bit)"}), Scan(2, {})), 1},
        {"found again in scan 2", TwoScans(Scan(1, {L"Removed! : C:\\windows\\a.exe"}),
                                      Scan(2, {L"Will be removed at restart : C:\\windows\\a.exe"})), 2},
        {"an error in scan 1 only", TwoScans(Scan(1, {L"Failed to Delete Service Key 2"}), Scan(2, {})), 2},
        {"an error in scan 2", TwoScans(Scan(1, {}), Scan(2, {L"Error Removing Uninstall Key (HSA)"})), 2},
        {"a line no rule knows in scan 2", TwoScans(Scan(1, {}), Scan(2, {L"Something new"})), 2},
        {"a line no rule knows in scan 1", TwoScans(Scan(1, {L"Something new"}), Scan(2, {})), 1},
        {"scan 2 did not end", TwoScans(Scan(1, {}), Scan(2, {}, false)), 2},
        {"no scan 2", Scan(1, {L"Removed! : C:\\windows\\a.exe"}), 2},
        {"an update that failed before the scans",
         L"Update failed : Unable to download update.\r\n" + TwoScans(Scan(1, {}), Scan(2, {})), 0},
        {"a stream removed, then clean",
         TwoScans(Scan(1, {L"Removed Data Streams:", L"C:\\windows\\a.dll:x.exe", L""}), Scan(2, {})), 1},
    };
    for (const RunCase& c : cases) EXPECT_EQ(UnattendedExitCode(SummariseScans(c.report)), c.exitCode) << c.what;
}

// A path line has no rule of its own; the heading "Removed Data Streams:" before it gives it its
// meaning. The empty string in the list becomes the empty line that closes the stream list, so the
// temp folder line after it is judged by its own text again.
TEST(ReportLines, StreamLinesCountAsFoundUntilTheEmptyLine) {
    // Scan 2 lists the same streams again (the second pass reuses the first's
    // findings): each path line counts as found.
    const auto scans = SummariseScans(TwoScans(Scan(1, {}), Scan(2, {L"Removed Data Streams:", L"C:\\w\\a:x", L""})));
    // ASSERT ends the test here on a wrong count, because the checks below index both elements.
    ASSERT_EQ(scans.size(), 2u);
    EXPECT_FALSE(scans[0].found);
    EXPECT_TRUE(scans[1].found);
    EXPECT_FALSE(scans[1].error);
    EXPECT_TRUE(scans[1].complete);
    EXPECT_EQ(scans[1].number, 2);
}

TEST(ReportLines, ARestoreAfterThePassesBelongsToNoScan) {
    // The leading CR LF ends scan 2's last line, which Scan leaves open. "Restore Failed" is of
    // the Error kind, so scans[1].error would be true if lines after "Pages Reset... Done!" still
    // counted for that scan.
    const std::wstring report = TwoScans(Scan(1, {}), Scan(2, {})) +
                                L"\r\nRestoring Backups from C:\\B\\x\r\nRestore Failed : C:\\windows\\a.exe\r\n";
    const auto scans = SummariseScans(report);
    ASSERT_EQ(scans.size(), 2u);
    EXPECT_TRUE(scans[1].complete);
    EXPECT_FALSE(scans[1].error);
}

}  // namespace
}  // namespace kestrine
