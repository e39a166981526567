#pragma once
// Getting rid of one file that matched the reference list.
#include <functional>
#include <string>
#include <vector>

#include "core/backups.h"
#include "core/scan_records.h"
#include "core/scan_state.h"
#include "removal/process_control.h"
#include "removal/server_registration.h"

namespace kestrine {

// What a sweep reads once, at its first match, and reuses for every matched
// file: the class registrations and the running processes.
struct RemovalLookups {
    explicit RemovalLookups(std::function<void()> letEventsRun = nullptr, std::function<void()> beforeEnding = nullptr)
        : registrations(std::move(letEventsRun)), processes(std::move(beforeEnding)) {}
    ServerRegistrationIndex registrations;
    ProcessList processes;
};

struct MatchedFileRemoval {
    // The server registrations and start-up values given, with their outcomes.
    std::vector<ScanItem> parts;
    // What the check made after the last deletion found: no file at the path.
    // Only registry values go after it, so the caller does not look again (a
    // missing file costs a walk of its folder under Wine).
    bool gone = false;
    // The shell (explorer.exe) was ended to let the file go.
    bool shellEnded = false;
};

// What goes with a matched file, found: the class registrations that name it
// (taken from the index) and, for a file whose name holds ".exe", the
// start-up values named exactly like it. Reads only.
std::vector<ScanItem> FindMatchedFileParts(const std::wstring& path, const std::wstring& name,
                                           ServerRegistrationIndex& registrations);

// Removes the file folder + name (the folder ends with "\"): resets its
// attributes, deletes the class registrations among parts (the file is
// never run), ends the processes that run from exactly this path and
// deletes it, with retries and, when it survives, a second attempt (ending
// the shell first if the user allowed it). The start-up values among parts
// go after the file. Registrations and start-up values are backed up before
// they go; the caller backs the file up before.
MatchedFileRemoval RemoveMatchedFile(const ScanState& state, const std::wstring& folder, const std::wstring& name,
                                     const std::vector<ScanItem>& parts, ProcessList& processes, Backups& backups);

// RemoveMatchedFile in two halves, for a caller that has the check between
// them made elsewhere: under Wine a missing file costs a walk of its folder
// (1.4 ms in a System folder of 4,500 files), so a sweep has the checks of
// many files made at once on its pool.
struct MatchedFileFirstTry {
    std::vector<ScanItem> parts;   // the class registrations, with their outcomes
    std::vector<ScanItem> values;  // the start-up values, which go after the file
    bool processesRemain = false;  // some of the file's processes did not end
};
// The attributes reset, the class registrations deleted, the processes
// ended and the file deleted once; nothing is looked at after the deletion.
MatchedFileFirstTry TryMatchedFileOnce(const std::wstring& folder, const std::wstring& name,
                                      const std::vector<ScanItem>& parts, ProcessList& processes, Backups& backups);
// The rest, given what a check made after that deletion found: no file at
// the path (goneAfterFirst) or one still there.
MatchedFileRemoval FinishMatchedFile(const ScanState& state, const std::wstring& path, MatchedFileFirstTry first,
                                     bool goneAfterFirst, ProcessList& processes, Backups& backups);

}  // namespace kestrine
