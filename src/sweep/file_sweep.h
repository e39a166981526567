#pragma once
// The file sweep: the candidates of the Windows and System folders (the
// 32-bit one too, on 64-bit Windows) whose length and MD5 digest are on the
// reference list are found, and then removed.
#include <cstdint>
#include <functional>
#include <string>

#include "core/pass_context.h"
#include "core/scan_records.h"
#include "platform/clock.h"
#include "platform/system_files.h"
#include "removal/matched_file_removal.h"
#include "sweep/file_fingerprint.h"

namespace kestrine {

// What the sweep asks the system that tests may answer themselves: whether
// Windows protects a file (Wine protects none), and the time in ms that
// paces the drawing.
struct SweepSeams {
    std::function<bool(const std::wstring& path)> isProtected = platform::IsWindowsProtectedFile;
    std::function<std::uint64_t()> now = platform::MonotonicMilliseconds;
};

// One pass's sweep; the class registrations and the process list it reads
// at its first match serve both halves.
class FileSweep {
public:
    FileSweep(const PassContext& context, std::function<void()> letEventsRun, SweepSeams seams = SweepSeams());

    // The finding half. Collects the candidates of WinDir, then of SysDir,
    // then of SysWow64Dir (SweepFolders), and examines each in turn with the
    // progress shown: a candidate whose length is on the size list and whose
    // digest is on the digest list is one item, with the number of pairs of
    // matching entries, the class registrations that name it and the
    // start-up values named after it. A file that Windows protects is an
    // item with the outcome ProtectedKept and nothing with it. Matches
    // against the list's prepared lookup. The status lines and the progress
    // bar are drawn at most every 50 ms, and always as the sweep ends.
    // A candidate's length is read afresh on the pool when a worker reaches
    // it, and the candidates whose length is listed are hashed on a few worker
    // threads (min(cores, 8)) while the walk goes on, and their digests are
    // taken in the candidates' order, so the items and their order are those
    // of one file after another. letEventsRun runs on the calling thread
    // only: after every listed entry and every candidate, and every 15 ms
    // while a digest is waited for. AbortRequested is honoured in the
    // listing, at the start of each candidate and in those waits: the files
    // still hashed stop before their next chunk, and the record is aborted
    // with what was found among the candidates walked before, up to the
    // first file the abort cut short. Changes nothing on the machine.
    StepRecord Find();

    // The acting half: each file found is backed up once, then removed with
    // RemoveMatchedFile once for every pair of matching entries while it
    // survives with the same length and digest; a file that survives them
    // all is marked for deletion at restart (RemovedAtRestart, when the
    // system took the mark). The backups' copies are made on the pool, in
    // the items' order and a few files ahead (at most 64 MB of them, or the
    // next one), while the files before them are removed; each copy is
    // listed in the manifest just before its file is removed, so no file
    // goes before its backup is saved or known to have failed. Each file is
    // listed and tried once in the items' order, the checks that they are
    // gone are then made at once on the pool, and each is finished in the
    // same order. An abort that stopped the finding lets what it found go;
    // one that comes while files are removed stops before the next, also
    // while its copy is waited for; a file tried is always finished.
    StepRecord Remove(const StepRecord& found);

    // A removal of this sweep ended the shell, which the pass then starts again.
    bool EndedShell() const { return endedShell_; }

private:
    // One hashed candidate, on this thread: an item when its digest is listed.
    void Examine(const std::wstring& path, std::size_t sizeEntries, const std::string& digest, StepRecord& found);

    PassContext context_;
    std::function<void()> letEventsRun_;
    SweepSeams seams_;
    FileFingerprinter fingerprints_;
    std::wstring removing_;  // the file being removed, shown before a wait for its processes
    RemovalLookups lookups_;
    bool endedShell_ = false;
};

}  // namespace kestrine
