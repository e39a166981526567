#pragma once
// What a cleaner of the pass works with: the run's state, the report, the
// status displays and the lists. Cleaners take this instead of the scan
// controller, so they are tested without a report form.
#include "backup/backups.h"
#include "shell/about_form_model.h"
#include "shell/report_form_model.h"
#include "shell/report_sink.h"
#include "shell/scan_state.h"
#include "shell/status_display.h"

namespace kestrine {

struct PassContext {
    ScanState& state;
    ReportSink& report;
    StatusDisplay& status;
    ReportFormModel& model;       // size list List2, digest list List1, FakeFileFound
    AboutFormModel& aboutModel;   // candidate list List1, protected names List2
    Backups& backups;             // saves each item before it is removed or changed
};

}  // namespace kestrine
