#include "removal/process_control.h"

#include "platform/processes.h"

namespace kestrine {

std::uint32_t FindProcessId(const std::wstring& name) { return platform::FindProcessByImageName(name); }

bool KillProcess(const std::wstring& name) {
    const std::uint32_t id = FindProcessId(name);
    // A matched file may carry the cleaner's own image name; ending the
    // cleaner would abandon the scan and its report.
    if (id == 0 || id == platform::CurrentProcessId()) return false;
    platform::TerminateProcessById(id, 0);
    return true;
}

}  // namespace kestrine
