// The kept reports' names, and which go when the folder holds more than it keeps.
#include "shell/kept_report_names.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

TEST(KeptReportNames, NamedForTheRunsTime) {
    // Single digits are padded to two places, so names without a copy number sort by time when
    // compared as text.
    EXPECT_EQ(KeptReportName(2026, 12, 5, 7, 4, 3), L"KS 2026-12-05 07-04-03.txt");
    EXPECT_EQ(KeptReportName(2026, 12, 5, 7, 4, 3, 2), L"KS 2026-12-05 07-04-03 (2).txt");
}

// Reports of minutes 00 to count-1 of one hour, oldest first.
std::vector<std::wstring> Minutes(int count) {
    std::vector<std::wstring> names;
    // The number goes straight into the minute field, so a count above 60 would give times that do
    // not exist.
    for (int m = 0; m < count; ++m) names.push_back(KeptReportName(2026, 1, 1, 10, m, 0));
    return names;
}

TEST(KeptReportNames, TheOldestBeyondTheLimitGo) {
    struct Case {
        const char* what;
        std::vector<std::wstring> names;
        std::wstring justWritten;
        std::vector<std::wstring> removed;
    };
    std::vector<std::wstring> fiftyOne = Minutes(51);
    std::vector<std::wstring> withCopies = Minutes(50);
    // In plain character order this name would come before the one without a number, because a
    // space sorts below a full stop. The case expects the unnumbered report to go.
    withCopies.push_back(L"KS 2026-01-01 10-00-00 (2).txt");  // a second report in the oldest second
    std::vector<std::wstring> withOthers = Minutes(51);
    // These names would sort before the 2026 reports, but they neither count towards the fifty nor
    // get removed: of 51 real reports just one goes.
    for (const wchar_t* other : {L"KS LogFile.txt", L"KS 2000-01-01 00-00-00.log", L"ks 2000-01-01 00-00-00.txt",
                                 L"KS 2000-01-01 00-00-00 (1).txt", L"KS 2000-01-01 00-00-00 (x).txt", L"notes.txt"})
        withOthers.push_back(other);
    std::vector<std::wstring> clockBack = Minutes(51);
    // With 52 reports two must go. The one just written has the oldest date and is passed over, so
    // the next two are taken.
    clockBack.push_back(KeptReportName(2025, 1, 1, 0, 0, 0));
    const Case cases[] = {
        {"fifty stay", Minutes(50), Minutes(50).back(), {}},
        {"the 51st removes the oldest", fiftyOne, fiftyOne.back(), {fiftyOne[0]}},
        {"a copy sorts after its plain name", withCopies, withCopies.back(), {withCopies[0]}},
        {"names of another form are left", withOthers, withOthers[50], {withOthers[0]}},
        {"the one just written stays when the clock went back", clockBack, clockBack.back(),
         {fiftyOne[0], fiftyOne[1]}},
    };
    for (const Case& c : cases) EXPECT_EQ(KeptReportsToRemove(c.names, c.justWritten), c.removed) << c.what;
}

}  // namespace
}  // namespace kestrine
