/*
 * Wraps the service control manager calls, converting between SERVICE_STATUS and the header's own
 * ServiceStatus. OpenServiceManager comes first, its handle opens a service, and that handle goes
 * to the stop, state and start type calls. Errors come back as Win32Result, and opened handles are
 * owned by the ServiceHandle in OpenedService.
 */
#include "platform/services.h"

#include <vector>

#include <windows.h>

namespace kestrine::platform {
namespace {

SC_HANDLE Handle(const ServiceHandle& handle) { return static_cast<SC_HANDLE>(handle.get()); }

// Takes ownership of a freshly opened handle. It must be given the open call's result at once,
// while the last error still belongs to that call.
OpenedService Opened(SC_HANDLE handle) {
    OpenedService out;
    if (handle == nullptr) {
        out.result = Win32Result::Failure(::GetLastError());
        return out;
    }
    out.handle.reset(handle);
    out.result = Win32Result::Success();
    return out;
}

void CopyStatus(const SERVICE_STATUS& from, ServiceStatus& to) {
    to.serviceType = from.dwServiceType;
    to.currentState = from.dwCurrentState;
    to.controlsAccepted = from.dwControlsAccepted;
    to.win32ExitCode = from.dwWin32ExitCode;
    to.serviceSpecificExitCode = from.dwServiceSpecificExitCode;
    to.checkPoint = from.dwCheckPoint;
    to.waitHint = from.dwWaitHint;
}

SERVICE_STATUS ToNative(const ServiceStatus& from) {
    SERVICE_STATUS to{};
    to.dwServiceType = from.serviceType;
    to.dwCurrentState = from.currentState;
    to.dwControlsAccepted = from.controlsAccepted;
    to.dwWin32ExitCode = from.win32ExitCode;
    to.dwServiceSpecificExitCode = from.serviceSpecificExitCode;
    to.dwCheckPoint = from.checkPoint;
    to.dwWaitHint = from.waitHint;
    return to;
}

Win32Result FromBool(BOOL ok) { return ok ? Win32Result::Success() : Win32Result::Failure(::GetLastError()); }

}  // namespace

void ServiceHandleTag::Close(void* handle) { ::CloseServiceHandle(static_cast<SC_HANDLE>(handle)); }

OpenedService OpenServiceManager(std::uint32_t access) {
    return Opened(::OpenSCManagerW(nullptr, SERVICES_ACTIVE_DATABASEW, access));
}

OpenedService OpenNamedService(const ServiceHandle& manager, const std::wstring& name, std::uint32_t access) {
    // An empty manager, as left by a failed OpenServiceManager, is answered here without calling
    // Windows.
    if (!manager) {
        OpenedService none;
        none.result = Win32Result::Failure(ERROR_INVALID_HANDLE);
        return none;
    }
    return Opened(::OpenServiceW(Handle(manager), name.c_str(), access));
}

// Sends the request without waiting for the service to stop: on success the state may still be
// StopPending (3), and QueryServiceState has to be repeated until it reads Stopped (1).
Win32Result RequestServiceStop(const ServiceHandle& service, ServiceStatus& status) {
    // Starts from the caller's values because ControlService fills the structure for only some
    // failures; when it writes nothing, the copy back leaves status unchanged.
    SERVICE_STATUS native = ToNative(status);
    const BOOL ok = ::ControlService(Handle(service), SERVICE_CONTROL_STOP, &native);
    const Win32Result result = FromBool(ok);
    CopyStatus(native, status);
    return result;
}

Win32Result QueryServiceState(const ServiceHandle& service, ServiceStatus& status) {
    SERVICE_STATUS native = ToNative(status);
    const Win32Result result = FromBool(::QueryServiceStatus(Handle(service), &native));
    CopyStatus(native, status);
    return result;
}

// Calls twice, since the configuration has no fixed size: its strings follow the structure in the
// same buffer.
ServiceStartType QueryServiceStartType(const ServiceHandle& service) {
    ServiceStartType out;
    DWORD needed = 0;
    ::QueryServiceConfigW(Handle(service), nullptr, 0, &needed);
    // The sizing call is expected to fail for lack of a buffer. A size of zero means it failed for
    // another reason, such as a missing access right, and its error is still the last one.
    if (needed == 0) {
        out.result = Win32Result::Failure(::GetLastError());
        return out;
    }
    std::vector<unsigned char> buffer(needed);
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
    out.result = FromBool(::QueryServiceConfigW(Handle(service), config, needed, &needed));
    // Only the number is copied out, so nothing refers to the buffer once it is freed.
    if (out.result.ok) out.startType = config->dwStartType;
    return out;
}

Win32Result ChangeServiceStartType(const ServiceHandle& service, std::uint32_t startType) {
    // SERVICE_NO_CHANGE and the null pointers tell Windows to keep the other settings as they are.
    return FromBool(::ChangeServiceConfigW(Handle(service), SERVICE_NO_CHANGE, startType, SERVICE_NO_CHANGE, nullptr,
                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

}  // namespace kestrine::platform
