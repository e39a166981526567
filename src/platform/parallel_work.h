#pragma once
// Splitting work that waits on the system (registry reads, above all) over a
// few threads: each call of such work spends most of its time waiting for
// an answer, so several in flight finish sooner than one after another.
#include <cstddef>
#include <functional>

namespace kestrine::platform {

// Runs share(0) .. share(shares - 1) at the same time, share 0 on the calling
// thread, and returns when every one has finished. A share whose thread
// cannot be started runs on the calling thread instead. The first exception
// a share throws is thrown again here, after all have finished.
void RunSharesAtOnce(std::size_t shares, const std::function<void(std::size_t share)>& share);

}  // namespace kestrine::platform
