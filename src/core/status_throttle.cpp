/*
 * Holds back status updates so that a busy loop does not draw each one. The setters overwrite a
 * waiting value, and Flush passes on the newest of each kind.
 */
#include "core/status_throttle.h"

namespace kestrine {

StatusThrottle::StatusThrottle(StatusDisplay& display, std::uint64_t intervalMs, std::function<std::uint64_t()> now)
    : display_(display), intervalMs_(intervalMs), now_(std::move(now)) {}

// The display is drawn to here, so it must outlive this object.
StatusThrottle::~StatusThrottle() { Flush(); }

void StatusThrottle::SetScannedLine(const std::wstring& line) {
    scanned_ = line;
}

void StatusThrottle::SetDoingLine(const std::wstring& line) {
    doing_ = line;
}

void StatusThrottle::SetProgress(int percent) {
    progress_ = percent;
}

void StatusThrottle::DrawIfDue() {
    // With an interval of 100, a drawing at 1000 holds calls back until 1100.
    if (lastDraw_ && now_() - *lastDraw_ < intervalMs_) return;
    Flush();
}

void StatusThrottle::Flush() {
    if (!scanned_ && !doing_ && !progress_) return;
    // In the order a caller sets them for one item.
    if (progress_) display_.SetProgress(*progress_);
    if (doing_) display_.SetDoingLine(*doing_);
    if (scanned_) display_.SetScannedLine(*scanned_);
    progress_.reset();
    doing_.reset();
    scanned_.reset();
    lastDraw_ = now_();
}

}  // namespace kestrine
