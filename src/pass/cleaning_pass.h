#pragma once
// One cleaning pass (RunCleaningPass): the report header and the stream
// summary, each step found and then acted on with an abort test after each,
// the start of the shell, the second pass and the end-of-pass button
// states. Its lines are rendered from its records; a check (RunCheck) only
// finds.
#include <functional>
#include <string>
#include <vector>

#include "core/reference_list.h"
#include "core/scan_records.h"
#include "pass/pass_control.h"

namespace kestrine {

// The title of the message that announces the second pass.
inline constexpr const wchar_t* kNotificationTitle = L"Notification";

// The operating-system actions of the pass's own steps; tests replace them.
class PassSystem {
public:
    virtual ~PassSystem() = default;
    virtual void KillProcess(const std::wstring& imageName) = 0;
    // Saves a stream's content into the pass's backups before it is deleted;
    // false when there was content and it could not be saved.
    virtual bool SaveStreamContent(const std::wstring& path) = 0;
    virtual void DeleteFile(const std::wstring& path) = 0;  // its result is not used
    // The start-up values of this name, found (reads only).
    virtual std::vector<ScanItem> FindStartupValues(const std::wstring& valueName) = 0;
    // Deletes them, each backed up first; returns each one's outcome.
    virtual std::vector<ScanItem> RemoveStartupValues(const std::vector<ScanItem>& values) = 0;
    // A fresh look at the file: true only when it shows no stream of that name any more.
    virtual bool StreamIsGone(const std::wstring& filePath, const std::wstring& streamName) = 0;
    // Starts the shell, explorer.exe, minimized and active; not waited for.
    virtual void StartShell() = 0;
    // Lets pending window events run (throttled), so that Abort Scan, Exit,
    // the menu and the about form work while the pass runs.
    virtual void LetEventsRun() = 0;
    // A pass starts: what it removes is backed up on its own, and nothing
    // found by an earlier pass counts for it.
    virtual void BeginPass() {}

    // The finding half of a step (not the streams, which the stream scan
    // found): reads the machine and changes nothing on it. A fake shell file
    // found is remembered for the hosts step of the same pass.
    virtual StepRecord Find(PassStep step) = 0;
    // The acting half: acts on what Find gave and returns each item with the
    // outcome a fresh check found. Steps that must act to find the next
    // thing (the service stop rounds, a matched file's rounds, the temp
    // walk) do that here.
    virtual StepRecord Act(const StepRecord& found) = 0;
    // The pass's backup folder once something is saved in it; empty before.
    virtual std::wstring BackupFolder() const = 0;
    // What the backups found in place of the program's own folders since the last call.
    virtual std::vector<OwnFolderNote> TakeFolderNotes() { return {}; }
};

// The places of the pass's abort tests, named by the step they follow. The
// keys are the hijacker's five fixed keys, in the order they are handled.
enum class AbortTestPoint { AfterStreamSummary, AfterDeviceKeys, AfterServiceKeys, AfterFileSweep, AfterFakeExplorer, AfterFakeSystem32, AfterTempFolder, AfterKey1, AfterKey2, AfterKey3,
                            AfterKey4, AfterKey5 };
inline constexpr int kAbortTestPointCount = 12;

class CleaningPass final : public CleaningPassRunner {
public:
    CleaningPass(PassControl& control, PassSystem& system, const ReferenceList& list)
        : control_(control), system_(system), list_(list) {}

    void RunCleaningPass() override;
    void RunCleaningPassOn(const FindingSelection& only) override;
    // The finding half of every step, in the pass's order, and nothing else:
    // no stop, deletion, reset, backup, restart mark or shell start. The
    // stream findings are the last stream scan's.
    ScanRecords RunCheck() override;

    // For tests: called at every abort test, after pending window events have
    // run and just before AbortRequested is read.
    void SetAbortTestObserver(std::function<void(AbortTestPoint)> observer) { observer_ = std::move(observer); }

private:
    bool AbortTest(AbortTestPoint point);  // true: go to the end of the pass
    StepRecord FindStreams();
    StepRecord RemoveStreams(const StepRecord& found);
    // The pass; only: none, or the findings it may act on.
    void Run(const FindingSelection* only);
    // One step: found, cut to the chosen findings, acted on, its lines written and its record kept.
    void RunStep(ScanRecords& scan, PassStep step, const FindingSelection* only);
    // Hands the scan's records to the scan control, once.
    void Deliver(ScanRecords& scan, bool& delivered);
    void FinishPass(ScanRecords& scan, bool& delivered);

    PassControl& control_;
    PassSystem& system_;
    const ReferenceList& list_;  // its number heads the report
    std::function<void(AbortTestPoint)> observer_;
};

// The file part and the stream part of a StreamFindings entry: the text
// before the first "()" and the text after it, up to a further "()" or the end.
struct StreamFindingParts {
    std::wstring file;
    std::wstring stream;
};
StreamFindingParts SplitStreamFinding(const std::wstring& entry);

}  // namespace kestrine
