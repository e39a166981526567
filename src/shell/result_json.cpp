/*
 * Turns the facts and scan records of a run into one JSON text. ResultJson writes the run's facts
 * and calls Scan once per scan; Scan walks the steps and passes their items to AddItem, which
 * fills one flat array using Place and the name functions. ordered_json keeps keys in the order
 * they are first assigned, so the order of the statements is the order of the output. Wide text
 * goes through Utf8 first, because dump throws on invalid UTF-8.
 */
#include "shell/result_json.h"

#include <nlohmann/json.hpp>

#include "core/report_renderer.h"

namespace kestrine {
namespace {

using nlohmann::ordered_json;

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD, so the document stays valid UTF-8.
std::string Utf8(const std::wstring& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Windows' wchar_t is UTF-16; elsewhere (the native tests) it holds whole code points.
        std::uint32_t c = static_cast<std::uint32_t>(text[i]);
        // At the last unit next is 0, which is no low surrogate, so a high surrogate there falls
        // through to the replacement branch.
        const auto next = i + 1 < text.size() ? static_cast<std::uint32_t>(text[i + 1]) : 0u;
        if (c >= 0xD800 && c <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
            // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra ++i consumes the low half, which would otherwise be written again as U+FFFD.
            c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
            ++i;
        } else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+20AC, for example, becomes E2 82 AC: the top 4 bits, then two groups of 6.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// An empty stream or value name leaves its key out instead of writing an empty string.
ordered_json Place(const ItemPlace& place) {
    ordered_json json = ordered_json::object();
    if (place.root == PlaceRoot::None) {
        json["path"] = Utf8(place.path);
        if (!place.stream.empty()) json["stream"] = Utf8(place.stream);
        return json;
    }
    // Every root other than None and LocalMachine is written as the current user's, so a new
    // PlaceRoot needs its own case here.
    json["root"] = place.root == PlaceRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
    json["view"] = place.view == PlaceView::Wow32 ? "32-bit" : "native";
    json["key"] = Utf8(place.key);
    if (!place.value.empty()) json["value"] = Utf8(place.value);
    return json;
}

// Goes depth first: an item with two parts adds three neighbouring elements, and only their order
// shows that they belong together. Parts use their owner's step and check for their lines.
void AddItem(const StepRecord& step, const ScanItem& item, bool check, ordered_json& items) {
    ordered_json json;
    json["kind"] = KindName(item.kind);
    // A service has no place but its name in the service manager.
    json["place"] = item.kind == ItemKind::Service ? ordered_json{{"service", Utf8(item.name)}} : Place(item.place);
    json["name"] = Utf8(item.name);
    json["outcome"] = OutcomeName(item.outcome);
    json["backup"] = BackupName(item.backup);
    json["line"] = Utf8(ItemLine(step, item, check));
    items.push_back(std::move(json));
    // What goes with an item (a matched file's registrations and start-up values) follows it.
    for (const ScanItem& part : item.parts) AddItem(step, part, check, items);
}

ordered_json Scan(const ScanRecords& scan) {
    const ScanCounts counts = CountScan(scan);
    ordered_json json;
    json["number"] = scan.number;
    // A scan that did not complete also counts as aborted, even when its aborted flag is false.
    json["aborted"] = scan.aborted || !scan.complete;
    json["counts"] = {{"found", counts.found}, {"removed", counts.removed}, {"left", counts.left},
                      {"errors", counts.errors}};
    // Created as an array so that a scan without items gives [] and not null.
    ordered_json items = ordered_json::array();
    for (const StepRecord& step : scan.steps)
        for (const ScanItem& item : step.items) AddItem(step, item, scan.check, items);
    json["items"] = std::move(items);
    return json;
}

}  // namespace

// These words are part of the output, so renaming one changes what readers of the JSON see.
// Without a default case, a compiler's switch warnings can point out a new enumerator.
const char* KindName(ItemKind kind) {
    switch (kind) {
        case ItemKind::Stream: return "stream";
        case ItemKind::DeviceKey: return "deviceKey";
        case ItemKind::Service: return "service";
        case ItemKind::ServiceKey: return "serviceKey";
        case ItemKind::MatchedFile: return "matchedFile";
        case ItemKind::ServerRegistration: return "serverRegistration";
        case ItemKind::StartupValue: return "startupValue";
        case ItemKind::FakeFile: return "fakeFile";
        case ItemKind::Hosts: return "hosts";
        case ItemKind::DecoyPage: return "decoyPage";
        case ItemKind::TempFolder: return "tempFolder";
        case ItemKind::FixedKey: return "fixedKey";
        case ItemKind::UninstallKey: return "uninstallKey";
        case ItemKind::BrowserPage: return "browserPage";
    }
    return "unknown";
}

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Found: return "found";
        case Outcome::Gone: return "gone";
        case Outcome::Removed: return "removed";
        case Outcome::Left: return "left";
        case Outcome::Failed: return "failed";
        case Outcome::Kept: return "kept";
        case Outcome::RemovedAtRestart: return "removedAtRestart";
        case Outcome::ProtectedKept: return "protectedKept";
        case Outcome::Stopped: return "stopped";
        case Outcome::Reset: return "reset";
        case Outcome::Attempted: return "attempted";
    }
    return "unknown";
}

const char* BackupName(BackupState backup) {
    switch (backup) {
        case BackupState::None: return "none";
        case BackupState::Saved: return "saved";
        case BackupState::Failed: return "failed";
    }
    // A state not listed above reads as no backup, where the other two name functions answer
    // "unknown".
    return "none";
}

std::string ResultJson(const RunFacts& facts, const std::vector<ScanRecords>& scans) {
    ordered_json json;
    json["format"] = 1;
    json["program"] = Utf8(facts.program);
    json["computer"] = Utf8(facts.computer);
    json["user"] = Utf8(facts.user);
    json["elevated"] = facts.elevated;
    json["windows"] = {{"version", Utf8(facts.windows)}, {"bitness", Utf8(facts.bitness)}};
    json["started"] = Utf8(facts.started);
    json["ended"] = Utf8(facts.ended);
    json["list"] = {{"number", facts.listNumber}, {"entries", facts.listEntries}};
    // The mode comes from the run's facts, but item lines follow each scan's own check flag; the
    // caller has to keep the two in agreement.
    json["mode"] = facts.check ? "check" : "scan";
    json["exitCode"] = facts.exitCode;
    ordered_json all = ordered_json::array();
    for (const ScanRecords& scan : scans) all.push_back(Scan(scan));
    json["scans"] = std::move(all);
    return json.dump(2) + "\n";
}

}  // namespace kestrine
