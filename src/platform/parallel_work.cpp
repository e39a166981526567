#include "platform/parallel_work.h"

#include <windows.h>
#include <process.h>

#include <exception>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/handles.h"

namespace kestrine::platform {
namespace {

struct Share {
    const std::function<void(std::size_t)>* work = nullptr;
    std::size_t index = 0;
    std::exception_ptr failure;

    void Run() {
        try {
            (*work)(index);
        } catch (...) {
            failure = std::current_exception();
        }
    }
};

unsigned __stdcall RunShare(void* share) {
    static_cast<Share*>(share)->Run();
    return 0;
}

}  // namespace

void RunSharesAtOnce(std::size_t shares, const std::function<void(std::size_t share)>& share) {
    if (shares == 0) return;
    std::vector<Share> work(shares);
    std::vector<KernelHandle> threads;
    std::vector<std::size_t> leftOver;
    // Nothing may throw once a thread runs: it would leave this frame under it.
    threads.reserve(shares);
    leftOver.reserve(shares);
    for (std::size_t i = 0; i < shares; ++i) {
        work[i].work = &share;
        work[i].index = i;
        if (i == 0) continue;
        // The C runtime's own start, so that its per-thread state is set up and released.
        const std::uintptr_t started = ::_beginthreadex(nullptr, 0, RunShare, &work[i], 0, nullptr);
        if (started == 0) {
            leftOver.push_back(i);
            continue;
        }
        threads.emplace_back(reinterpret_cast<void*>(started));
    }
    work[0].Run();
    for (const std::size_t i : leftOver) work[i].Run();
    // Every thread works on this frame's memory: none may outlive it.
    for (const KernelHandle& thread : threads) ::WaitForSingleObject(thread.get(), INFINITE);
    for (Share& done : work)
        if (done.failure) std::rethrow_exception(done.failure);
}

BackgroundWork::BackgroundWork(std::function<void()> work) : work_(std::move(work)) {
    const std::uintptr_t started = ::_beginthreadex(nullptr, 0, Run, this, 0, nullptr);
    if (started != 0) thread_.reset(reinterpret_cast<void*>(started));
}

BackgroundWork::~BackgroundWork() {
    // The work runs on this object: it may not outlive it.
    if (thread_) ::WaitForSingleObject(thread_.get(), INFINITE);
}

unsigned __stdcall BackgroundWork::Run(void* work) {
    auto* self = static_cast<BackgroundWork*>(work);
    try {
        self->work_();
    } catch (...) {
        self->failure_ = std::current_exception();
    }
    return 0;
}

bool BackgroundWork::Ended(std::uint32_t timeoutMs) {
    if (ended_) return true;
    if (!thread_) {
        Run(this);
    } else if (::WaitForSingleObject(thread_.get(), timeoutMs) != WAIT_OBJECT_0) {
        return false;
    }
    ended_ = true;
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    return true;
}

}  // namespace kestrine::platform
