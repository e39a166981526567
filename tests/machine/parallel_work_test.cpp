// Work split over threads: every share runs once, share 0 on the calling
// thread, all have finished when the call returns, and a share's exception
// reaches the caller only then. Work in the background is waited for.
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

// Background work runs on a thread of its own while the caller goes on; a
// wait that is too short says so, and its exception reaches the caller once.
TEST(BackgroundWork, RunsBesideTheCallerAndHandsOnItsException) {
    HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(release, nullptr);
    DWORD thread = 0;
    {
        platform::BackgroundWork work([&] {
            thread = ::GetCurrentThreadId();
            ::WaitForSingleObject(release, INFINITE);
        });
        EXPECT_FALSE(work.Ended(20));  // still held
        ::SetEvent(release);
        EXPECT_TRUE(work.Ended(5000));
        EXPECT_TRUE(work.Ended(0));
        EXPECT_NE(thread, 0u);
        EXPECT_NE(thread, ::GetCurrentThreadId());
    }
    ::CloseHandle(release);

    platform::BackgroundWork failing([] { throw std::runtime_error("read failed"); });
    EXPECT_THROW(failing.Ended(5000), std::runtime_error);
    EXPECT_TRUE(failing.Ended(0));

    // Gone before anyone waited: the object still waits for its work.
    std::atomic<bool> done{false};
    {
        platform::BackgroundWork slow([&] {
            ::Sleep(50);
            done = true;
        });
    }
    EXPECT_TRUE(done.load());
}

}  // namespace
}  // namespace kestrine
