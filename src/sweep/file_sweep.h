#pragma once
// The file sweep: the candidates of the Windows and System folders whose
// length and MD5 digest are on the reference list are removed and reported.
#include <functional>

#include "core/pass_context.h"

namespace kestrine {

// Collects the candidates of WinDir, then of SysDir, and examines each in
// turn with the progress shown: a candidate whose length is on the size list
// and whose digest is on the digest list is removed with RemoveMatchedFile
// and reported as "Removed! : " or "Error Removing! : " with its path, once
// for every pair of a matching size entry and a matching digest entry while
// it survives; a file that survives them all is marked for deletion at
// restart (MarkForRemovalAtRestart). Each is backed up before its first
// removal; "Backup failed : " lines for it, and for start-up values deleted
// unsaved, follow its own lines. Matches against the list's prepared lookup.
// letEventsRun runs after every listed entry, every hashed chunk, every
// removal and every candidate; AbortRequested is honoured in the listing and
// at the start of each candidate ("Scan Aborted", "Abort called by User.").
void SweepFiles(const PassContext& context, const std::function<void()>& letEventsRun);

}  // namespace kestrine
