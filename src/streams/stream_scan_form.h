#pragma once
// Form5, the stream scan window: the last stream recorded, the file being
// examined and the progress of the walk. A thin view: its load and its close
// request are decided in stream_scan_load.
#include <functional>
#include <memory>
#include <string>

#include "streams/stream_scan_load.h"

namespace kestrine {

class Form5 final : public StreamScanFormView {
public:
    // closeRequested decides a close asked for through the close box: true lets the window close.
    explicit Form5(std::function<bool()> closeRequested);  // created hidden
    ~Form5() override;
    Form5(const Form5&) = delete;
    Form5& operator=(const Form5&) = delete;

    // Closes the window without a question; the object stays until it is let go.
    void Close();
    void* Handle() const;

    // StreamScanFormView
    void ShowScanning(const std::wstring& path) override;
    void ShowLastFound(const std::wstring& bareName) override;
    void StepProgress() override;
    void LetEventsRun() override;
    void Pause(std::uint32_t milliseconds) override;
    void SetLastFoundBlack() override;
    void ShowModeless() override;
    void SetProgressMaximum(int maximum) override;

    struct Window;

private:
    std::unique_ptr<Window> window_;
};

}  // namespace kestrine
