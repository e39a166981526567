// Work split over threads: every share runs once, share 0 on the calling
// thread, all have finished when the call returns, and a share's exception
// reaches the caller only then.
#include "platform/parallel_work.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace kestrine {
namespace {

TEST(RunSharesAtOnce, RunsEveryShareOnceAndReturnsWhenAllHaveFinished) {
    for (const std::size_t shares : {std::size_t{1}, std::size_t{4}, std::size_t{70}}) {
        SCOPED_TRACE(shares);
        std::vector<std::atomic<int>> runs(shares);
        std::vector<DWORD> threads(shares, 0);
        platform::RunSharesAtOnce(shares, [&](std::size_t share) {
            // A slow share must still be waited for.
            if (share == shares - 1) ::Sleep(50);
            threads[share] = ::GetCurrentThreadId();
            runs[share]++;
        });
        for (std::size_t i = 0; i < shares; ++i) EXPECT_EQ(runs[i].load(), 1) << i;
        EXPECT_EQ(threads[0], ::GetCurrentThreadId());
        if (shares > 1) {
            EXPECT_NE(threads[1], ::GetCurrentThreadId());
        }
    }
}

TEST(RunSharesAtOnce, AShareThatThrowsReachesTheCallerAfterTheOthersFinished) {
    std::atomic<int> finished{0};
    EXPECT_THROW(platform::RunSharesAtOnce(4,
                                           [&](std::size_t share) {
                                               if (share == 2) throw std::runtime_error("share 2");
                                               ::Sleep(30);
                                               finished++;
                                           }),
                 std::runtime_error);
    EXPECT_EQ(finished.load(), 3);
}

}  // namespace
}  // namespace kestrine
