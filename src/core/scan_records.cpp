#include "core/scan_records.h"

namespace kestrine {
namespace {

bool IsError(const ScanItem& item) {
    if (item.outcome == Outcome::Left || item.outcome == Outcome::Failed || item.outcome == Outcome::Kept ||
        item.outcome == Outcome::RemovedAtRestart)
        return true;
    if (item.backup == BackupState::Failed || !item.unsaved.empty()) return true;
    for (const Outcome round : item.rounds)
        if (round == Outcome::Left) return true;
    return false;
}

void CountItem(const ScanItem& item, bool check, ScanCounts& counts) {
    if (IsTrace(item)) {
        ++counts.found;
        switch (item.outcome) {
            case Outcome::Removed:
            case Outcome::Reset:
            case Outcome::RemovedAtRestart:
                ++counts.removed;
                break;
            // A fake service stopped is still registered: the pass does not delete it.
            case Outcome::Stopped:
            case Outcome::Left:
            case Outcome::Failed:
            case Outcome::Kept:
            case Outcome::ProtectedKept:
                ++counts.left;
                break;
            default:
                break;
        }
    }
    // A check only reads: a temp folder it would refuse is the scan's to report.
    if (IsError(item) && !(check && item.kind == ItemKind::TempFolder)) ++counts.errors;
    for (const ScanItem& part : item.parts) CountItem(part, check, counts);
}

}  // namespace

bool IsTrace(const ScanItem& item) {
    if (item.outcome == Outcome::Gone) return false;
    switch (item.kind) {
        case ItemKind::TempFolder:
        case ItemKind::BrowserPage:
            // Every PC has a start page: one that is not the reset address is
            // no sign of the hijacker by itself.
            return false;
        case ItemKind::Service:
            return item.running;
        default:
            return true;
    }
}

ScanCounts CountScan(const ScanRecords& scan) {
    ScanCounts counts;
    for (const StepRecord& step : scan.steps) {
        if (step.aborted) ++counts.errors;
        for (const ScanItem& item : step.items) CountItem(item, scan.check, counts);
    }
    // Nothing recorded must not read as nothing found when nothing was looked at.
    if (scan.streams == StreamScan::NotListed) ++counts.errors;
    return counts;
}

int UnattendedExitCode(const std::vector<ScanRecords>& scans) {
    const ScanRecords* first = nullptr;
    const ScanRecords* second = nullptr;
    for (const ScanRecords& scan : scans) {
        if (scan.number == 1 && !first) first = &scan;
        if (scan.number == 2 && !second) second = &scan;
    }
    if (!first || !second || !first->complete || !second->complete) return 2;
    const ScanCounts one = CountScan(*first);
    const ScanCounts two = CountScan(*second);
    if (one.errors != 0 || two.errors != 0 || two.found != 0) return 2;
    return one.found != 0 ? 1 : 0;
}

int CheckExitCode(const ScanRecords& check) {
    if (!check.complete) return 2;
    const ScanCounts counts = CountScan(check);
    if (counts.found != 0) return 1;
    // Nothing found where not everything could be looked at is no all-clear.
    return counts.errors != 0 ? 2 : 0;
}

}  // namespace kestrine
