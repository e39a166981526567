#pragma once
// The other forms as the scan control reaches them: the about form, the
// stream scan form, the findings window, and the report form's own window as a whole.
#include <vector>

#include "core/finding_selection.h"

namespace kestrine {

class ScanForms {
public:
    virtual ~ScanForms() = default;
    // Shows the about form (modeless) with its Exit button shown or hidden.
    virtual void ShowAboutForm(bool exitButtonVisible) = 0;
    // Takes the report form off the screen for good. Its window stays alive,
    // so a pass that goes on writes into the same report.
    virtual void HideReportForm() = 0;
    // Shows the stream scan form, whose load runs the stream scan
    // and then calls ContinueScan itself. False when this build has no stream
    // scan form: the caller then goes on without a stream scan.
    virtual bool ShowStreamScanForm() = 0;
    // Closes the stream scan form if it is open.
    virtual void CloseStreamScanForm() = 0;
    // A check has found something: its findings, each with a tick box, for
    // the user to remove the ticked ones (ScanController::RemoveSelected) or
    // close. Nothing where no one looks at a window.
    virtual void ShowFindings(const std::vector<FindingGroup>& groups) { (void)groups; }
    // A scan of everything starts: the findings window, if open, has no more to offer.
    virtual void CloseFindings() {}
};

}  // namespace kestrine
