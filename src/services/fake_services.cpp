#include "services/fake_services.h"

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "core/item_places.h"
#include "removal/registry_helpers.h"
#include "services/key_reading.h"

namespace kestrine {
namespace {

using platform::RegistryRoot;

constexpr const wchar_t* kFakeServiceNames[] = {
    L"Network Security Service",
    L"Workstation NetLogon Service",
    L"Remote Procedure Call (RPC) Helper",
};
constexpr int kStopRounds = 6;

// The code points the registry keeps for the two names, which the hijacker
// writes as code-page-1252 bytes.
constexpr wchar_t kFirstOddKeyName[] = {0x00BD, 0x004F, 0x002E, 0x0023, 0x017E, 0x201A, 0x201E, 0x0081,
                                        0x00F5, 0x00D8, 0x00C2, 0x00B4, 0x001E, 0x00E2, 0};
constexpr wchar_t kSecondOddKeyName[] = {0x004F, 0x003F, 0x001E, 0x2019, 0x017D, 0x0072, 0x0074, 0x00F1,
                                         0x00E5, 0x00C8, 0x00B2, 0x0024, 0x000E, 0x00D3, 0};

struct ServiceKeyTarget {
    const wchar_t* parent;
    const wchar_t* subkey;
};
// In this order; the failure line names the target by its place, from 1.
constexpr ServiceKeyTarget kServiceKeyTargets[] = {
    {L"SYSTEM\\CurrentControlSet\\Services", kFirstOddKeyName},
    {L"SYSTEM\\ControlSet001\\Services", kFirstOddKeyName},
    {L"SYSTEM\\ControlSet002\\Services", kFirstOddKeyName},
    {L"SYSTEM\\CurrentControlSet\\Services", kSecondOddKeyName},
    {L"SYSTEM\\ControlSet001\\Services", kSecondOddKeyName},
    {L"SYSTEM\\ControlSet002\\Services", kSecondOddKeyName},
};

Outcome StopOutcome(bool stopped) { return stopped ? Outcome::Stopped : Outcome::Left; }

// The sets whose keys are one another's are walked once (see below).
const std::vector<std::wstring> kControlSets = {
    L"SYSTEM\\CurrentControlSet",
    L"SYSTEM\\ControlSet001",
    L"SYSTEM\\ControlSet002",
};

bool ParentIsInSet(const wchar_t* parent, const std::wstring& set) {
    return std::wstring(parent).rfind(set + L"\\", 0) == 0;
}

// Queries until the service has stopped, letting the windows repaint between
// queries; false when it has not stopped within the limit.
bool WaitUntilStopped(const platform::ServiceHandle& service, platform::ServiceStatus& status) {
    const std::uint64_t start = platform::MonotonicMilliseconds();
    for (;;) {
        platform::WaitRepaintingOnly(kStopPollIntervalMs);
        if (platform::QueryServiceState(service, status).ok && status.currentState == platform::service_state::Stopped)
            return true;
        if (platform::MonotonicMilliseconds() - start >= kStopWaitLimitMs) return false;
    }
}

}  // namespace

Outcome StopNamedService(const std::wstring& name) {
    const platform::OpenedService manager =
        platform::OpenServiceManager(platform::service_access::ManagerModifyBootConfig);
    return StopNamedService(name, manager.handle);
}

Outcome StopNamedService(const std::wstring& name, const platform::ServiceHandle& manager) {
    platform::ServiceStatus status;
    const platform::OpenedService stopper =
        platform::OpenNamedService(manager, name, platform::service_access::Stop);
    // Whether the request was taken is not looked at: the state below tells.
    if (stopper.result.ok) platform::RequestServiceStop(stopper.handle, status);
    // A name the manager does not know needs no second look; one it would not
    // open for stopping may still open for the state.
    if (!stopper.result.ok && stopper.result.error == platform::kServiceDoesNotExist) return Outcome::Found;

    const platform::OpenedService service =
        platform::OpenNamedService(manager, name, platform::service_access::All);
    if (!service.result.ok) return Outcome::Found;
    if (!platform::QueryServiceState(service.handle, status).ok) return Outcome::Found;
    switch (status.currentState) {
        case platform::service_state::Running:
            return StopOutcome(false);
        case platform::service_state::Stopped:
            return StopOutcome(true);
        case platform::service_state::StopPending:
            return StopOutcome(WaitUntilStopped(service.handle, status));
        default:
            return Outcome::Found;
    }
}

std::vector<ScanItem> FindServiceKeys() {
    std::vector<ScanItem> found;
    {
        const platform::OpenedService manager = platform::OpenServiceManager(platform::service_access::Connect);
        // Without the service manager nothing can be said of the services.
        for (const wchar_t* name : kFakeServiceNames) {
            if (!manager.result.ok) break;
            const platform::OpenedService service =
                platform::OpenNamedService(manager.handle, name, platform::service_access::QueryStatus);
            if (!service.result.ok && service.result.error == platform::kServiceDoesNotExist) continue;
            ScanItem item;
            item.kind = ItemKind::Service;
            item.name = name;
            platform::ServiceStatus status;
            // One that will not tell its state is taken to run: the stop rounds will say.
            item.running = !(service.result.ok && platform::QueryServiceState(service.handle, status).ok &&
                             status.currentState == platform::service_state::Stopped);
            found.push_back(std::move(item));
        }
    }
    int number = 0;
    for (const ServiceKeyTarget& target : kServiceKeyTargets) {
        ++number;
        // A set that is another's link would show the same key twice.
        bool linked = false;
        for (const std::wstring& set : kControlSets)
            linked = linked || (ParentIsInSet(target.parent, set) && IsLinkToAnotherControlSet(set, kControlSets));
        if (linked) continue;
        const std::wstring path = std::wstring(target.parent) + L"\\" + target.subkey;
        // Listed by its parent but not to be opened is still there.
        if (KeyIsGone(RegistryRoot::LocalMachine, path)) continue;
        ScanItem item;
        item.kind = ItemKind::ServiceKey;
        item.place = KeyItemPlace(RegistryRoot::LocalMachine, path);
        item.name = path;
        item.number = number;
        found.push_back(std::move(item));
    }
    return found;
}

std::vector<ScanItem> RemoveServiceKeys(const std::vector<ScanItem>& found, Backups& backups) {
    std::vector<ScanItem> done = found;
    {
        const platform::OpenedService manager =
            platform::OpenServiceManager(platform::service_access::ManagerModifyBootConfig);
        // Written down before the first request: a service the rounds leave
        // with another start type gets its own back at the next start.
        std::vector<JournalEntry> changes;
        for (const ScanItem& item : done) {
            if (item.kind != ItemKind::Service) continue;
            const platform::OpenedService service =
                platform::OpenNamedService(manager.handle, item.name, platform::service_access::QueryConfig);
            const platform::ServiceStartType start =
                service.result.ok ? platform::QueryServiceStartType(service.handle) : platform::ServiceStartType{};
            if (!start.result.ok) continue;
            changes.push_back(JournalEntry{JournalKind::Service, item.name, std::to_wstring(start.startType)});
            backups.JournalBegin(changes.back());
        }
        for (int round = 0; round < kStopRounds; ++round) {
            for (ScanItem& item : done)
                if (item.kind == ItemKind::Service) item.rounds.push_back(StopNamedService(item.name, manager.handle));
            for (const JournalEntry& change : changes) backups.JournalChanged(change);
        }
        // The state the last round left it in.
        for (ScanItem& item : done)
            if (item.kind == ItemKind::Service && !item.rounds.empty()) item.outcome = item.rounds.back();
        for (const JournalEntry& change : changes) backups.JournalDone(change);
    }
    for (ScanItem& item : done) {
        if (item.kind != ItemKind::ServiceKey) continue;
        const std::wstring& path = item.place.key;
        if (KeyIsGone(RegistryRoot::LocalMachine, path)) {
            item.outcome = Outcome::Gone;
            continue;
        }
        const ServiceKeyTarget& target = kServiceKeyTargets[item.number - 1];
        item.backup = BackupStateOf(backups.SaveKey(RegistryRoot::LocalMachine, path));
        {
            const platform::OpenedKey opened = platform::OpenKeyWithAccess(
                RegistryRoot::LocalMachine, target.parent, platform::key_access::AllKeyRights);
            if (opened.result.ok) platform::DeleteKeyTree(opened.key, target.subkey);
        }
        // Only a key that is not found is gone: one that is still there but
        // now refuses the caller was not deleted.
        item.outcome = KeyIsGone(RegistryRoot::LocalMachine, path) ? Outcome::Removed : Outcome::Left;
    }
    return done;
}

}  // namespace kestrine
