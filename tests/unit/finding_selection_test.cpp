// The findings window's rows from a check's records, and what a scan on
// ticked findings keeps of what it finds afresh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/finding_selection.h"

namespace kestrine {
namespace {

// The path serves as both key and name. For device keys the number gives the depth: 0 for the
// device key, 1 for its instance and 2 for the Control key.
ScanItem Key(ItemKind kind, const std::wstring& path, int number = 0) {
    ScanItem item;
    item.kind = kind;
    item.place.root = PlaceRoot::LocalMachine;
    item.place.key = path;
    item.name = path;
    item.number = number;
    return item;
}

ScanItem Service(const std::wstring& name, bool running) {
    ScanItem item;
    item.kind = ItemKind::Service;
    item.name = name;
    item.running = running;
    return item;
}

// Empty data together with a reason describes a page that is not set. Such an item is no finding:
// it gets no row, and a selection does not remove it.
ScanItem Page(const std::wstring& data, const std::wstring& reason = {}) {
    ScanItem item = Key(ItemKind::BrowserPage, L"SOFTWARE\\Microsoft\\Internet Explorer\\Main");
    item.place.value = L"Start Page";
    item.name = L"HKLM Start Page";
    item.data = data;
    item.reason = reason;
    return item;
}

// The outcome decides whether the file is a finding: Found gives a row, ProtectedKept gives none.
ScanItem File(const std::wstring& path, Outcome outcome = Outcome::Found) {
    ScanItem item;
    item.kind = ItemKind::MatchedFile;
    item.place.path = path;
    item.name = path;
    item.outcome = outcome;
    return item;
}

const std::wstring kRoot = L"SYSTEM\\ControlSet001\\Enum\\Root\\";

// A device entry: its Control key, its instance, then the device key.
std::vector<ScanItem> DeviceEntry(const std::wstring& name) {
    // The deepest key comes first and the device key last, so back() of this list is the item
    // whose key stands for the whole entry in a selection.
    return {Key(ItemKind::DeviceKey, kRoot + name + L"\\0000\\Control", 2), Key(ItemKind::DeviceKey, kRoot + name + L"\\0000", 1),
            Key(ItemKind::DeviceKey, kRoot + name, 0)};
}

ScanRecords Check(std::vector<StepRecord> steps) {
    ScanRecords check;
    check.check = true;
    check.number = 1;
    check.complete = true;
    check.steps = std::move(steps);
    return check;
}

TEST(FindingRows, OneRowPerFindingUnderItsStepsHeading) {
    std::vector<ScanItem> devices = DeviceEntry(L"LEGACY_A");
    // The name holds a real carriage return. The expected row shows it as a backslash and an r,
    // two visible characters.
    ScanItem file = File(L"C:\\w\\evil\r.exe");
    ScanItem startup = Key(ItemKind::StartupValue, L"Run");
    startup.place.root = PlaceRoot::CurrentUser;
    // What goes with a file gets no rows of its own but is counted by kind in the file's row. The
    // start-up value is there twice and counts as two, which also tests the plural beside the
    // single registration.
    file.parts = {Key(ItemKind::ServerRegistration, L"SOFTWARE\\Classes\\CLSID\\{X}"), startup, startup};
    ScanItem hsa = Key(ItemKind::UninstallKey, L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\HSA");
    // The path already names Wow6432Node, so the 32-bit view must not make the row show that part
    // a second time.
    hsa.place.view = PlaceView::Wow32;
    // Seven steps give five groups. The empty Streams step gives none, and the two fixed-key steps
    // share one heading. The stopped service, the protected file and the page that is not set
    // leave no row, so six rows remain.
    const ScanRecords check = Check({
        StepRecord{PassStep::Streams, {}, false},
        StepRecord{PassStep::DeviceKeys, devices, false},
        StepRecord{PassStep::Services, {Service(L"Running One", true), Service(L"Stopped One", false)}, false},
        StepRecord{PassStep::FileSweep, {file, File(L"C:\\w\\explorer.exe", Outcome::ProtectedKept)}, false},
        StepRecord{PassStep::FixedKey3, {hsa}, false},
        StepRecord{PassStep::FixedKey4, {Key(ItemKind::UninstallKey, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\SE")}, false},
        StepRecord{PassStep::BrowserPages, {Page(L"http://hijack/"), Page(L"", L"not set")}, false},
    });
    const std::vector<FindingGroup> groups = FindingGroups(check);
    struct Row {
        std::wstring group, kind, place;
    };
    std::vector<Row> rows;
    // Flattening keeps the order of groups and of the rows inside them, so the comparison below
    // checks order as well as text.
    for (const FindingGroup& group : groups)
        for (const FindingRow& row : group.rows) rows.push_back({group.title, row.kind, row.place});
    // The place text depends on the kind: a registry key is written with its full root name, a
    // service by its name alone, and a page as its name followed by the address it holds.
    const std::vector<Row> expected = {
        {L"Random key entries", L"Device key", L"HKEY_LOCAL_MACHINE\\" + kRoot + L"LEGACY_A, with 2 keys below it"},
        {L"Fake services", L"Fake service", L"Running One"},
        // A name from the machine cannot break the row; what goes with the file is counted.
        {L"Listed files", L"Listed file", L"C:\\w\\evil\\r.exe, with 1 server registration and 2 start-up values"},
        {L"Uninstall keys", L"Uninstall key",
         L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\HSA"},
        {L"Uninstall keys", L"Uninstall key", L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\SE"},
        {L"Browser pages", L"Page to reset", L"HKLM Start Page = http://hijack/"},
    };
    // The loop below indexes expected by the number of rows, so a surplus row would read past its
    // end if the test went on.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].group, expected[i].group) << i;
        EXPECT_EQ(rows[i].kind, expected[i].kind) << i;
        EXPECT_EQ(rows[i].place, expected[i].place) << i;
    }
    // Steps that share a heading share one group.
    EXPECT_EQ(groups.size(), 5u);
}

TEST(FindingRows, KeepSelectedDropsTheUntickedAndWhatChangedAndKeepsWhatIsNoFinding) {
    const std::vector<ScanItem> a = DeviceEntry(L"LEGACY_A");
    const std::vector<ScanItem> b = DeviceEntry(L"LEGACY_B");
    std::vector<ScanItem> devices = a;
    devices.insert(devices.end(), b.begin(), b.end());
    // One key is enough for LEGACY_B, that of its device key. A page's key depends on the address
    // it holds, so a page that has changed since it was ticked no longer matches.
    const FindingSelection selection = {FindingKey(b.back()), FindingKey(Service(L"Running One", true)),
                                        FindingKey(Page(L"http://hijack/"))};

    // A device entry goes whole with its device key.
    const StepRecord keptDevices = KeepSelected(StepRecord{PassStep::DeviceKeys, devices, false}, selection);
    ASSERT_EQ(keptDevices.items.size(), 3u);
    // The kept keys stay in their order, subkeys before the device key. The registry's plain key
    // deletion refuses a key that still has subkeys.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(keptDevices.items[i].place.key, b[i].place.key);

    struct Case {
        const char* what;
        StepRecord found;
        std::size_t kept;
    };
    // An item that is no finding has no row to tick, so its absence from the selection says
    // nothing and it is kept. A real finding that is absent, such as "Running Two" or the new
    // file, is dropped.
    const Case cases[] = {
        {"a ticked service", {PassStep::Services, {Service(L"Running One", true)}, false}, 1},
        {"an unticked service", {PassStep::Services, {Service(L"Running Two", true)}, false}, 0},
        // Not running: no finding, and the pass's stop rounds stay as a full scan's.
        {"a service that is not running", {PassStep::Services, {Service(L"Stopped", false)}, false}, 1},
        {"a ticked page as it was", {PassStep::BrowserPages, {Page(L"http://hijack/")}, false}, 1},
        {"a ticked page that now holds another address", {PassStep::BrowserPages, {Page(L"http://other/")}, false}, 0},
        {"a page that is not set", {PassStep::BrowserPages, {Page(L"", L"not set")}, false}, 1},
        {"a file nobody ticked", {PassStep::FileSweep, {File(L"C:\\w\\new.dll")}, false}, 0},
    };
    for (const Case& c : cases) {
        const StepRecord kept = KeepSelected(c.found, selection);
        EXPECT_EQ(kept.items.size(), c.kept) << c.what;
        // The step is kept even when its last item is dropped, so an emptied record still tells
        // which step it belongs to.
        EXPECT_EQ(kept.step, c.found.step) << c.what;
    }
    // An aborted finding stays aborted.
    EXPECT_TRUE(KeepSelected(StepRecord{PassStep::FileSweep, {}, true}, selection).aborted);
}

}  // namespace
}  // namespace kestrine
