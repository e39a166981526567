#pragma once
// The text of a pass's journal: what the pass is about to change and what to
// put back, one line a step, and "Done" once the step has finished. Read at
// the next start to put back what a run that died left half done. Pure.
#include <string>
#include <vector>

namespace kestrine {

// The key at this place (its full name) is about to be opened up; its
// access list before, as SDDL, is what to put back. Names are written with
// '%', TAB, CR, LF and NUL as %25, %09, %0D, %0A and %00, so no name can end
// its field or line early.
std::wstring JournalAccessLine(const std::wstring& keyPlace, const std::wstring& accessListBefore);
// The step at this place has finished: the key is gone or has its list back.
std::wstring JournalDoneLine(const std::wstring& keyPlace);

struct JournalStep {
    std::wstring keyPlace;
    std::wstring accessListBefore;
};

struct JournalReading {
    std::vector<JournalStep> unfinished;  // opened up and not done, in the order written
    std::vector<std::wstring> unknown;    // whole lines of no step this program knows, as written
};

// The steps of a whole journal. A last line without its line break was cut
// short while it was written: it is no step. A "Done" ends the last open
// step at its place.
JournalReading ReadJournal(const std::wstring& text);

}  // namespace kestrine
