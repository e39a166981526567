#pragma once
// Splitting work that waits on the system (registry reads, above all) over a
// few threads: each call of such work spends most of its time waiting for
// an answer, so several in flight finish sooner than one after another.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>

#include "platform/handles.h"

namespace kestrine::platform {

// Runs share(0) .. share(shares - 1) at the same time, share 0 on the calling
// thread, and returns when every one has finished. A share whose thread
// cannot be started runs on the calling thread instead. The first exception
// a share throws is thrown again here, after all have finished.
void RunSharesAtOnce(std::size_t shares, const std::function<void(std::size_t share)>& share);

// Work that runs on a thread of its own while the caller goes on, and that
// the caller waits for when it needs what the work made. When no thread can
// be started, the work runs at the first wait instead. The object waits for
// the work before it goes.
class BackgroundWork {
public:
    explicit BackgroundWork(std::function<void()> work);
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // True once the work has ended, waiting for it at most timeoutMs; an
    // exception it threw is thrown here, once.
    bool Ended(std::uint32_t timeoutMs);

private:
    static unsigned __stdcall Run(void* work);

    std::function<void()> work_;
    std::exception_ptr failure_;
    KernelHandle thread_;
    bool ended_ = false;
};

}  // namespace kestrine::platform
