// The program's arguments: the interactive program, the unattended run and
// its options, and the line that says why a run cannot start.
#include "shell/command_line.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

// One command line and what reading it must give. The check field comes last and defaults to
// false, so rows without /check can leave it out.
struct ArgumentsCase {
    std::vector<std::wstring> arguments;
    bool restartShell;
    bool update;
    std::wstring logPath;
    std::wstring problem;
    bool check = false;
};

TEST(CommandLine, NoArgumentsIsTheInteractiveProgram) {
    const CommandLine line = ReadCommandLine({});
    EXPECT_FALSE(line.unattended);
    EXPECT_TRUE(line.problem.empty());
}

// The option's name is matched in any case, while the path after it is kept exactly as typed.
TEST(CommandLine, JsonTakesItsPathWithAScanOrACheck) {
    for (const wchar_t* mode : {L"/scan", L"/check"}) {
        const CommandLine line = ReadCommandLine({mode, L"/JSON", L"\\\\server\\share\\pc1.json"});
        EXPECT_TRUE(line.problem.empty());
        EXPECT_EQ(line.options.jsonPath, L"\\\\server\\share\\pc1.json");
    }
}

// Options may start with a slash or a hyphen and are matched in any case, but a bare word is an
// unknown argument. /log takes whatever follows it, so "-scan" there becomes the path and a
// separate /scan is still needed. An empty path counts as a missing one. Options are recorded even
// when the line has a problem, and the message repeats an unknown argument as it was typed.
TEST(CommandLine, UnattendedRunsAndTheirProblems) {
    const ArgumentsCase cases[] = {
        {{L"/scan"}, false, false, L"", L""},
        {{L"-SCAN"}, false, false, L"", L""},
        {{L"/Scan", L"-Restart-Shell", L"/UPDATE"}, true, true, L"", L""},
        {{L"/scan", L"/log", L"\\\\server\\share\\logs\\pc1.txt"}, false, false, L"\\\\server\\share\\logs\\pc1.txt", L""},
        // A path that looks like an option is still the path.
        {{L"/log", L"-scan", L"/scan"}, false, false, L"-scan", L""},
        {{L"/scan", L"/log"}, false, false, L"", L"Not started : /log needs a path"},
        {{L"/scan", L"/log", L""}, false, false, L"", L"Not started : /log needs a path"},
        {{L"/scan", L"/scna"}, false, false, L"", L"Not started : unknown argument : /scna"},
        {{L"scan"}, false, false, L"", L"Not started : unknown argument : scan"},
        {{L"/"}, false, false, L"", L"Not started : unknown argument : /"},
        {{L"/update"}, false, true, L"", L"Not started : the arguments have no /scan"},
        {{L"/check"}, false, false, L"", L"", true},
        {{L"/scan", L"/json"}, false, false, L"", L"Not started : /json needs a path"},
        {{L"-CHECK", L"/update", L"/log", L"C:\\logs\\k.txt"}, false, true, L"C:\\logs\\k.txt", L"", true},
        {{L"/check", L"/scan"}, false, false, L"", L"Not started : /check cannot be combined with /scan", true},
        {{L"/check", L"/restart-shell"}, true, false, L"",
         L"Not started : /check cannot be combined with /restart-shell", true},
        // The whole line is read after a problem: its log place is still known.
        {{L"/bogus", L"/scan", L"/log", L"C:\\logs\\k.txt"}, false, false, L"C:\\logs\\k.txt",
         L"Not started : unknown argument : /bogus"},
    };
    for (const ArgumentsCase& c : cases) {
        const CommandLine line = ReadCommandLine(c.arguments);
        // Lists the arguments in brackets for the failure message, so an empty one shows as [].
        // Narrowing character by character works because the rows are plain ASCII.
        std::string shown;
        for (const auto& a : c.arguments) shown += "[" + std::string(a.begin(), a.end()) + "]";
        // Expected for all the rows, including those with a problem: a mistyped argument must not
        // open the interactive program where nobody is there to close it.
        EXPECT_TRUE(line.unattended) << shown;
        EXPECT_EQ(line.options.restartShell, c.restartShell) << shown;
        EXPECT_EQ(line.options.update, c.update) << shown;
        EXPECT_EQ(line.options.logPath, c.logPath) << shown;
        EXPECT_EQ(line.problem, c.problem) << shown;
        EXPECT_EQ(line.options.check, c.check) << shown;
    }
}

}  // namespace
}  // namespace kestrine
