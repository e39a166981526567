/*
 * Prepares the shared state and the window, runs the folder walk, and then hands over to the rest
 * of the pass. It also decides what a close request means while the scan has not yet given way to
 * that pass.
 */
#include "streams/stream_scan_load.h"

#include <limits>

#include "core/settings.h"

namespace kestrine {

void RunStreamScanLoad(StreamScanLoadParts parts) {
    ScanState& state = parts.state;
    // One empty text takes index 0, so the first finding lands at index 1.
    state.StreamFindings.assign(1, std::wstring());
    state.StreamScanRan = false;
    parts.view.SetLastFoundBlack();
    state.ScanStarted = false;
    const std::wstring folder = state.WinDir + L"\\";
    const int files = CountScannedEntries(folder, parts.folders);
    parts.view.ShowModeless();
    // With 10 files the maximum is 11, so the walk alone does not fill the bar.
    parts.view.SetProgressMaximum(files < std::numeric_limits<int>::max() ? files + 1 : files);
    const StreamSizeList sizes(parts.sizeList);
    StreamScanParts scan{state, sizes, parts.streams, parts.folders, parts.view};
    // Stored before continueScan, which is called even when the listing failed.
    state.StreamScanRan = ScanFolderStreams(folder, scan);
    if (parts.continueScan) parts.continueScan();
}

StreamScanClose StreamScanCloseRequested(const ScanState& state, Prompter& prompts) {
    if (state.ScanStarted) return StreamScanClose::Close;
    const PromptAnswer answer = prompts.Ask(
        Prompt{kStreamScanCloseQuestion, settings::ApplicationTitle, PromptButtons::YesNo, PromptIcon::Information});
    return answer == PromptAnswer::Yes ? StreamScanClose::EndProgram : StreamScanClose::Refuse;
}

}  // namespace kestrine
