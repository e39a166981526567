// Removing the hijacker's device entries under Enum\Root, against real keys in
// the prefix's control sets. Entry names start with this run's unique name, so
// the prefix's own entries, which never match, are only read. Keys under
// SYSTEM belong to the whole prefix, so this test runs alone.
#include "services/random_device_keys.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "backup/key_export.h"
#include "control_set_keys.h"
#include "pass/live_pass_system.h"
#include "streams/system_named_streams.h"
#include "test_support.h"
#include "recorded_report.h"

namespace kestrine {
namespace {

using testing::RecordedReport;
using testing::NoStatus;

// Backups these tests do not look at.
Backups& Unchecked() {
    static testing::RecordingBackups backups;
    return backups;
}

using platform::RegistryRoot;
using testing::PlantedControlSets;

std::wstring EnumRoot(const wchar_t* set) { return std::wstring(set) + L"\\Enum\\Root"; }
const std::wstring kCurrentRoot = EnumRoot(testing::kCurrentSet);

struct Entry {
    std::wstring name;
    std::wstring description;  // REG_SZ, or the strings of a REG_MULTI_SZ split by '\n'
    bool multiString = false;
    bool withInstance = true;
    bool withDescription = true;
    bool withControl = true;
};

// Plants the device key, its instance "0000" with "DeviceDesc" and its
// "0000\Control"; returns the device key's path.
std::wstring PlantEntry(PlantedControlSets& sets, const std::wstring& root, const Entry& entry) {
    const std::wstring device = root + L"\\" + entry.name;
    if (!entry.withInstance) {
        sets.Plant(device);
        return device;
    }
    sets.Plant(entry.withControl ? device + L"\\0000\\Control" : device + L"\\0000");
    if (!entry.withDescription) return device;
    std::wstring data = entry.description;
    DWORD type = REG_SZ;
    if (entry.multiString) {
        for (wchar_t& c : data)
            if (c == L'\n') c = L'\0';
        data += L'\0';  // the list's closing NUL; the string's own comes from c_str()
        type = REG_MULTI_SZ;
    }
    testing::PlantValue(RegistryRoot::LocalMachine, device + L"\\0000", L"DeviceDesc", type, data.c_str(),
                        static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    return device;
}

bool KeyIsThere(const std::wstring& path) { return testing::MachineKeyIsThere(path); }

// The step as a pass runs it: found, then removed; its lines.
std::wstring RemoveEntries(Backups& backups) {
    return testing::Rendered(PassStep::DeviceKeys, RemoveRandomKeyEntries(FindRandomKeyEntries(), backups));
}

TEST(RemoveRandomKeyEntries, RemovesTheEntriesAMarkingDescriptionNamesAndNoOther) {
    const std::wstring stem = testing::UniqueName(L"dev-");
    struct Case {
        Entry entry;
        int keysRemoved;  // 0: the entry is left as it is
    };
    const std::vector<Case> cases = {
        {{stem + L"nss", L"Network Security Service (NSS)"}, 3},
        {{stem + L"netlogon", L"Workstation NetLogon Service"}, 3},
        {{stem + L"rpc", L"Remote Procedure Call (RPC) Helper", false, true, true, false}, 2},  // no Control key
        {{stem + L"ns", L"Network Security Service"}, 3},
        {{stem + L"multi", L"Network Security Service\nsecond string", true}, 3},
        {{stem + L"nss|pipe", L"Network Security Service (NSS)"}, 3},
        // A name of 255 characters, the longest the registry makes, sorts
        // before the entries above and must not end the walk.
        {{stem + L"a" + std::wstring(255 - stem.size() - 1, L'x'), L"Workstation NetLogon Service"}, 3},
        {{stem + L"lower", L"network security service"}, 0},
        {{stem + L"blank", L"Network Security Service "}, 0},
        {{stem + L"start", L"Network Security"}, 0},
        {{stem + L"nodesc", L"", false, true, false}, 0},
        {{stem + L"noinstance", L"", false, false}, 0},
    };
    PlantedControlSets sets;
    int expected = 0;
    for (const Case& c : cases) {
        PlantEntry(sets, kCurrentRoot, c.entry);
        expected += c.keysRemoved;
    }
    ScanState state;
    RecordedReport report;
    testing::RecordingBackups backups;
    report.text = RemoveEntries(backups);
    EXPECT_EQ(report.text, L"Removed " + std::to_wstring(expected) + L" Random Key Entries\r\n");
    EXPECT_EQ(backups.calls.size(), static_cast<std::size_t>(expected)) << "every key is saved before it goes";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.name.c_str());
        const std::wstring device = kCurrentRoot + L"\\" + c.entry.name;
        EXPECT_EQ(KeyIsThere(device), c.keysRemoved == 0);
        if (c.keysRemoved == 0 && c.entry.withDescription && c.entry.withInstance) {
            EXPECT_TRUE(KeyIsThere(device + L"\\0000\\Control"));
        }
    }
}

TEST(RemoveRandomKeyEntries, WritesNothingWhenNoEntryMatches) {
    PlantedControlSets sets;
    PlantEntry(sets, kCurrentRoot, {testing::UniqueName(L"dev-other"), L"Some Real Device"});
    ScanState state;
    RecordedReport report;
    report.text = RemoveEntries(Unchecked());
    EXPECT_EQ(report.text, L"");
}

TEST(RemoveRandomKeyEntries, WalksEachControlSetAndCountsAKeyTwoSetsShareOnce) {
    // ControlSet001 is CurrentControlSet here: the entry removed through the
    // current set is not found again when 001 is walked. The copy in
    // ControlSet002 is a key of its own.
    PlantedControlSets sets(PlantedControlSets::Set001::LinkToCurrent);
    const std::wstring name = testing::UniqueName(L"dev-shared");
    PlantEntry(sets, kCurrentRoot, {name, L"Network Security Service"});
    PlantEntry(sets, EnumRoot(testing::kSet002), {name, L"Network Security Service", false, true, true, false});
    ASSERT_TRUE(KeyIsThere(EnumRoot(testing::kSet001) + L"\\" + name + L"\\0000\\Control"));
    ScanState state;
    RecordedReport report;
    report.text = RemoveEntries(Unchecked());
    EXPECT_EQ(report.text, L"Removed 5 Random Key Entries\r\n");
    EXPECT_FALSE(KeyIsThere(kCurrentRoot + L"\\" + name));
    EXPECT_FALSE(KeyIsThere(EnumRoot(testing::kSet002) + L"\\" + name));
}

TEST(RemoveRandomKeyEntries, OpensUpLockedKeysAndReportsTheOnesThatStay) {
    // An empty DACL gives way to the grant. An explicit denial for the
    // Administrators stays in front of the grant's entry: that key stays, and
    // so do the keys holding it. They are reported and get their access
    // lists back. (A locked instance key hides its description, so its entry
    // is not a candidate at all.)
    const std::wstring locked = L"D:P";
    const std::wstring denying = L"D:P(D;;KR;;;BA)(A;;KA;;;BA)";
    struct Case {
        const char* label;
        const wchar_t* dacls[3];  // control, instance, device key; nullptr: as created
        std::vector<std::wstring> stay;  // paths below the device key, "" for the device key itself
        int removed;
    };
    const wchar_t* asCreated = nullptr;
    const Case cases[] = {
        {"the control and device keys locked", {locked.c_str(), asCreated, locked.c_str()}, {}, 3},
        {"the control key denies", {denying.c_str(), asCreated, asCreated}, {L"\\0000\\Control", L"\\0000", L""}, 0},
        // The instance key goes all the same: its parent need not be read.
        {"the device key denies", {asCreated, asCreated, denying.c_str()}, {L""}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PlantedControlSets sets;
        const std::wstring device = PlantEntry(sets, kCurrentRoot, {testing::UniqueName(L"dev-locked"),
                                                                    L"Remote Procedure Call (RPC) Helper"});
        const std::wstring keys[] = {device + L"\\0000\\Control", device + L"\\0000", device};
        for (int i = 0; i < 3; ++i) {
            if (c.dacls[i]) {
                ASSERT_TRUE(testing::SetDaclText(RegistryRoot::LocalMachine, keys[i], c.dacls[i]));
            }
        }
        std::wstring before[3];
        for (int i = 0; i < 3; ++i) before[i] = testing::DaclText(RegistryRoot::LocalMachine, keys[i]);

        ScanState state;
        RecordedReport report;
        testing::RecordingBackups backups;
        report.text = RemoveEntries(backups);
        if (c.stay.empty()) {
            EXPECT_EQ(backups.accessListsBefore, (std::vector<std::wstring>{before[0], before[1], before[2]}))
                << "each key is saved with the access list it had before it was opened up";
        }

        std::wstring expected;
        for (const std::wstring& below : c.stay) expected += L"Failed to Delete Random Key " + device + below + L"\r\n";
        if (c.removed != 0) expected += L"Removed " + std::to_wstring(c.removed) + L" Random Key Entries\r\n";
        EXPECT_EQ(report.text, expected);
        for (int i = 0; i < 3; ++i) {
            if (!KeyIsThere(keys[i])) continue;
            EXPECT_EQ(testing::DaclText(RegistryRoot::LocalMachine, keys[i]), before[i]) << keys[i].c_str();
        }
        for (const std::wstring& below : c.stay) EXPECT_TRUE(KeyIsThere(device + below)) << below.c_str();
    }
}

// Backups that save what can be read as it is, as a real backup does, and
// note the access lists of all of an entry's keys (Control, 0000, the device
// key) at each call: what a run that ended at that moment would leave.
class AccessWatchingBackups final : public Backups {
public:
    explicit AccessWatchingBackups(std::vector<std::wstring> keys) : keys_(std::move(keys)) {}
    void BeginPass() override {}
    bool SaveFile(const std::wstring&) override { return true; }
    bool SaveKey(RegistryRoot, const std::wstring&) override { return true; }
    bool SaveOpenedUpKey(RegistryRoot root, const std::wstring& path, const std::wstring&) override {
        const wchar_t* levels[] = {L"Control", L"0000", L"device"};
        std::wstring seen = L"?:";
        for (std::size_t i = 0; i < keys_.size() && i < 3; ++i)
            if (keys_[i] == path) seen = std::wstring(levels[i]) + L":";
        for (const std::wstring& key : keys_)
            seen += L" " + (KeyIsThere(key) ? testing::DaclText(RegistryRoot::LocalMachine, key) : L"gone");
        seen_.push_back(seen);
        return ReadKeyTree(root, path).has_value();
    }
    bool SaveValue(RegistryRoot, const std::wstring&, const std::wstring&) override { return true; }
    std::wstring Folder() const override { return L""; }
    const std::vector<std::wstring>& seen() const { return seen_; }

private:
    std::vector<std::wstring> keys_;
    std::vector<std::wstring> seen_;
};

TEST(RemoveRandomKeyEntries, OpensUpOneKeyAtATimeForTheAdministratorsOnly) {
    // The keys can be read: each is saved before anything is opened up. The
    // locked ones are saved once opened up, and then only the key at hand is
    // open, to the Administrators alone.
    struct Case {
        const char* label;
        bool locked;
        std::vector<std::wstring> seen;  // at each backup: the key saved, then Control, 0000, device
    };
    const std::wstring plain = L"D:(A;;KA;;;SY)(A;;KA;;;BA)(A;;KR;;;WD)";
    const std::wstring opened = L"D:P(A;CI;GA;;;BA)";
    const Case cases[] = {
        {"readable keys", false,
         {L"Control: " + plain + L" " + plain + L" " + plain, L"0000: gone " + plain + L" " + plain,
          L"device: gone gone " + plain}},
        {"locked keys", true,
         {L"Control: D:P D:P D:P", L"Control: " + opened + L" D:P D:P", L"0000: gone D:P D:P",
          L"0000: gone " + opened + L" D:P", L"device: gone gone D:P", L"device: gone gone " + opened}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PlantedControlSets sets;
        const std::wstring device =
            PlantEntry(sets, kCurrentRoot, {testing::UniqueName(L"dev-watch"), L"Network Security Service"});
        const std::vector<std::wstring> keys = {device + L"\\0000\\Control", device + L"\\0000", device};
        const std::vector<ScanItem> found = FindRandomKeyEntries();
        for (const std::wstring& key : keys)
            ASSERT_TRUE(testing::SetDaclText(RegistryRoot::LocalMachine, key, c.locked ? L"D:P" : plain));
        AccessWatchingBackups backups(keys);
        const std::wstring lines = testing::Rendered(PassStep::DeviceKeys, RemoveRandomKeyEntries(found, backups));
        EXPECT_EQ(lines, L"Removed 3 Random Key Entries\r\n");
        EXPECT_EQ(backups.seen(), c.seen);
        EXPECT_FALSE(KeyIsThere(device));
    }
}

// Another program's key that looks like an entry from every level a link
// could point it in at, with an access list of its own on one subkey.
struct VictimKey {
    testing::TestKey key{RegistryRoot::LocalMachine, L"victim"};
    std::wstring before;
    VictimKey() {
        const std::wstring description = L"Network Security Service";
        const auto size = static_cast<DWORD>((description.size() + 1) * sizeof(wchar_t));
        key.Plant(L"0000\\Control");
        key.Plant(L"Control");
        testing::PlantValue(RegistryRoot::LocalMachine, key.path(), L"DeviceDesc", REG_SZ, description.c_str(), size);
        testing::PlantValue(RegistryRoot::LocalMachine, key / L"0000", L"DeviceDesc", REG_SZ, description.c_str(),
                            size);
        if (!testing::SetDaclText(RegistryRoot::LocalMachine, key / L"0000\\Control", L"D:P(A;;KA;;;WD)(A;;KR;;;BU)"))
            throw std::runtime_error("cannot lock the victim's subkey");
        before = testing::TreeText(RegistryRoot::LocalMachine, key.path());
    }
    std::wstring Now() const { return testing::TreeText(RegistryRoot::LocalMachine, key.path()); }
};

TEST(RemoveRandomKeyEntries, DeletesLinksAsLinksAndReportsAControlKeyThatCannotBeOpened) {
    enum class Shape { ControlIsLink, InstanceIsLink, DeviceIsLink, ControlUnopenable };
    struct Case {
        const char* label;
        Shape shape;
        std::vector<std::wstring> stay;  // paths below the device key, "" for the device key itself
        int removed;
    };
    const Case cases[] = {
        {"the control key is a link", Shape::ControlIsLink, {}, 3},
        {"the instance key is a link", Shape::InstanceIsLink, {}, 2},
        {"the device key is a link", Shape::DeviceIsLink, {}, 1},
        {"the control key cannot be opened", Shape::ControlUnopenable, {L"\\0000\\Control", L"\\0000", L""}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        VictimKey victim;
        PlantedControlSets sets;
        const std::wstring device = kCurrentRoot + L"\\" + testing::UniqueName(L"dev-link");
        switch (c.shape) {
            case Shape::ControlIsLink:
                sets.Plant(device + L"\\0000");
                testing::PlantKeyLink(RegistryRoot::LocalMachine, device + L"\\0000\\Control", victim.key.path());
                break;
            case Shape::InstanceIsLink:
                sets.Plant(device);
                testing::PlantKeyLink(RegistryRoot::LocalMachine, device + L"\\0000", victim.key.path());
                break;
            case Shape::DeviceIsLink:
                testing::PlantKeyLink(RegistryRoot::LocalMachine, device, victim.key.path());
                break;
            case Shape::ControlUnopenable:
                sets.Plant(device + L"\\0000\\Control");
                ASSERT_TRUE(testing::LockFromRestrictedCaller(RegistryRoot::LocalMachine, device + L"\\0000\\Control"));
                break;
        }
        if (c.shape != Shape::InstanceIsLink && c.shape != Shape::DeviceIsLink) {
            const std::wstring description = L"Network Security Service (NSS)";
            testing::PlantValue(RegistryRoot::LocalMachine, device + L"\\0000", L"DeviceDesc", REG_SZ,
                                description.c_str(), static_cast<DWORD>((description.size() + 1) * sizeof(wchar_t)));
        }

        ScanState state;
        RecordedReport report;
        {
            std::unique_ptr<testing::RestrictedCaller> restricted;
            if (c.shape == Shape::ControlUnopenable) restricted = std::make_unique<testing::RestrictedCaller>();
            report.text = RemoveEntries(Unchecked());
        }

        std::wstring expected;
        for (const std::wstring& below : c.stay) expected += L"Failed to Delete Random Key " + device + below + L"\r\n";
        if (c.removed != 0) expected += L"Removed " + std::to_wstring(c.removed) + L" Random Key Entries\r\n";
        EXPECT_EQ(report.text, expected);
        EXPECT_EQ(victim.Now(), victim.before);
        EXPECT_EQ(KeyIsThere(device), !c.stay.empty());
        for (const std::wstring& below : c.stay) EXPECT_TRUE(KeyIsThere(device + below)) << below.c_str();
        testing::DeleteKeyLink(RegistryRoot::LocalMachine, device);
    }
}

TEST(RemoveRandomKeyEntries, IsThePassStepOfTheLiveSystem) {
    PlantedControlSets sets;
    const std::wstring device =
        PlantEntry(sets, kCurrentRoot, {testing::UniqueName(L"dev-pass"), L"Workstation NetLogon Service"});
    ScanState state;
    RecordedReport report;
    NoStatus status;
    ReferenceList list;
    SystemNamedStreams streams;
    LivePassSystem system(PassContext{state, report, status, list, Unchecked()}, streams, {});
    report.text = testing::RunStep(system, PassStep::DeviceKeys);
    EXPECT_EQ(report.text, L"Removed 3 Random Key Entries\r\n");
    EXPECT_FALSE(KeyIsThere(device));
}

}  // namespace
}  // namespace kestrine
