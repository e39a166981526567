#pragma once
// The two sides of a cleaning pass and the scan control that runs it: the
// scan control starts a pass through CleaningPassRunner, and the pass reports
// and ends through PassControl. Pure.
#include "core/finding_selection.h"
#include "core/prompts.h"
#include "core/report_sink.h"
#include "core/scan_records.h"
#include "core/scan_state.h"

namespace kestrine {

// One cleaning pass, as the scan control's ContinueScan starts it.
class CleaningPassRunner {
public:
    virtual ~CleaningPassRunner() = default;
    virtual void RunCleaningPass() = 0;
    // The same pass, acting only on what its finding halves find afresh that
    // matches a ticked finding of a check.
    virtual void RunCleaningPassOn(const FindingSelection& only) = 0;
    // Only the finding half of every step: changes nothing on the machine.
    virtual ScanRecords RunCheck() = 0;
};

// What a pass asks of the scan control that runs it.
class PassControl : public ReportSink {
public:
    virtual ScanState& State() = 0;
    virtual Prompter& Prompts() = 0;
    // The pass is the first of a run: it announces and runs the second one.
    virtual bool FirstPass() const = 0;
    virtual void DisableAbortScanForGood() = 0;
    virtual void ContinueScan() = 0;  // the next scan, with its questions
    virtual void EndOfPass() = 0;     // the buttons at the end of every pass
    // A pass's records, once it has done its work (or was aborted); the
    // scan control numbers it as the scan it runs.
    virtual void RecordScan(ScanRecords records) = 0;
};

}  // namespace kestrine
