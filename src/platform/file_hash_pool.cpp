/*
 * Spreads jobs over worker threads and hands their results back in queue order. Queue appends to
 * one deque; each worker takes the next job not yet begun, runs it outside the lock and marks it
 * done; TakeNext removes the front job only when it is done, so a quick later file waits behind a
 * slow earlier one. One lock guards the deque and its counters, while the stop flag and its bound
 * are atomics that workers read without it.
 */
#include "platform/file_hash_pool.h"

#include <windows.h>
#include <process.h>

#include <algorithm>

#include "platform/files.h"
#include "platform/hashing.h"

namespace kestrine::platform {

std::size_t ProcessorCount() {
    const DWORD count = ::GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return count == 0 ? 1 : count;
}

struct FileHashPool::Shared {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE workReady = CONDITION_VARIABLE_INIT;
    CONDITION_VARIABLE jobDone = CONDITION_VARIABLE_INIT;
};

namespace {

// Holds the lock for a scope, so early returns and breaks release it too.
class Locked {
public:
    explicit Locked(SRWLOCK& lock) : lock_(lock) { ::AcquireSRWLockExclusive(&lock_); }
    ~Locked() { ::ReleaseSRWLockExclusive(&lock_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    SRWLOCK& lock_;
};

}  // namespace

FileHashPool::FileHashPool(std::size_t workers) : shared_(std::make_unique<Shared>()) {
    const std::size_t wanted = std::max<std::size_t>(workers, 1);
    threads_.reserve(wanted);
    for (std::size_t i = 0; i < wanted; ++i) {
        // The C runtime's own start, so that its per-thread state is set up and released.
        const std::uintptr_t started = ::_beginthreadex(nullptr, 0, Work, this, 0, nullptr);
        // The pool keeps the workers that did start; none at all switches TakeNext to hashing
        // inline.
        if (started == 0) break;
        threads_.emplace_back(reinterpret_cast<void*>(started));
    }
}

FileHashPool::~FileHashPool() {
    stop_.store(true);
    {
        Locked locked(shared_->lock);
        // Set under the lock, so a worker cannot test the flag, miss the wake and then sleep for
        // good. Jobs not yet begun are dropped.
        closing_ = true;
    }
    ::WakeAllConditionVariable(&shared_->workReady);
    // Every worker works on this object: none may outlive it.
    for (const KernelHandle& thread : threads_) ::WaitForSingleObject(thread.get(), INFINITE);
}

unsigned __stdcall FileHashPool::Work(void* pool) {
    static_cast<FileHashPool*>(pool)->RunWorker();
    return 0;
}

void FileHashPool::RunWorker() {
    Md5Provider provider;
    for (;;) {
        Job* job = nullptr;
        {
            Locked locked(shared_->lock);
            // Tested again after each wake, since wakes can be spurious or another worker may have
            // taken the job.
            while (!closing_ && handedOut_ == jobs_.size())
                ::SleepConditionVariableSRW(&shared_->workReady, &shared_->lock, INFINITE, 0);
            if (closing_) return;
            // A deque keeps its elements in place as others are added or taken.
            job = &jobs_[handedOut_++];
        }
        // Runs without the lock, so workers hash side by side. The job stays put because TakeNext
        // removes only done ones.
        PooledDigest result = Do(*job, provider);
        {
            Locked locked(shared_->lock);
            job->result = std::move(result);
            job->done = true;
        }
        ::WakeAllConditionVariable(&shared_->jobDone);
    }
}

PooledDigest FileHashPool::Do(Job& job, Md5Provider& provider) {
    PooledDigest result;
    // Comes before the stop test, so queued work runs even after Stop.
    if (job.work) {
        job.work(provider);
        return result;
    }
    if (stop_.load() && job.number >= firstNotOpened_.load()) {
        result.stopped = true;
        return result;
    }
    if (job.wanted) {
        result.length = FileLength(job.path);
        result.lengthWanted = result.length && (*job.wanted)(*result.length);
        if (!result.lengthWanted) return result;
    }
    result.digest = provider.OfFile(job.path, {}, &stop_);
    // A digest completed despite the stop still counts; only a missing one is reported as stopped.
    result.stopped = !result.digest && stop_.load();
    return result;
}

void FileHashPool::Queue(Job job) {
    {
        Locked locked(shared_->lock);
        // Numbered under the same lock as the append, so numbers follow deque order, starting at
        // 0.
        job.number = queued_++;
        jobs_.push_back(std::move(job));
    }
    ::WakeConditionVariable(&shared_->workReady);
}

void FileHashPool::Add(const std::wstring& path) { Queue(Job{0, path, nullptr, {}, false, {}}); }

void FileHashPool::AddIfLength(const std::wstring& path, const WantedLength& wanted) {
    Queue(Job{0, path, &wanted, {}, false, {}});
}

void FileHashPool::Run(std::function<void(const Md5Provider&)> work) {
    Queue(Job{0, {}, nullptr, std::move(work), false, {}});
}

std::size_t FileHashPool::Waiting() const {
    Locked locked(shared_->lock);
    return jobs_.size();
}

std::optional<PooledDigest> FileHashPool::TakeNext(std::uint32_t timeoutMs) {
    // With no threads nothing else touches the deque, so no lock is taken, and the timeout plays
    // no part.
    if (threads_.empty()) {
        // No worker could start: the caller's thread hashes, one file per call.
        if (jobs_.empty()) return std::nullopt;
        if (!inlineProvider_) inlineProvider_ = std::make_unique<Md5Provider>();
        PooledDigest result = Do(jobs_.front(), *inlineProvider_);
        jobs_.pop_front();
        ++taken_;
        return result;
    }
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    Locked locked(shared_->lock);
    for (;;) {
        if (jobs_.empty()) return std::nullopt;
        if (jobs_.front().done) break;
        const ULONGLONG now = ::GetTickCount64();
        if (now >= deadline) return std::nullopt;
        ::SleepConditionVariableSRW(&shared_->jobDone, &shared_->lock, static_cast<DWORD>(deadline - now), 0);
    }
    PooledDigest result = std::move(jobs_.front().result);
    jobs_.pop_front();
    // Removing the front shifts the indexes: with three jobs and two begun, the next is index 2
    // before the removal and index 1 after it.
    --handedOut_;
    ++taken_;
    return result;
}

void FileHashPool::Stop(std::size_t finishing) {
    {
        Locked locked(shared_->lock);
        // Caps the sum so that it cannot wrap. With 5 taken and 3 finishing, the bound is 8: jobs
        // 5, 6 and 7 may still be opened.
        const std::uint64_t room = UINT64_MAX - taken_;
        const std::uint64_t first = taken_ + std::min<std::uint64_t>(finishing, room);
        // A later stop never lets more files be opened than an earlier one did.
        if (first < firstNotOpened_.load()) firstNotOpened_.store(first);
    }
    // Set after the bound, so a worker that sees the stop also sees which files it covers.
    stop_.store(true);
}

}  // namespace kestrine::platform
