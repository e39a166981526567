#pragma once
// Status lines and progress drawn at most every so often: a loop that
// updates them for every item would spend more time drawing than working.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/status_display.h"

namespace kestrine {

class StatusThrottle final : public StatusDisplay {
public:
    // now gives milliseconds from any fixed point.
    StatusThrottle(StatusDisplay& display, std::uint64_t intervalMs, std::function<std::uint64_t()> now);
    // Draws what is still waiting, so the last state is always on screen.
    ~StatusThrottle() override;

    void SetScannedLine(const std::wstring& line) override;
    void SetDoingLine(const std::wstring& line) override;
    void SetProgress(int percent) override;
    // The setters only note a change; these draw it.
    void DrawIfDue();  // when the interval has passed since the last drawing
    void Flush();      // now

private:

    StatusDisplay& display_;
    std::uint64_t intervalMs_;
    std::function<std::uint64_t()> now_;
    std::optional<std::uint64_t> lastDraw_;
    std::optional<std::wstring> scanned_, doing_;
    std::optional<int> progress_;
};

}  // namespace kestrine
