#include "shell/command_line.h"

#include <cwctype>

namespace kestrine {
namespace {

// The argument's name without its "/" or "-", in lower case; empty when it has neither.
std::wstring OptionName(const std::wstring& argument) {
    if (argument.size() < 2 || (argument[0] != L'/' && argument[0] != L'-')) return {};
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
        } else if (name == L"log" || name == L"json") {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                if (line.problem.empty()) line.problem = L"Not started : /" + name + L" needs a path";
                continue;
            }
            (name == L"log" ? line.options.logPath : line.options.jsonPath) = arguments[++i];
        } else if (line.problem.empty()) {
            line.problem = L"Not started : unknown argument : " + arguments[i];
        }
    }
    // The whole line is read even after a problem, so that the line saying
    // why goes to the log place it names.
    if (line.problem.empty() && line.options.check && scan)
        line.problem = L"Not started : /check cannot be combined with /scan";
    if (line.problem.empty() && line.options.check && line.options.restartShell)
        line.problem = L"Not started : /check cannot be combined with /restart-shell";
    if (!scan && !line.options.check && line.problem.empty())
        line.problem = L"Not started : the arguments have no /scan";
    return line;
}

}  // namespace kestrine
