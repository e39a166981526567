#pragma once
// What a cleaner of the pass works with: the run's state, the report, the
// status displays, the reference list and the backups. Cleaners take this
// instead of the scan controller, so they are tested without a report form.
#include "core/backups.h"
#include "core/reference_list.h"
#include "core/report_sink.h"
#include "core/scan_state.h"
#include "core/status_display.h"

namespace kestrine {

struct PassContext {
    ScanState& state;
    ReportSink& report;
    StatusDisplay& status;
    const ReferenceList& list;  // what the file sweep matches against
    Backups& backups;           // saves each item before it is removed or changed
};

}  // namespace kestrine
