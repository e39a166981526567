#include "shell/command_line.h"

#include <cwctype>

namespace kestrine {
namespace {

bool StartsLikeAnOption(const std::wstring& argument) {
    return !argument.empty() && (argument[0] == L'/' || argument[0] == L'-');
}

// The argument's name without its "/" or "-", in lower case; empty when it has neither.
std::wstring OptionName(const std::wstring& argument) {
    if (argument.size() < 2 || !StartsLikeAnOption(argument)) return {};
    std::wstring name = argument.substr(1);
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(c)));
    return name;
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::wstring>& arguments) {
    CommandLine line;
    if (arguments.empty()) return line;
    line.unattended = true;
    bool scan = false;
    auto problem = [&line](std::wstring text) {
        if (line.problem.empty()) line.problem = std::move(text);
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring name = OptionName(arguments[i]);
        if (name == L"scan") {
            scan = true;
        } else if (name == L"check") {
            line.options.check = true;
        } else if (name == L"restart-shell") {
            line.options.restartShell = true;
        } else if (name == L"update") {
            line.options.update = true;
        } else if (name == L"?" || name == L"help") {
            line.usage = true;
        } else if (name == L"log" || name == L"json") {
            // "/log /scan" is a forgotten path, not a file named "/scan".
            if (i + 1 >= arguments.size() || arguments[i + 1].empty() || StartsLikeAnOption(arguments[i + 1])) {
                problem(L"Not started : /" + name + L" needs a path");
                continue;
            }
            const std::wstring& path = arguments[++i];
            if (name == L"json") {
                line.options.jsonPath = path;
                continue;
            }
            if (path.size() > kLongestLogPath) {
                // Not kept: the line saying why goes beside the program, and no folder is made for it.
                problem(L"Not started : /log path longer than " + std::to_wstring(kLongestLogPath) +
                        L" characters");
                continue;
            }
            line.options.logPath = path;
        } else {
            problem(L"Not started : unknown argument : " + arguments[i]);
        }
    }
    if (line.usage) {
        line.unattended = false;
        line.problem.clear();
        return line;
    }
    // The whole line is read even after a problem, so that the line saying
    // why goes to the log place it names.
    if (line.options.check && scan) problem(L"Not started : /check cannot be combined with /scan");
    if (line.options.check && line.options.restartShell)
        problem(L"Not started : /check cannot be combined with /restart-shell");
    if (!scan && !line.options.check) problem(L"Not started : the arguments have no /scan");
    return line;
}

std::wstring UsageTitle() { return L"Kestrine"; }

std::wstring UsageText() {
    return L"kestrine.exe [/scan [/restart-shell] | /check] [/log PATH] [/json PATH] [/update]\r\n"
           L"\r\n"
           L"Without arguments: the program with its windows.\r\n"
           L"/scan : remove without a window, scan twice, append the report to the log.\r\n"
           L"/restart-shell : with /scan, explorer.exe may be ended and is started again.\r\n"
           L"/check : only look, change nothing, and append what was found to the log.\r\n"
           L"/log PATH : append the log entry to PATH instead of KS LogFile.txt beside the program.\r\n"
           L"/json PATH : also write what the run found and did as a JSON document to PATH.\r\n"
           L"/update : first download a newer reference list.\r\n"
           L"/? : this message.\r\n"
           L"\r\n"
           L"Exit codes:\r\n"
           L"0 : /scan found nothing to remove; /check found nothing.\r\n"
           L"1 : /scan removed everything it found; /check found something.\r\n"
           L"2 : something is left, a step failed, or the log could not be written where asked.\r\n"
           L"3 : the run could not start (reference list missing or damaged, bad arguments).";
}

}  // namespace kestrine
