#include "sweep/file_sweep.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/item_places.h"
#include "core/status_throttle.h"
#include "platform/file_hash_pool.h"
#include "platform/files.h"
#include "platform/hashing.h"
#include "reflist/digest_text.h"
#include "removal/restart_removal.h"
#include "sweep/candidate_files.h"
#include "sweep/sweep_rules.h"

namespace kestrine {
namespace {

// Drawing a status line costs about half a millisecond under Wine, more
// than examining most candidates.
constexpr std::uint64_t kStatusIntervalMs = 50;
// How long a wait for a digest lasts before the window's events run and an
// abort is looked for: well inside the 100 ms a click may take to be seen.
constexpr std::uint32_t kPoolWaitMs = 15;
// MD5 is bound by the core it runs on; past eight, reads and the walk bound it.
constexpr std::size_t kMostHashWorkers = 8;
// How far the walk runs ahead of the digest taken: far enough that a large
// file at the head leaves no worker idle, and near enough that the status,
// which shows the walk, is less than about 100 ms of hashing ahead of it
// (what waits is only a path). A file counts with at most an eighth of the
// bytes, so that one very large file leaves the other workers files to hash.
constexpr std::size_t kMostFilesAhead = 4096;
constexpr std::uint64_t kMostBytesAhead = 256ull << 20;
// After an abort, the files walked before it that are not hashed yet are
// still read up to their first chunk, as far as these reach: about 0.15 ms
// a file under Wine, whose server opens one file at a time, and 0.5 ms a
// chunk, so the abort is through well within 50 ms. Those further back are
// not opened.
constexpr std::size_t kMostFilesFinished = 256;
constexpr std::uint64_t kMostFirstChunksFinished = 32ull << 20;
// A copy holds its file whole until it is written; the files given to the
// pool to copy stay within this (or are the one next to be removed).
constexpr std::uint64_t kMostCopyBytesAhead = 64ull << 20;

std::size_t PoolWorkers() { return std::min<std::size_t>(platform::ProcessorCount(), kMostHashWorkers); }

}  // namespace

FileSweep::FileSweep(const PassContext& context, std::function<void()> letEventsRun, SweepSeams seams)
    : context_(context),
      letEventsRun_(std::move(letEventsRun)),
      seams_(std::move(seams)),
      // Ending a process can take seconds: the file it runs from is shown first.
      lookups_(letEventsRun_, [this] { context_.status.SetDoingLine(removing_); }) {}

StepRecord FileSweep::Find() {
    StepRecord found{PassStep::FileSweep, {}, false};
    const std::function<void()>& letEventsRun = letEventsRun_;
    // Full paths, collected anew for every sweep.
    std::vector<std::wstring> candidates;
    // As listed: what the walk ahead reckons with. The length that decides
    // is read afresh when a worker reaches the file (a folder's listing can
    // show a length its file has left behind).
    std::vector<std::optional<std::uint64_t>> lengths;
    // What a match needs first is read while the folders are listed and hashed.
    if (context_.list.Lookup.HasDigests()) lookups_.registrations.ReadAhead();
    for (const std::wstring& folder :
         SweepFolders(context_.state.WinDir, context_.state.SysDir, context_.state.SysWow64Dir))
        CollectCandidateFiles(folder, context_.state, candidates, letEventsRun, &lengths);

    // Drawn at the latest when the walk ends, however it ends.
    StatusThrottle status(context_.status, kStatusIntervalMs, seams_.now);
    const ReferenceLookup& lookup = context_.list.Lookup;
    // The candidates whose length is listed are hashed on the pool while the
    // walk goes on; their digests are taken here, in the walk's order, so
    // the items, their order and all that reads the machine for them stay
    // on this thread.
    // Read on the workers, so a copy of the list's lengths that nothing changes.
    const std::vector<std::uint64_t> listedLengths = lookup.HasDigests() ? lookup.ListedLengths() : std::vector<std::uint64_t>();
    const platform::WantedLength wanted = [&listedLengths](std::uint64_t length) {
        return std::binary_search(listedLengths.begin(), listedLengths.end(), length);
    };
    std::optional<platform::FileHashPool> pool;
    struct Hashing {
        std::size_t candidate;
        std::uint64_t firstChunk;  // what an abort still reads of it, at most, as far as the listing tells
        std::uint64_t weight;  // what it counts with towards the bytes ahead
    };
    std::deque<Hashing> hashing;  // the candidates on the pool, oldest first
    std::uint64_t bytesAhead = 0;  // their weights
    bool stopped = false;
    const auto stop = [&] {
        found.aborted = true;
        status.SetDoingLine(L"Abort called by User.");
        if (!pool) return;
        std::size_t finishing = 0;
        std::uint64_t firstChunks = 0;
        for (const Hashing& waiting : hashing) {
            if (finishing == kMostFilesFinished || firstChunks + waiting.firstChunk > kMostFirstChunksFinished) break;
            firstChunks += waiting.firstChunk;
            ++finishing;
        }
        pool->Stop(finishing);
    };
    std::uint64_t eventsRanAt = platform::MonotonicMilliseconds();
    const auto keepWindowAlive = [&] {
        status.DrawIfDue();
        letEventsRun();
        eventsRanAt = platform::MonotonicMilliseconds();
        if (context_.state.AbortRequested && !found.aborted) stop();
    };
    // Takes the oldest digest: at once, or by waiting with the window alive.
    // False when there is none yet (or none at all) and wait is false, or
    // when the sweep stops.
    const auto takeOne = [&](bool wait) {
        if (hashing.empty()) return false;
        std::optional<platform::PooledDigest> digest = pool->TakeNext(0);
        while (!digest) {
            if (!wait) return false;
            digest = pool->TakeNext(kPoolWaitMs);
            if (digest) break;
            keepWindowAlive();
        }
        // Digests that come one after another, each in less than the wait,
        // still leave the window its events and the click its way in.
        if (wait && platform::MonotonicMilliseconds() - eventsRanAt >= kPoolWaitMs) keepWindowAlive();
        const Hashing taken = hashing.front();
        hashing.pop_front();
        bytesAhead -= taken.weight;
        // What was walked before the abort is still taken, up to the first
        // file the abort cut short.
        if (digest->stopped) {
            stopped = true;
            return false;
        }
        // A length not on the list (or none: gone, or a folder now): never hashed.
        if (!digest->lengthWanted) return true;
        // The length the worker read: the file is hashed as it is then.
        Examine(candidates[taken.candidate], lookup.SizeEntriesFor(*digest->length),
                digest->digest ? DigestText(*digest->digest) : std::string(), found);
        return true;
    };
    const std::size_t workers = PoolWorkers();
    const auto count = static_cast<std::int64_t>(candidates.size());
    for (std::int64_t i = 0; i < count && !found.aborted; ++i) {
        if (context_.state.AbortRequested) {
            stop();
            break;
        }
        const std::int32_t percent = SweepPercent(i, count);
        const std::wstring& path = candidates[static_cast<std::size_t>(i)];
        status.SetProgress(percent);
        status.SetDoingLine(path);
        status.SetScannedLine(SweepProgressLine(percent, i, count));
        status.DrawIfDue();
        letEventsRun();
        const std::optional<std::uint64_t>& listed = lengths[static_cast<std::size_t>(i)];
        // A folder is never hashed.
        if (lookup.HasDigests() && listed) {
            if (!pool) pool.emplace(workers);
            pool->AddIfLength(path, wanted);
            // What the listing tells of the hashing to come.
            const std::uint64_t likely = wanted(*listed) ? *listed : 0;
            const std::uint64_t firstChunk = std::min<std::uint64_t>(likely, platform::kHashChunkBytes);
            const std::uint64_t weight = std::min<std::uint64_t>(likely, kMostBytesAhead / kMostHashWorkers);
            hashing.push_back({static_cast<std::size_t>(i), firstChunk, weight});
            bytesAhead += weight;
        }
        while (takeOne(false)) {
        }
        // What waits is only a path; the chunks stay one per worker.
        while (!found.aborted && (hashing.size() >= kMostFilesAhead || bytesAhead >= kMostBytesAhead)) takeOne(true);
    }
    while (!stopped && takeOne(true)) {
    }
    return found;
}

void FileSweep::Examine(const std::wstring& path, std::size_t sizeEntries, const std::string& digest,
                        StepRecord& found) {
    const std::size_t digestEntries = context_.list.Lookup.DigestEntriesFor(digest);
    if (digestEntries == 0) return;
    ScanItem item;
    item.kind = ItemKind::MatchedFile;
    item.place = FileItemPlace(path);
    item.name = path;
    item.listEntry = digest;
    item.matches = static_cast<std::uint64_t>(sizeEntries) * digestEntries;
    // A damaged or wrong list must not cost Windows its own files; a
    // restart mark on one would go through unchecked at boot.
    if (seams_.isProtected(path)) {
        item.outcome = Outcome::ProtectedKept;
    } else {
        const PathParts parts = SplitAtLastBackslash(path);
        item.parts = FindMatchedFileParts(path, parts.name, lookups_.registrations);
    }
    found.items.push_back(std::move(item));
}

StepRecord FileSweep::Remove(const StepRecord& found) {
    StepRecord done = found;
    const bool abortedBefore = context_.state.AbortRequested;
    const auto abortCame = [&] { return !abortedBefore && context_.state.AbortRequested; };
    Backups& backups = context_.backups;
    // The files' copies are made on the pool, in the items' order, ahead of
    // and while the removals go on; each is listed (its manifest line
    // appended and flushed) just before its file is removed. The copies are
    // declared before the pool, whose workers must be gone before they are;
    // a copy never listed is deleted as it goes.
    std::vector<std::unique_ptr<FileCopy>> copies(done.items.size());
    struct ToCopy {
        std::size_t item;
        std::uint64_t length;
    };
    std::vector<ToCopy> toCopy;
    bool anyThere = false;  // a pass whose files have all gone makes no backup folder
    for (std::size_t i = 0; i < done.items.size(); ++i) {
        if (done.items[i].outcome != Outcome::Found) continue;
        const auto length = platform::FileLength(done.items[i].place.path);
        anyThere = anyThere || length.has_value();
        toCopy.push_back({i, length.value_or(0)});
    }
    std::optional<platform::FileHashPool> pool;
    if (anyThere && backups.ReadyCopies()) pool.emplace(PoolWorkers());
    std::size_t given = 0, taken = 0;
    std::uint64_t bytesAhead = 0;  // of the copies given and not taken
    const auto give = [&] {
        for (; given < toCopy.size(); ++given) {
            const ToCopy& next = toCopy[given];
            if (given > taken && bytesAhead + next.length > kMostCopyBytesAhead) break;
            bytesAhead += next.length;
            pool->Run([&backups, &copies, i = next.item, path = done.items[next.item].place.path](
                          const platform::Md5Provider& md5) { copies[i] = backups.CopyAhead(path, md5); });
        }
    };
    // Waits with the window alive for the copy of the next item; false when
    // an abort comes first.
    const auto takeCopy = [&] {
        give();
        std::optional<platform::PooledDigest> ready = pool->TakeNext(0);
        while (!ready) {
            letEventsRun_();
            if (abortCame()) return false;
            ready = pool->TakeNext(kPoolWaitMs);
        }
        bytesAhead -= toCopy[taken].length;
        ++taken;
        give();
        return true;
    };
    // Each file is listed with its copy and tried once, in the items'
    // order; then the checks that each is gone are made at once on the pool
    // (a missing file costs a walk of its folder under Wine); then, in the
    // same order, each file is finished: more tries while it survives, its
    // start-up values, the further pairs and the restart mark. An abort
    // stops the first tries only: a file tried is always finished.
    struct Tried {
        std::size_t item;
        std::uint64_t length;
        MatchedFileFirstTry first;
        bool gone = false;  // written by its check on the pool, read once that is taken
    };
    std::vector<Tried> tried;
    for (std::size_t i = 0; i < done.items.size(); ++i) {
        ScanItem& item = done.items[i];
        if (item.outcome != Outcome::Found) continue;
        if (abortCame() || (pool && !takeCopy())) {
            done.aborted = true;
            break;
        }
        const std::wstring& path = item.place.path;
        removing_ = path;
        const auto length = platform::FileLength(path);
        if (!length) {
            item.outcome = Outcome::Gone;
            continue;
        }
        const PathParts parts = SplitAtLastBackslash(path);
        // Saved once, before the first attempt: later pairs see the same file.
        // Without a copy made ahead, it is saved now.
        item.backup = BackupStateOf(backups.ListCopy(path, std::move(copies[i])));
        // What goes with the file is removed with its first try.
        std::vector<ScanItem> toRemove = std::move(item.parts);
        item.parts.clear();
        tried.push_back({i, *length, TryMatchedFileOnce(parts.folder, parts.name, toRemove, lookups_.processes, backups)});
        ++item.tries;
        letEventsRun_();
    }
    // After an abort the pool may still be making copies for files not
    // reached, whose results it would give first: the checks are then made
    // here, one after another.
    if (!pool && tried.size() > 1) pool.emplace(PoolWorkers());
    const bool checkOnPool = pool && taken == given;
    for (Tried& one : tried) {
        const std::wstring& path = done.items[one.item].place.path;
        if (checkOnPool) pool->Run([&one, &path](const platform::Md5Provider&) { one.gone = platform::PathIsGone(path); });
        else one.gone = platform::PathIsGone(path);
    }
    for (std::size_t k = 0; checkOnPool && k < tried.size(); ++k)
        while (!pool->TakeNext(kPoolWaitMs)) letEventsRun_();
    for (Tried& one : tried) {
        ScanItem& item = done.items[one.item];
        const std::wstring& path = item.place.path;
        removing_ = path;
        const PathParts parts = SplitAtLastBackslash(path);
        bool survived = false;
        for (std::uint64_t pair = 0; pair < item.matches; ++pair) {
            MatchedFileRemoval removal;
            if (pair == 0) {
                removal = FinishMatchedFile(context_.state, path, std::move(one.first), one.gone, lookups_.processes,
                                            backups);
            } else {
                // The survivor is looked at afresh, as for the first match.
                if (platform::FileLength(path) != one.length) break;
                if (SmallLetters(fingerprints_.FileMD5(path, letEventsRun_)) != SmallLetters(item.listEntry)) break;
                removal = RemoveMatchedFile(context_.state, parts.folder, parts.name, {}, lookups_.processes, backups);
                ++item.tries;
            }
            endedShell_ = endedShell_ || removal.shellEnded;
            for (ScanItem& part : removal.parts) item.parts.push_back(std::move(part));
            if (pair > 0) letEventsRun_();
            survived = !removal.gone;
            if (removal.gone) break;
        }
        // Once every attempt is spent, the file that still holds out goes at the next start.
        if (!survived) {
            item.outcome = Outcome::Removed;
        } else {
            item.outcome = MarkForRemovalAtRestart(path) ? Outcome::RemovedAtRestart : Outcome::Left;
        }
        letEventsRun_();
    }
    return done;
}

}  // namespace kestrine
