#pragma once
// The service control manager: opening services by name, asking one to stop,
// and reading its state.
#include <cstdint>
#include <string>

#include "platform/errors.h"
#include "platform/handles.h"

namespace kestrine::platform {

// A manager or service handle: CloseServiceHandle.
struct ServiceHandleTag {
    static void Close(void* handle);
    static void* Invalid() { return nullptr; }
};
using ServiceHandle = OwnedHandle<ServiceHandleTag>;

namespace service_access {
inline constexpr std::uint32_t Connect = 0x0001;                  // SC_MANAGER_CONNECT
inline constexpr std::uint32_t ManagerModifyBootConfig = 0x0020;  // SC_MANAGER_MODIFY_BOOT_CONFIG
inline constexpr std::uint32_t QueryConfig = 0x0001;              // SERVICE_QUERY_CONFIG
inline constexpr std::uint32_t ChangeConfig = 0x0002;             // SERVICE_CHANGE_CONFIG
inline constexpr std::uint32_t QueryStatus = 0x0004;              // SERVICE_QUERY_STATUS
inline constexpr std::uint32_t Stop = 0x0020;                     // SERVICE_STOP
inline constexpr std::uint32_t All = 0x000F003F;                  // SERVICE_ALL_ACCESS
}  // namespace service_access

// ERROR_SERVICE_DOES_NOT_EXIST: no service of that name is installed.
inline constexpr std::uint32_t kServiceDoesNotExist = 1060;

namespace service_state {
inline constexpr std::uint32_t Stopped = 1;
inline constexpr std::uint32_t StopPending = 3;
inline constexpr std::uint32_t Running = 4;
}  // namespace service_state

// SERVICE_STATUS, field for field.
struct ServiceStatus {
    std::uint32_t serviceType = 0;
    std::uint32_t currentState = 0;
    std::uint32_t controlsAccepted = 0;
    std::uint32_t win32ExitCode = 0;
    std::uint32_t serviceSpecificExitCode = 0;
    std::uint32_t checkPoint = 0;
    std::uint32_t waitHint = 0;
};

struct OpenedService {
    Win32Result result;
    ServiceHandle handle;  // empty when the open failed
};

// The local machine's active services database.
OpenedService OpenServiceManager(std::uint32_t access);
OpenedService OpenNamedService(const ServiceHandle& manager, const std::wstring& name, std::uint32_t access);

// ControlService with SERVICE_CONTROL_STOP; the service's answer goes into status.
Win32Result RequestServiceStop(const ServiceHandle& service, ServiceStatus& status);
Win32Result QueryServiceState(const ServiceHandle& service, ServiceStatus& status);

struct ServiceStartType {
    Win32Result result;
    std::uint32_t startType = 0;  // SERVICE_AUTO_START (2), SERVICE_DEMAND_START (3), SERVICE_DISABLED (4), ...
};
// QueryServiceConfigW's start type; the handle needs SERVICE_QUERY_CONFIG.
ServiceStartType QueryServiceStartType(const ServiceHandle& service);
// ChangeServiceConfigW with the start type alone; the handle needs SERVICE_CHANGE_CONFIG.
Win32Result ChangeServiceStartType(const ServiceHandle& service, std::uint32_t startType);

}  // namespace kestrine::platform
