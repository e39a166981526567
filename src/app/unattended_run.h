#pragma once
// "kestrine.exe /scan": the run a user's typical run makes, with no window
// and no message box (or "/check", which only finds). The list is loaded (and, with /update, first updated),
// the named streams of the Windows folder are walked where the drive keeps
// them, scan 1 and scan 2 run through the same pass code, and the report is
// appended to the log place as a Save Log... entry. The exit code says what
// the scans found.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/policies.h"
#include "core/scan_records.h"
#include "shell/command_line.h"
#include "shell/result_json.h"

namespace kestrine {

class Backups;
class NamedStreamSystem;

class UnattendedRun {
public:
    // streams: the machine's named streams; updateBaseUrl and listPublicKey:
    // the update server and the key its lists must be signed with.
    // policies: what Group Policy set; a switch on the command line wins.
    UnattendedRun(NamedStreamSystem& streams, std::string updateBaseUrl, std::string listPublicKey,
                  CommandLine commandLine, Policies policies = Policies());

    // 0 to 3, from the records of the scans (or of the check) it ran (3: the run could not start).
    int Run();

    // Puts a layer between the passes and their backups, which every cleaner
    // calls before each change: tests end the run at a chosen change.
    using BackupsLayer = std::function<std::unique_ptr<Backups>(Backups& inner)>;
    void SetBackupsLayer(BackupsLayer layer) { backupsLayer_ = std::move(layer); }

private:
    // A run that could not start: its one line as a log entry in the log
    // place or, failing that, in "KS LogFile.txt" beside the program.
    int NotStarted(const std::wstring& line);
    // Appends the entry to the log place; false when it could only go beside the program, or nowhere.
    bool WriteLogEntry(const std::wstring& report);
    // Writes the records to the /json place, when one is given; false when that failed.
    bool WriteJson(const std::vector<ScanRecords>& scans, int exitCode);

    NamedStreamSystem& streams_;
    std::string updateBaseUrl_;
    std::string listPublicKey_;
    CommandLine commandLine_;
    Policies policies_;
    RunFacts facts_;
    BackupsLayer backupsLayer_;
};

}  // namespace kestrine
