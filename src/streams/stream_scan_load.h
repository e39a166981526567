#pragma once
// What the stream scan form (Form5) does, apart from its window: the load,
// which runs the whole stream scan and then the scan control's
// ContinueScan, and the close request. Pure: tests drive it with fakes.
#include <functional>
#include <string>
#include <vector>

#include "core/prompts.h"
#include "core/scan_state.h"
#include "streams/stream_scan.h"

namespace kestrine {

// Form5's window as its load works it.
class StreamScanFormView : public StreamScanWindow {
public:
    virtual void SetLastFoundBlack() = 0;            // Label3's text colour
    virtual void ShowModeless() = 0;                 // visible while the load goes on
    virtual void SetProgressMaximum(int maximum) = 0;
};

struct StreamScanLoadParts {
    ScanState& state;
    const std::vector<std::string>& sizeList;  // the reference list's size entries
    NamedStreamSystem& streams;
    FolderLister& folders;
    StreamScanFormView& view;
    std::function<void()> continueScan;  // the report form's ContinueScan
};

// Form5's load: resets StreamFindings, walks the files directly in WinDir and
// calls ContinueScan; returns after it (and the pass it runs) has returned.
// StreamScanRan tells the pass whether the walk really listed the folder.
void RunStreamScanLoad(StreamScanLoadParts parts);

enum class StreamScanClose { Close, Refuse, EndProgram };

inline constexpr const wchar_t* kStreamScanCaption = L"Scanning Alternate Data Streams. Please wait...";
inline constexpr const wchar_t* kStreamScanCloseQuestion = L"Unloading this form will close the program, continue?";

// A close request: asks while ScanStarted is clear (the scan still runs).
StreamScanClose StreamScanCloseRequested(const ScanState& state, Prompter& prompts);

}  // namespace kestrine
