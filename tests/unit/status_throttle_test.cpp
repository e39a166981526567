// Status lines drawn at most every interval, and always at the end.
#include "core/status_throttle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kestrine {
namespace {

class DrawnStatus final : public StatusDisplay {
public:
    std::vector<std::wstring> drawn;
    void SetScannedLine(const std::wstring& line) override { drawn.push_back(L"scanned " + line); }
    void SetDoingLine(const std::wstring& line) override { drawn.push_back(L"doing " + line); }
    void SetProgress(int percent) override { drawn.push_back(L"progress " + std::to_wstring(percent)); }
};

TEST(StatusThrottle, DrawsTheLatestStateAtMostEveryIntervalAndWhenItEnds) {
    struct Step {
        std::uint64_t at;  // ms
        int item;          // shown as the progress and both lines
        bool drawn;        // whether DrawIfDue draws it
    };
    const Step steps[] = {
        {0, 1, true},     // the first is drawn at once
        {10, 2, false},   // within 50 ms of the last drawing
        {49, 3, false},
        {50, 4, true},    // 50 ms on: the latest, not the skipped ones
        {120, 5, true},
        {130, 6, false},  // left waiting: drawn when the throttle ends
    };
    DrawnStatus display;
    std::uint64_t now = 0;
    std::vector<std::wstring> expected;
    {
        StatusThrottle throttle(display, 50, [&] { return now; });
        for (const Step& step : steps) {
            now = step.at;
            const std::wstring item = std::to_wstring(step.item);
            throttle.SetProgress(step.item);
            throttle.SetDoingLine(item);
            throttle.SetScannedLine(item);
            throttle.DrawIfDue();
            if (step.drawn) expected.insert(expected.end(), {L"progress " + item, L"doing " + item, L"scanned " + item});
            EXPECT_EQ(display.drawn, expected) << "at " << step.at << " ms";
        }
        now = 131;
    }
    expected.insert(expected.end(), {L"progress 6", L"doing 6", L"scanned 6"});
    EXPECT_EQ(display.drawn, expected);
}

TEST(StatusThrottle, FlushDrawsOnlyWhatChanged) {
    DrawnStatus display;
    std::uint64_t now = 0;
    StatusThrottle throttle(display, 50, [&] { return now; });
    throttle.SetDoingLine(L"Abort called by User.");
    throttle.Flush();
    throttle.Flush();  // nothing new
    EXPECT_EQ(display.drawn, std::vector<std::wstring>{L"doing Abort called by User."});
}

}  // namespace
}  // namespace kestrine
