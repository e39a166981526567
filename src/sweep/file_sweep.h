#pragma once
// The file sweep: the candidates of the Windows and System folders (the
// 32-bit one too, on 64-bit Windows) whose
// length and MD5 digest are on the reference list are removed and reported.
#include <cstdint>
#include <functional>
#include <string>

#include "core/pass_context.h"
#include "platform/clock.h"
#include "platform/system_files.h"

namespace kestrine {

// Collects the candidates of WinDir, then of SysDir, then of SysWow64Dir
// (SweepFolders), and examines each in
// turn with the progress shown: a candidate whose length is on the size list
// and whose digest is on the digest list is removed with RemoveMatchedFile
// and reported as "Removed! : " or "Error Removing! : " with its path, once
// for every pair of a matching size entry and a matching digest entry while
// it survives; a file that survives them all is marked for deletion at
// restart (MarkForRemovalAtRestart). Each is backed up before its first
// removal; "Backup failed : " lines for it, and for start-up values deleted
// unsaved, follow its own lines; so does one line for each class that was
// registered with it as its server. A file that Windows protects is never
// removed, whatever the list says: "Protected system file kept : " and its
// path. Matches against the list's prepared lookup. The status lines and the
// progress bar are drawn at most every 50 ms, and always as the sweep ends.
// letEventsRun runs after every listed entry, every hashed chunk, every
// removal and every candidate; AbortRequested is honoured in the listing and
// at the start of each candidate ("Scan Aborted", "Abort called by User.").
// What the sweep asks the system that tests may answer themselves: whether
// Windows protects a file (Wine protects none), and the time in ms that
// paces the drawing.
struct SweepSeams {
    std::function<bool(const std::wstring& path)> isProtected = platform::IsWindowsProtectedFile;
    std::function<std::uint64_t()> now = platform::MonotonicMilliseconds;
};
void SweepFiles(const PassContext& context, const std::function<void()>& letEventsRun,
                const SweepSeams& seams = SweepSeams());

}  // namespace kestrine
