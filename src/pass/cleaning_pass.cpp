/*
 * Runs a cleaning pass as a chain of find, narrow to the chosen findings, act and report,
 * gathering the records in one ScanRecords. Streams come from the findings already in the scan
 * state, while the other steps are found through PassSystem. Abort tests between the steps let
 * window events run and can send the pass straight to FinishPass, which hands over the records and
 * ends it. A check walks the same steps but uses their finding half alone.
 */
#include "pass/cleaning_pass.h"

#include <utility>

#include "core/report_renderer.h"

namespace kestrine {

// "a.txt()bad()x" gives file "a.txt" and stream "bad"; what follows the second "()" is dropped.
// Without any "()" the whole entry is the file and the stream stays empty.
StreamFindingParts SplitStreamFinding(const std::wstring& entry) {
    StreamFindingParts parts;
    const auto first = entry.find(L"()");
    if (first == std::wstring::npos) {
        parts.file = entry;
        return parts;
    }
    parts.file = entry.substr(0, first);
    const auto rest = first + 2;
    const auto second = entry.find(L"()", rest);
    parts.stream = entry.substr(rest, second == std::wstring::npos ? std::wstring::npos : second - rest);
    return parts;
}

namespace {

struct StepAndTest {
    PassStep step;
    AbortTestPoint test;
};
// The steps after the stream summary, in order, each with the abort test
// that follows it. The hosts step and the temp folder share one.
constexpr StepAndTest kSteps[] = {
    {PassStep::DeviceKeys, AbortTestPoint::AfterDeviceKeys},
    {PassStep::Services, AbortTestPoint::AfterServiceKeys},
    {PassStep::FileSweep, AbortTestPoint::AfterFileSweep},
    {PassStep::FakeExplorer, AbortTestPoint::AfterFakeExplorer},
    {PassStep::FakeSystem32, AbortTestPoint::AfterFakeSystem32},
    {PassStep::HostsAndDecoyPage, AbortTestPoint::AfterFakeSystem32},  // no test of its own
    {PassStep::TempFolder, AbortTestPoint::AfterTempFolder},
    {PassStep::FixedKey1, AbortTestPoint::AfterKey1},
    {PassStep::FixedKey2, AbortTestPoint::AfterKey2},
    {PassStep::FixedKey3, AbortTestPoint::AfterKey3},
    {PassStep::FixedKey4, AbortTestPoint::AfterKey4},
    {PassStep::FixedKey5, AbortTestPoint::AfterKey5},
};

StreamScan StreamScanOf(const ScanState& state) {
    if (!state.NamedStreamsSupported) return StreamScan::NotSupported;
    return state.StreamScanRan ? StreamScan::Listed : StreamScan::NotListed;
}

}  // namespace

bool CleaningPass::AbortTest(AbortTestPoint point) {
    // A click waiting since the last step reaches the pass here, through AbortRequested only.
    system_.LetEventsRun();
    if (observer_) observer_(point);
    return control_.State().AbortRequested;
}

// Without stream support the step comes back empty rather than being left out, so the report and
// the records still have their streams step.
StepRecord CleaningPass::FindStreams() {
    StepRecord found{PassStep::Streams, {}, false};
    const ScanState& state = control_.State();
    if (!state.NamedStreamsSupported) return found;
    for (const std::wstring& entry : state.StreamFindings) {
        if (entry.empty()) continue;
        const StreamFindingParts parts = SplitStreamFinding(entry);
        ScanItem item;
        item.kind = ItemKind::Stream;
        item.place.path = parts.file;
        item.place.stream = parts.stream;
        item.name = parts.file + L":" + parts.stream;
        // A stream "bad" is looked up as "bad" and "bad,". Matches become parts of the stream's
        // item, so RemoveStreams handles them along with it.
        for (const std::wstring& value : {parts.stream, parts.stream + L","})
            for (ScanItem& startup : system_.FindStartupValues(value)) item.parts.push_back(std::move(startup));
        found.items.push_back(std::move(item));
    }
    return found;
}

StepRecord CleaningPass::RemoveStreams(const StepRecord& found) {
    StepRecord done = found;
    for (ScanItem& item : done.items) {
        const std::wstring& name = item.name;
        // The order matters: a running program's image cannot be deleted, so the process is ended
        // first, and the content must be saved while it still exists.
        system_.KillProcess(name);
        system_.KillProcess(name + L",");
        item.backup = system_.SaveStreamContent(name) ? BackupState::Saved : BackupState::Failed;
        // A failed save of the comma name is noted apart, so the item's backup state speaks for
        // the plain name only. Neither failure stops the deletion.
        if (!system_.SaveStreamContent(name + L",")) item.unsaved.push_back(name + L",");
        system_.DeleteFile(name);
        system_.DeleteFile(name + L",");
        item.parts = system_.RemoveStartupValues(item.parts);
        // Removed only when the file shows the stream gone.
        item.outcome = system_.StreamIsGone(item.place.path, item.place.stream) ? Outcome::Removed : Outcome::Left;
    }
    return done;
}

void CleaningPass::RunStep(ScanRecords& scan, PassStep step, const FindingSelection* only) {
    StepRecord found = system_.Find(step);
    if (only != nullptr) found = KeepSelected(found, *only);
    StepRecord done = system_.Act(found);
    // Notes are those since the last call, so they are taken right after Act; later they would be
    // counted to the next step.
    done.folderNotes = system_.TakeFolderNotes();
    control_.AppendReport(RenderStep(done, scan.streams));
    scan.steps.push_back(std::move(done));
}

// A finished pass delivers before the second one starts and comes here again from FinishPass; the
// flag makes that second call do nothing.
void CleaningPass::Deliver(ScanRecords& scan, bool& delivered) {
    if (delivered) return;
    delivered = true;
    control_.RecordScan(scan);
}

void CleaningPass::RunCleaningPass() { Run(nullptr); }

void CleaningPass::RunCleaningPassOn(const FindingSelection& only) { Run(&only); }

void CleaningPass::Run(const FindingSelection* only) {
    system_.BeginPass();
    ScanRecords scan;
    bool delivered = false;
    scan.listNumber = list_.Number;
    scan.streams = StreamScanOf(control_.State());
    control_.AppendReport(RenderHeader(scan.listNumber));
    {
        StepRecord found = FindStreams();
        if (only != nullptr) found = KeepSelected(found, *only);
        StepRecord streams = RemoveStreams(found);
        streams.folderNotes = system_.TakeFolderNotes();
        control_.AppendReport(RenderStep(streams, scan.streams));
        scan.steps.push_back(std::move(streams));
    }
    if (AbortTest(AbortTestPoint::AfterStreamSummary)) return FinishPass(scan, delivered);

    for (const StepAndTest& s : kSteps) {
        RunStep(scan, s.step, only);
        // An abort asked for during the hosts step therefore takes effect only after the temp
        // folder has been handled.
        if (s.step == PassStep::HostsAndDecoyPage) continue;  // the temp folder follows without a test
        if (AbortTest(s.test)) return FinishPass(scan, delivered);
    }
    // No abort test follows this step, so a pass that gets here runs to its end.
    RunStep(scan, PassStep::BrowserPages, only);
    // Read after the last step, because the folder is empty until something is saved. Both fields
    // are set before the verdict is rendered from the scan.
    scan.backupFolder = system_.BackupFolder();
    scan.complete = true;
    // The verdict is the scan's last line; the next scan's two line breaks end it.
    control_.AppendReport(RenderPassEnd(scan.backupFolder) + RenderVerdict(scan));

    // The shell is started at the end of every pass that was not aborted.
    system_.StartShell();
    control_.DisableAbortScanForGood();
    // Delivered before ContinueScan, so this pass's records reach the control ahead of those of
    // the pass started inside it.
    Deliver(scan, delivered);
    // The first pass of a run announces and runs the second one inside itself.
    if (control_.FirstPass()) {
        control_.Prompts().Ask(Prompt{L"Kestrine will scan once more to see if all objects were removed.",
                                      kNotificationTitle, PromptButtons::Ok, PromptIcon::Information});
        control_.ContinueScan();
    }
    FinishPass(scan, delivered);
}

ScanRecords CleaningPass::RunCheck() {
    ScanRecords check;
    check.check = true;
    check.listNumber = list_.Number;
    check.streams = StreamScanOf(control_.State());
    check.steps.push_back(FindStreams());
    // The table's order counts here too: finding a fake shell file is remembered for the hosts
    // step, which comes after both of them.
    for (const StepAndTest& s : kSteps) check.steps.push_back(system_.Find(s.step));
    check.steps.push_back(system_.Find(PassStep::BrowserPages));
    check.complete = true;
    // One aborted step is enough to make the whole check incomplete.
    for (const StepRecord& step : check.steps) check.complete = check.complete && !step.aborted;
    return check;
}

// A request that arrives after the last abort test does not mark a complete scan as aborted. The
// records are handed over before EndOfPass.
void CleaningPass::FinishPass(ScanRecords& scan, bool& delivered) {
    // Reached by every path, also through an abort test.
    if (!scan.complete) scan.aborted = control_.State().AbortRequested;
    Deliver(scan, delivered);
    control_.EndOfPass();
}

}  // namespace kestrine
