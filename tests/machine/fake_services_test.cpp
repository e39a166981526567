// Stopping the fake services and deleting the odd-named service keys, against
// real services of the prefix (test_service.exe in its modes) and real keys in
// the control sets. The services under the hijacker's names and the keys
// under Services are the prefix's own, so this test runs alone.
#include "services/fake_services.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../fixtures/test_service/planted_service.h"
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

using testing::PlantedControlSets;
using testing::PlantedService;

std::wstring Repeated(const std::wstring& text, int times) {
    std::wstring out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// The step as a pass runs it: found, then acted on; its lines.
std::wstring RemoveKeys(Backups& backups) {
    return testing::Rendered(PassStep::Services, RemoveServiceKeys(FindServiceKeys(), backups));
}

TEST(StopNamedService, ReportsTheStateTheServiceIsLeftIn) {
    struct Case {
        const wchar_t* mode;
        Outcome outcome;  // Stopped: "Stop <name> : Successful!"; Left: "... : Failed!"
        DWORD stateAfter;
    };
    const Case cases[] = {
        {L"stops", Outcome::Stopped, SERVICE_STOPPED},
        {L"slow", Outcome::Stopped, SERVICE_STOPPED},  // stop-pending for a while, then stopped
        {L"refuses", Outcome::Left, SERVICE_RUNNING},
        // Still stop-pending when the wait gives up: the outcome comes from the limit.
        {L"pending", Outcome::Left, SERVICE_STOP_PENDING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::wstring name = testing::UniqueName(L"stop-") + c.mode;
        PlantedService service(name, c.mode);
        EXPECT_EQ(StopNamedService(name), c.outcome);
        EXPECT_EQ(service.State(), c.stateAfter);
    }
}

TEST(StopNamedService, GivesNoLineForAServiceThatDoesNotExist) {
    EXPECT_EQ(StopNamedService(testing::UniqueName(L"no-such-service")), Outcome::Found);
}

TEST(RemoveServiceKeys, AsksEachFakeServiceToStopInSixRounds) {
    // The third name has no service and so no line; the one that stopped is
    // found stopped in the later rounds.
    PlantedService stops(L"Network Security Service", L"stops");
    PlantedService refuses(L"Workstation NetLogon Service", L"refuses");
    ScanState state;
    RecordedReport report;
    testing::RecordingBackups backups;
    report.text = RemoveKeys(backups);
    EXPECT_EQ(report.text, Repeated(L"Stop Network Security Service : Successful!\r\n"
                                      L"Stop Workstation NetLogon Service : Failed!\r\n",
                                      6));
    // Each service's start type (both demand start) is written down before the first request.
    EXPECT_EQ(backups.journal, (std::vector<std::wstring>{L"begin Network Security Service (3)",
                                                          L"begin Workstation NetLogon Service (3)",
                                                          L"done Network Security Service",
                                                          L"done Workstation NetLogon Service"}));
}

// The two names as the hijacker writes them, in code page 1252; the system
// turns them into the characters the registry keeps.
std::wstring FromAnsi(const char* bytes) {
    wchar_t wide[64];
    const int length = ::MultiByteToWideChar(CP_ACP, 0, bytes, -1, wide, 64);
    return std::wstring(wide, length > 0 ? length - 1 : 0);
}
const std::wstring kFirstOdd = FromAnsi("\xBD\x4F\x2E\x23\x9E\x82\x84\x81\xF5\xD8\xC2\xB4\x1E\xE2");
const std::wstring kSecondOdd = FromAnsi("\x4F\x3F\x1E\x92\x8E\x72\x74\xF1\xE5\xC8\xB2\x24\x0E\xD3");

std::wstring ServicesOf(const wchar_t* set) { return std::wstring(set) + L"\\Services\\"; }

TEST(RemoveServiceKeys, DeletesTheOddKeysOfEachControlSetAndCountsEachKeyOnce) {
    using testing::kCurrentSet;
    using testing::kSet001;
    using testing::kSet002;
    struct Planted {
        const wchar_t* set;
        const std::wstring* name;
        bool resists;  // an empty DACL: the deletion fails with 5
    };
    struct Case {
        const char* label;
        PlantedControlSets::Set001 set001;
        std::vector<Planted> keys;
        std::wstring report;
    };
    const Case cases[] = {
        {"the first name in all three sets",
         PlantedControlSets::Set001::Missing,
         {{kCurrentSet, &kFirstOdd, false}, {kSet001, &kFirstOdd, false}, {kSet002, &kFirstOdd, false}},
         L"Deleted 3 Service Keys Successfully!\r\n"},
        {"ControlSet001 is CurrentControlSet",
         PlantedControlSets::Set001::LinkToCurrent,
         {{kCurrentSet, &kFirstOdd, false}, {kCurrentSet, &kSecondOdd, false}, {kSet002, &kSecondOdd, false}},
         L"Deleted 3 Service Keys Successfully!\r\n"},
        {"a key that resists in ControlSet002",
         PlantedControlSets::Set001::Missing,
         {{kCurrentSet, &kFirstOdd, false}, {kSet002, &kSecondOdd, true}},
         L"Failed to Delete Service Key 6\r\nDeleted 1 Service Keys Successfully!\r\n"},
        {"only a key that resists",
         PlantedControlSets::Set001::Missing,
         {{kSet001, &kFirstOdd, true}},
         L"Failed to Delete Service Key 2\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PlantedControlSets sets(c.set001);
        for (const Planted& key : c.keys) {
            const std::wstring path = ServicesOf(key.set) + *key.name;
            sets.Plant(path + L"\\Enum");  // a subkey goes with the key
            if (key.resists) {
                ASSERT_TRUE(testing::SetDaclText(platform::RegistryRoot::LocalMachine, path, L"D:P"));
            }
        }
        ScanState state;
        RecordedReport report;
        report.text = RemoveKeys(Unchecked());
        EXPECT_EQ(report.text, c.report);
        for (const Planted& key : c.keys) {
            const std::wstring path = ServicesOf(key.set) + *key.name;
            EXPECT_EQ(testing::MachineKeyIsThere(path), key.resists) << path.c_str();
        }
    }
}

TEST(RemoveServiceKeys, IsThePassStepOfTheLiveSystem) {
    PlantedControlSets sets;
    const std::wstring path = ServicesOf(testing::kCurrentSet) + kSecondOdd;
    sets.Plant(path);
    PlantedService stops(L"Remote Procedure Call (RPC) Helper", L"stops");
    ScanState state;
    RecordedReport report;
    NoStatus status;
    ReferenceList list;
    SystemNamedStreams streams;
    LivePassSystem system(PassContext{state, report, status, list, Unchecked()}, streams, {});
    report.text = testing::RunStep(system, PassStep::Services);
    EXPECT_EQ(report.text, Repeated(L"Stop Remote Procedure Call (RPC) Helper : Successful!\r\n", 6) +
                                 L"Deleted 1 Service Keys Successfully!\r\n");
    EXPECT_FALSE(testing::MachineKeyIsThere(path));
}

// Another program's key, with values, a subkey and an access list of its own.
struct VictimKey {
    testing::TestKey key{platform::RegistryRoot::LocalMachine, L"victim"};
    std::wstring before;
    VictimKey() {
        const std::wstring child = key.Plant(L"Child");
        const DWORD one = 1;
        testing::PlantValue(key.root(), child, L"Setting", REG_DWORD, &one, sizeof one);
        if (!testing::SetDaclText(key.root(), child, L"D:P(A;;KA;;;WD)(A;;KR;;;BU)"))
            throw std::runtime_error("cannot lock the victim's subkey");
        before = testing::TreeText(key.root(), key.path());
    }
    std::wstring Now() const { return testing::TreeText(key.root(), key.path()); }
};

// Links lead nowhere else, and a key the parent lists but that cannot be
// opened is reported as still there.
TEST(RemoveServiceKeys, DeletesALinkAsTheLinkAndReportsAKeyThatCannotBeOpened) {
    using testing::kCurrentSet;
    using testing::kSet001;
    enum class Shape { IsLink, LinkBelow, Unopenable };
    struct Case {
        const char* label;
        const wchar_t* set;
        const std::wstring* name;
        Shape shape;
        std::wstring report;
        bool left;
    };
    const Case cases[] = {
        {"the key is a link", kCurrentSet, &kFirstOdd, Shape::IsLink, L"Deleted 1 Service Keys Successfully!\r\n",
         false},
        {"a link below the key", kCurrentSet, &kSecondOdd, Shape::LinkBelow,
         L"Deleted 1 Service Keys Successfully!\r\n", false},
        {"listed but not to be opened", kSet001, &kFirstOdd, Shape::Unopenable, L"Failed to Delete Service Key 2\r\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        VictimKey victim;
        PlantedControlSets sets;
        const std::wstring path = ServicesOf(c.set) + *c.name;
        if (c.shape == Shape::IsLink) {
            sets.Plant(ServicesOf(c.set) + L"placeholder");
            testing::PlantKeyLink(platform::RegistryRoot::LocalMachine, path, victim.key.path());
        } else {
            sets.Plant(path + L"\\Enum");
        }
        if (c.shape == Shape::LinkBelow)
            testing::PlantKeyLink(platform::RegistryRoot::LocalMachine, path + L"\\Security", victim.key.path());
        if (c.shape == Shape::Unopenable) {
            ASSERT_TRUE(testing::LockFromRestrictedCaller(platform::RegistryRoot::LocalMachine, path));
        }
        ScanState state;
        RecordedReport report;
        {
            std::unique_ptr<testing::RestrictedCaller> restricted;
            if (c.shape == Shape::Unopenable) restricted = std::make_unique<testing::RestrictedCaller>();
            report.text = RemoveKeys(Unchecked());
        }
        EXPECT_EQ(report.text, c.report);
        EXPECT_EQ(testing::MachineKeyIsThere(path), c.left);
        EXPECT_FALSE(testing::DeleteKeyLink(platform::RegistryRoot::LocalMachine, path)) << "the link itself is gone";
        EXPECT_EQ(victim.Now(), victim.before);
        testing::UnlockAndDelete(platform::RegistryRoot::LocalMachine, path);
    }
}

}  // namespace
}  // namespace kestrine
