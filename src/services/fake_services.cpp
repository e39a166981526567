#include "services/fake_services.h"

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "removal/registry_helpers.h"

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

void ReportStop(ReportSink& report, const std::wstring& name, bool stopped) {
    report.AppendReport(L"Stop " + name + (stopped ? L" : Successful!\r\n" : L" : Failed!\r\n"));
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

void StopNamedService(ReportSink& report, const std::wstring& name) {
    const platform::OpenedService manager =
        platform::OpenServiceManager(platform::service_access::ManagerModifyBootConfig);
    StopNamedService(report, name, manager.handle);
}

void StopNamedService(ReportSink& report, const std::wstring& name, const platform::ServiceHandle& manager) {
    platform::ServiceStatus status;
    const platform::OpenedService stopper =
        platform::OpenNamedService(manager, name, platform::service_access::Stop);
    // Whether the request was taken is not looked at: the state below tells.
    if (stopper.result.ok) platform::RequestServiceStop(stopper.handle, status);
    // A name the manager does not know needs no second look; one it would not
    // open for stopping may still open for the state.
    if (!stopper.result.ok && stopper.result.error == platform::kServiceDoesNotExist) return;

    const platform::OpenedService service =
        platform::OpenNamedService(manager, name, platform::service_access::All);
    if (!service.result.ok) return;
    if (!platform::QueryServiceState(service.handle, status).ok) return;
    switch (status.currentState) {
        case platform::service_state::Running:
            ReportStop(report, name, false);
            break;
        case platform::service_state::Stopped:
            ReportStop(report, name, true);
            break;
        case platform::service_state::StopPending:
            ReportStop(report, name, WaitUntilStopped(service.handle, status));
            break;
        default:
            break;
    }
}

void RemoveServiceKeys(ScanState& state, ReportSink& report, Backups& backups) {
    state.ServiceKeysDeleted = 0;
    {
        const platform::OpenedService manager =
            platform::OpenServiceManager(platform::service_access::ManagerModifyBootConfig);
        for (int round = 0; round < kStopRounds; ++round)
            for (const wchar_t* name : kFakeServiceNames) StopNamedService(report, name, manager.handle);
    }

    int number = 0;
    for (const ServiceKeyTarget& target : kServiceKeyTargets) {
        ++number;
        const std::wstring parent = target.parent;
        const std::wstring path = parent + L"\\" + target.subkey;
        // Listed by its parent but not to be opened is still there, and gets its line.
        if (KeyIsGone(RegistryRoot::LocalMachine, path)) continue;
        const bool saved = backups.SaveKey(RegistryRoot::LocalMachine, path);
        {
            const platform::OpenedKey opened =
                platform::OpenKeyWithAccess(RegistryRoot::LocalMachine, parent, platform::key_access::AllKeyRights);
            if (opened.result.ok) platform::DeleteKeyTree(opened.key, target.subkey);
        }
        // Only a key that is not found is gone: one that is still there but
        // now refuses the caller was not deleted.
        if (KeyIsGone(RegistryRoot::LocalMachine, path))
            ++state.ServiceKeysDeleted;
        else
            report.AppendReport(L"Failed to Delete Service Key " + std::to_wstring(number) + L"\r\n");
        ReportBackupOutcome(saved, KeyPlace(RegistryRoot::LocalMachine, path), report);
    }
    if (state.ServiceKeysDeleted != 0)
        report.AppendReport(L"Deleted " + std::to_wstring(state.ServiceKeysDeleted) + L" Service Keys Successfully!\r\n");
}

}  // namespace kestrine
