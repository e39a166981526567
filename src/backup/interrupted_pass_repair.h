#pragma once
// What the next start does about a pass that was ended before it finished:
// the steps its journal names as begun and not done are put back.
#include <string>
#include <vector>

namespace kestrine {

// Reads every journal in journalFolder, puts back the access list of each
// key an unfinished step left opened up (when the key is still there and is
// no registry link), and removes the journals. Returns the report lines,
// each ending with CR LF: "Repaired after an interrupted run : ...", or why
// a step was not repaired; none when there was nothing to do. A journal
// folder that is not inside ownFolder, or that others may change, is not
// read: one line says so, and it is left as it is.
std::vector<std::wstring> RepairInterruptedPasses(const std::wstring& journalFolder, const std::wstring& ownFolder);

}  // namespace kestrine
