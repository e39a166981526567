#pragma once
// Files hashed on a few threads, their digests taken in the order the files
// were given. MD5 runs at the speed of one core, so a sweep that hashes many
// files goes only as fast as the cores it hashes on. Other work that reads,
// hashes and writes files (the backups' copies) runs on it the same way.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/handles.h"

namespace kestrine::platform {

class Md5Provider;

// How many the machine has (at least 1).
std::size_t ProcessorCount();

// A file's digest as the pool gives it back.
struct PooledDigest {
    std::optional<std::string> digest;  // the digest bytes; nothing when the file could not be hashed
    bool stopped = false;               // Stop() came before the file was hashed whole
    // For a file added with a length test: its length as the worker read it
    // (nothing when it has gone or is a folder), and whether the test took
    // it, so that it was hashed.
    std::optional<std::uint64_t> length;
    bool lengthWanted = false;
};

// Which lengths a file added with a length test is hashed at. Called on the
// workers, at the same time: it must only read.
using WantedLength = std::function<bool(std::uint64_t length)>;

// Each worker has its own provider context and one chunk buffer, and hashes
// one file at a time (Md5Provider::OfFile): memory stays at one chunk per
// worker however many files wait. No worker calls back into the caller: the
// caller's thread alone takes the results. A file is opened when a worker
// reaches it, so it is hashed as it is then.
class FileHashPool {
public:
    // Starts up to `workers` threads (at least 1); when none can be started,
    // TakeNext hashes on the calling thread.
    explicit FileHashPool(std::size_t workers);
    // Stops the workers between chunks and waits for them.
    ~FileHashPool();
    FileHashPool(const FileHashPool&) = delete;
    FileHashPool& operator=(const FileHashPool&) = delete;

    std::size_t Workers() const { return threads_.size(); }

    // Queues a file behind those given before.
    void Add(const std::wstring& path);
    // Queues a file whose length the worker reads first, afresh (looks at
    // thousands of files made one after another cost tens of milliseconds
    // under Wine); it is hashed only when wanted takes that length. wanted
    // must outlive the pool.
    void AddIfLength(const std::wstring& path, const WantedLength& wanted);
    // Queues work behind the files and work given before: it runs on a
    // worker with that worker's provider, and TakeNext gives back an empty
    // result for it once it has run; what it makes it leaves where the
    // caller can read it then. Stop does not cut it short.
    void Run(std::function<void(const Md5Provider&)> work);
    // Files and work given whose result has not been taken yet.
    std::size_t Waiting() const;
    // The digest of the oldest file not yet taken, once its worker is done;
    // nothing when there is none, or when it is not done within timeoutMs.
    std::optional<PooledDigest> TakeNext(std::uint32_t timeoutMs);
    // Every file still hashed stops before its next chunk (its result then
    // says so); of the files not taken yet, the first `finishing` are still
    // read up to their first chunk, so one shorter than a chunk is still
    // hashed whole, and those behind them (and any added later) are not
    // opened at all: their results say they stopped. A second stop never
    // lets more be opened than the first.
    void Stop(std::size_t finishing = SIZE_MAX);

private:
    struct Job {
        std::uint64_t number = 0;  // how many files and works were queued before it
        std::wstring path;
        const WantedLength* wanted = nullptr;            // the length test, when given
        std::function<void(const Md5Provider&)> work;  // run instead of hashing path, when given
        bool done = false;
        PooledDigest result;
    };
    struct Shared;
    static unsigned __stdcall Work(void* pool);
    void RunWorker();
    void Queue(Job job);
    // The job's result, on whichever thread runs it.
    PooledDigest Do(Job& job, Md5Provider& provider);

    std::unique_ptr<Shared> shared_;  // the lock and the condition, which must not move
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> firstNotOpened_{UINT64_MAX};  // after a stop, the files from this number on
    std::uint64_t queued_ = 0;    // files and works ever queued
    std::uint64_t taken_ = 0;     // of them, how many results were taken
    bool closing_ = false;
    std::deque<Job> jobs_;        // the files not yet taken, oldest first
    std::size_t handedOut_ = 0;   // of jobs_, how many a worker has begun, from the front
    std::vector<KernelHandle> threads_;
    std::unique_ptr<Md5Provider> inlineProvider_;  // only when no worker started
};

}  // namespace kestrine::platform
