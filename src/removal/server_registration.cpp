#include "removal/server_registration.h"

#include "platform/shell.h"

namespace kestrine {

void UnregisterServer(const ScanState& state, void* owner, const std::wstring& path) {
    // A quote cannot be part of a file name; one here could only end the
    // quoted argument early and smuggle in switches of its own.
    if (path.find(L'"') != std::wstring::npos) return;
    platform::ShellRequest request;
    request.owner = owner;
    request.verb = L"open";
    request.file = state.SysDir + L"\\regsvr32.exe";
    request.parameters = L"/u /s \"" + path + L"\"";
    request.show = platform::WindowShow::Normal;
    platform::ShellExecuteItem(request);
}

}  // namespace kestrine
