#pragma once
// The text of a pass's journal: what the pass is about to change and what to
// put back, one line a change, and "Done" once it has finished. Read at
// the next start to put back what a run that died left half done. Pure.
#include <string>
#include <vector>

#include "core/journal_entry.h"

namespace kestrine {

// The line that begins a change: its kind ("Access", "Hosts", "Temp",
// "Service"), its place and what to put back, TAB between them. Fields are
// written with '%', TAB, CR, LF and NUL as %25, %09, %0D, %0A and %00, so no
// name can end its field or line early.
std::wstring JournalLine(const JournalEntry& entry);
// The change at this place has finished.
std::wstring JournalDoneLine(const std::wstring& place);

struct JournalReading {
    std::vector<JournalEntry> unfinished;  // begun and not done, in the order written
    std::vector<std::wstring> unknown;     // whole lines of no change this program knows, as written
};

// The changes of a whole journal. A last line without its line break was
// cut short while it was written: it is no change. A "Done" ends the last
// open change at its place.
JournalReading ReadJournal(const std::wstring& text);

}  // namespace kestrine
