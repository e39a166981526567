#pragma once
// What a pass found and what acting on it did, as data. Each cleaner has a
// finding half, which only reads the machine and returns items with the
// outcome Found, and an acting half, which takes those items and returns
// them with the outcome of a fresh check after acting. The report, the
// exit code and every summary are made from these records, never from the
// report's text. Pure.
#include <cstdint>
#include <string>
#include <vector>

namespace kestrine {

enum class ItemKind {
    Stream,              // a named stream of a file in the Windows folder
    DeviceKey,           // a random device key under Enum\Root (or its 0000 or Control key)
    Service,             // one of the fake services, by name
    ServiceKey,          // an odd-named service key
    MatchedFile,         // a file whose length and digest are on the list
    ServerRegistration,  // a class that names a matched file as its server
    StartupValue,        // a start-up value named after a matched file or a stream
    FakeFile,            // the fake explorer.exe or system32.dll of the System folder
    Hosts,               // a hosts file, after a fake shell file
    DecoyPage,           // secure.html in the Windows folder
    TempFolder,          // the temporary folder
    FixedKey,            // LEGACY___NS_Service_3 or __NS_Service_3
    UninstallKey,        // the Uninstall keys HSA, SE and SW
    BrowserPage,         // a start or search page value
};

enum class PlaceRoot { None, CurrentUser, LocalMachine };
enum class PlaceView { Native, Wow32 };

// Where an item is, exactly: a registry key or value, a file, or a stream.
struct ItemPlace {
    PlaceRoot root = PlaceRoot::None;  // None: a file or a stream
    PlaceView view = PlaceView::Native;
    std::wstring key;    // the key's path below the root, as the native view reaches it
    std::wstring value;  // a value's name; with key and root
    std::wstring path;   // a file's full path; a stream's file; the temp folder
    std::wstring stream; // a stream's name
};

enum class Outcome {
    Found,             // looked at only: a check, or not acted on
    Gone,              // already gone when the acting half came to it: nothing was done
    Removed,           // a fresh check after acting finds it gone
    Left,              // still there after acting
    Failed,            // could not be acted on (a temp folder that is not one)
    Kept,              // left on purpose (a hosts file whose backup failed)
    RemovedAtRestart,  // still there, marked for deletion when Windows starts
    ProtectedKept,     // a matched file that Windows protects
    Stopped,           // a service whose state says stopped
    Reset,             // a page value a fresh read finds holding the reset address
    Attempted,         // the temp folder's clean ran; its outcome is not checked
};

enum class BackupState { None, Saved, Failed };

// One thing found, and what was done with it.
struct ScanItem {
    ItemKind kind = ItemKind::MatchedFile;
    ItemPlace place;
    // What its lines call it: a full path, a service's name, the fixed
    // key's words ("Uninstall Key (HSA)"), a page's root and value name.
    std::wstring name;
    std::wstring data;      // a page value's text when found
    std::string listEntry;  // a matched file: the digest entry it matched
    std::uint64_t matches = 0;  // a matched file: pairs of matching size and digest entries
    int number = 0;         // a target's place in its table, from 1 (service keys, fake files, fixed keys)
    bool running = false;   // a service: found not stopped
    Outcome outcome = Outcome::Found;
    BackupState backup = BackupState::None;
    // A matched file: how many times its removal was tried, one line each.
    int tries = 0;
    // A service: the state each stop round left it in (Stopped, Left, or
    // Found when the round could not read it).
    std::vector<Outcome> rounds;
    // Further places deleted without a backup, by the names the backups
    // give them (a class's keys and values; a stream's second name).
    std::vector<std::wstring> unsaved;
    // A server registration: every class key of its class id (place is the first).
    std::vector<ItemPlace> keys;
    // A server registration whose class id is registered elsewhere too, with
    // a server that is no matched file: what names the class is that
    // program's, and stays.
    bool namedByAnother = false;
    // What goes with it: a matched file's server registrations and start-up
    // values, a stream's start-up values.
    std::vector<ScanItem> parts;
    std::wstring reason;    // why it was left or failed, when known
};

// The steps of a pass, in the order they run.
enum class PassStep {
    Streams, DeviceKeys, Services, FileSweep, FakeExplorer, FakeSystem32, HostsAndDecoyPage, TempFolder,
    FixedKey1, FixedKey2, FixedKey3, FixedKey4, FixedKey5, BrowserPages,
};

struct StepRecord {
    PassStep step = PassStep::Streams;
    std::vector<ScanItem> items;
    bool aborted = false;  // the step itself stopped at the user's abort
};

// How the stream summary of a pass reads.
enum class StreamScan {
    NotSupported,  // the drive keeps no named streams
    NotListed,     // the Windows folder could not be listed
    Listed,        // its files were looked at; the Streams step holds what was found
};

// One scan of a run: every step it ran, in order.
struct ScanRecords {
    int number = 0;          // 1 for the first scan of the run
    bool check = false;      // a check: nothing was acted on
    std::int32_t listNumber = 0;
    StreamScan streams = StreamScan::NotSupported;
    std::vector<StepRecord> steps;
    bool complete = false;   // it ran to its last step
    bool aborted = false;    // the user's abort ended it
    std::wstring backupFolder;  // where its backups went; empty: nothing was saved
};

// What a scan's records add up to.
struct ScanCounts {
    int found = 0;    // traces of the hijacker found (a running fake service too)
    int removed = 0;  // of those, gone now (a service stopped, marked for restart too)
    int left = 0;     // of those, still there
    int errors = 0;   // failures: an item left, a backup failed, a step that could not run
};
ScanCounts CountScan(const ScanRecords& scan);

// True for an item that is a trace of the hijacker when found: neither a
// page value (every PC has a start page) nor the temp folder is one, and a
// fake service is one while it runs.
bool IsTrace(const ScanItem& item);

// The exit code of an unattended run that started: 0 when scan 1 found
// nothing, 1 when scan 1 removed something and scan 2 found nothing left, 2
// when scan 2 found something, either scan had an error, or a scan is
// missing or did not end.
int UnattendedExitCode(const std::vector<ScanRecords>& scans);
// A check's: 0 nothing found, 1 found, 2 the check did not end or an error.
int CheckExitCode(const ScanRecords& check);
// The exit code of a run that could not start.
inline constexpr int kNotStartedExitCode = 3;

}  // namespace kestrine
