/*
 * Turns a check's records into rows the user can tick, and later cuts a freshly found step down to
 * what was ticked. FindingGroups and KeepSelected share IsFinding, EntryEnd and FindingKey, so an
 * item is judged by the same rules when it is offered and when it is found again. The key text is
 * the only link between a row and a later item, and nothing is stored between calls. A change to
 * the key or to IsFinding therefore alters both what is shown and what is acted on.
 */
#include "core/finding_selection.h"

#include "core/report_renderer.h"

namespace kestrine {
namespace {

// A device entry's keys come innermost first and end with the device key.
constexpr int kDeviceLevel = 0;

// A gone item is out whatever its kind, so that test comes first. A false here means that the user
// gets no row for the item, not that the item is left alone: KeepSelected passes on whatever this
// refuses.
bool IsFinding(const ScanItem& item) {
    if (item.outcome == Outcome::Gone) return false;
    // What the scan would write over is the user's to keep too.
    if (item.kind == ItemKind::BrowserPage) return item.reason.empty();
    // A protected file is kept whatever is ticked.
    if (item.kind == ItemKind::MatchedFile && item.outcome == Outcome::ProtectedKept) return false;
    return IsTrace(item);
}

// Steps with the same title fall into one group when they follow each other, as the two fake file
// steps or the two fixed key steps do. A step not named here gets the last title.
const wchar_t* GroupTitle(PassStep step) {
    switch (step) {
        case PassStep::Streams: return L"Data streams";
        case PassStep::DeviceKeys: return L"Random key entries";
        case PassStep::Services: return L"Fake services";
        case PassStep::FileSweep: return L"Listed files";
        case PassStep::FakeExplorer:
        case PassStep::FakeSystem32: return L"Fake system files";
        case PassStep::HostsAndDecoyPage: return L"Hosts file and decoy page";
        case PassStep::TempFolder: return L"Temp folder";
        case PassStep::FixedKey1:
        case PassStep::FixedKey2: return L"Hijacker keys";
        case PassStep::BrowserPages: return L"Browser pages";
        default: return L"Uninstall keys";
    }
}

const wchar_t* KindText(ItemKind kind) {
    switch (kind) {
        case ItemKind::Stream: return L"Data stream";
        case ItemKind::DeviceKey: return L"Device key";
        case ItemKind::Service: return L"Fake service";
        case ItemKind::ServiceKey: return L"Service key";
        case ItemKind::MatchedFile: return L"Listed file";
        case ItemKind::ServerRegistration: return L"Server registration";
        case ItemKind::StartupValue: return L"Start-up value";
        case ItemKind::FakeFile: return L"Fake system file";
        case ItemKind::Hosts: return L"Hosts file";
        case ItemKind::DecoyPage: return L"Decoy page";
        case ItemKind::TempFolder: return L"Temp folder";
        case ItemKind::FixedKey: return L"Hijacker key";
        case ItemKind::UninstallKey: return L"Uninstall key";
        case ItemKind::BrowserPage: return L"Page to reset";
    }
    // Reached only by a kind the switch does not name; with no default, a compiler that checks
    // enum switches can point at it.
    return L"";
}

std::wstring Counted(std::size_t n, const wchar_t* one, const wchar_t* many) {
    return std::to_wstring(n) + L" " + (n == 1 ? one : many);
}

// "with 1 server registration and 3 start-up values", or nothing.
std::wstring WithParts(const ScanItem& item) {
    std::size_t servers = 0, values = 0;
    for (const ScanItem& part : item.parts) {
        servers += part.kind == ItemKind::ServerRegistration;
        values += part.kind == ItemKind::StartupValue;
    }
    std::wstring with;
    if (servers != 0) with = Counted(servers, L"server registration", L"server registrations");
    // The joining word needs a server count before it: 3 values alone give ", with 3 start-up
    // values".
    if (values != 0) with += (with.empty() ? L"" : L" and ") + Counted(values, L"start-up value", L"start-up values");
    return with.empty() ? with : L", with " + with;
}

// Names are escaped here, as a row's place is shown as it stands. What WithParts adds is fixed
// text and numbers, so it needs no escaping.
std::wstring PlaceOf(const ScanItem& item) {
    switch (item.kind) {
        case ItemKind::Service:
            return EscapeName(item.name);
        case ItemKind::BrowserPage:
            return EscapeName(item.name) + (item.place.view == PlaceView::Wow32 ? L" (32-bit)" : L"") + L" = " +
                   EscapeName(item.data);
        default:
            return EscapeName(PlaceText(item.place)) + WithParts(item);
    }
}

// The items of one device entry: from first up to and with its device key.
std::size_t EntryEnd(const std::vector<ScanItem>& items, std::size_t first) {
    // With item numbers 2, 1, 0, 1, 0, a first of 0 gives 3 and a first of 3 gives 5. For a valid
    // first the result is always larger than first, which is what keeps the callers' loops moving.
    std::size_t end = first;
    while (end < items.size() && items[end].number != kDeviceLevel) ++end;
    return end < items.size() ? end + 1 : end;
}

}  // namespace

std::wstring FindingKey(const ScanItem& item) {
    const ItemPlace& p = item.place;
    // Outcome, number, backup state and parts stay out of the key, as they may differ between two
    // looks at the same item. The data is in it, so a page whose text has changed no longer
    // matches its row.
    std::wstring key = std::to_wstring(static_cast<int>(item.kind)) + L"|" + std::to_wstring(static_cast<int>(p.root)) +
                       L"|" + std::to_wstring(static_cast<int>(p.view));
    // Name "ab" with data "c" gives "|2:ab|1:c", while "a" with "bc" gives "|1:a|2:bc".
    for (const std::wstring* part : {&p.key, &p.value, &p.path, &p.stream, &item.name, &item.data})
        key += L"|" + std::to_wstring(part->size()) + L":" + *part;  // lengths first: no part can pass for two
    return key + L"|" + std::wstring(item.listEntry.begin(), item.listEntry.end());
}

std::vector<FindingGroup> FindingGroups(const ScanRecords& check) {
    std::vector<FindingGroup> groups;
    for (const StepRecord& step : check.steps) {
        std::vector<FindingRow> rows;
        if (step.step == PassStep::DeviceKeys) {
            for (std::size_t first = 0; first < step.items.size();) {
                const std::size_t end = EntryEnd(step.items, first);
                const ScanItem& device = step.items[end - 1];
                // A run of keys that ends without a device key gets no row: EntryEnd then stops at
                // the end of the list, and the last item's number is not the device level.
                if (device.number == kDeviceLevel && IsFinding(device)) {
                    FindingRow row{KindText(device.kind), PlaceOf(device), FindingKey(device)};
                    // The range includes the device key itself, so four items read "with 3 keys
                    // below it".
                    if (end - first > 1) row.place += L", with " + Counted(end - first - 1, L"key below it", L"keys below it");
                    rows.push_back(std::move(row));
                }
                first = end;
            }
        } else {
            for (const ScanItem& item : step.items)
                if (IsFinding(item)) rows.push_back(FindingRow{KindText(item.kind), PlaceOf(item), FindingKey(item)});
        }
        if (rows.empty()) continue;
        const std::wstring title = GroupTitle(step.step);
        // Only the last group is compared, so equal titles merge when their steps are neighbours.
        // A step without rows was skipped above and does not part them.
        if (groups.empty() || groups.back().title != title) groups.push_back(FindingGroup{title, {}});
        for (FindingRow& row : rows) groups.back().rows.push_back(std::move(row));
    }
    return groups;
}

StepRecord KeepSelected(const StepRecord& found, const FindingSelection& selection) {
    StepRecord kept{found.step, {}, found.aborted};
    const auto chosen = [&](const ScanItem& item) { return !IsFinding(item) || selection.count(FindingKey(item)) != 0; };
    if (found.step == PassStep::DeviceKeys) {
        for (std::size_t first = 0; first < found.items.size();) {
            const std::size_t end = EntryEnd(found.items, first);
            // The last item of the range decides for the whole entry; the keys before it are never
            // looked up by themselves.
            if (chosen(found.items[end - 1]))
                kept.items.insert(kept.items.end(), found.items.begin() + static_cast<std::ptrdiff_t>(first),
                                  found.items.begin() + static_cast<std::ptrdiff_t>(end));
            first = end;
        }
        return kept;
    }
    for (const ScanItem& item : found.items)
        if (chosen(item)) kept.items.push_back(item);
    return kept;
}

}  // namespace kestrine
