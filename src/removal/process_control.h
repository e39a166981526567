#pragma once
// Finding and ending running processes by their image name.
#include <cstdint>
#include <string>

namespace kestrine {

// The id of the first running process whose image name is exactly the name,
// ignoring case; 0 when there is none.
std::uint32_t FindProcessId(const std::wstring& name);

// Ends the process FindProcessId finds for the name, with exit code 0; only
// that one process per call. Does nothing when there is none, and never ends
// the calling program itself. False when there was no process to end.
bool KillProcess(const std::wstring& name);

}  // namespace kestrine
