#pragma once
// The program's arguments. No argument: the interactive program. "/scan"
// and its options: the unattended run. Pure.
#include <string>
#include <vector>

namespace kestrine {

struct UnattendedOptions {
    bool restartShell = false;  // the shell question answered Yes
    bool update = false;        // update check and download before the scan
    bool check = false;         // "/check": only find, change nothing
    std::wstring logPath;       // empty: "KS LogFile.txt" beside the program
    std::wstring jsonPath;      // "/json PATH": the run's records as JSON; empty: none
};

struct CommandLine {
    bool unattended = false;  // false with no arguments at all
    UnattendedOptions options;
    // Why the run cannot start (a "Not started : " line); empty when it can.
    std::wstring problem;
};

// Reads the arguments after the program's name. Names are case-insensitive
// and begin with "/" or "-"; "/log" takes the next argument as its path.
// Options are "/restart-shell", "/log PATH", "/json PATH" and "/update"; they need "/scan",
// or "/check" instead, which takes "/log" and "/update" but neither "/scan"
// nor "/restart-shell".
CommandLine ReadCommandLine(const std::vector<std::wstring>& arguments);

}  // namespace kestrine
