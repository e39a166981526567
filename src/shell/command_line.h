#pragma once
// The program's arguments. No argument: the interactive program. "/scan"
// and its options: the unattended run. "/?": the usage box. Pure.
#include <cstddef>
#include <string>
#include <vector>

namespace kestrine {

// The longest /log path taken. Longer ones are refused before any folder is
// made: a path of tens of thousands of characters would otherwise make
// hundreds of nested folders, slowly, for a file no one can open by name.
inline constexpr std::size_t kLongestLogPath = 1024;

struct UnattendedOptions {
    bool restartShell = false;  // the shell question answered Yes
    bool update = false;        // update check and download before the scan
    bool check = false;         // "/check": only find, change nothing
    std::wstring logPath;       // empty: "KS LogFile.txt" beside the program
    std::wstring jsonPath;      // "/json PATH": the run's records as JSON; empty: none
};

struct CommandLine {
    bool unattended = false;  // false with no arguments at all
    // "/?", "-?" or "/help" anywhere: show the usage and end with 0, whatever else is there.
    bool usage = false;
    UnattendedOptions options;
    // Why the run cannot start (a "Not started : " line); empty when it can.
    std::wstring problem;
};

// Reads the arguments after the program's name. Names are case-insensitive
// and begin with "/" or "-"; "/log" and "/json" take the next argument as
// their path, unless that begins with "/" or "-" (then it is the next option,
// and the path is missing). Options are "/restart-shell", "/log PATH",
// "/json PATH" and "/update"; they need "/scan", or "/check" instead, which
// takes "/log" and "/update" but neither "/scan" nor "/restart-shell".
CommandLine ReadCommandLine(const std::vector<std::wstring>& arguments);

// The usage box's title and text: each switch and the exit codes.
std::wstring UsageTitle();
std::wstring UsageText();

}  // namespace kestrine
