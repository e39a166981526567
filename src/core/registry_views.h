#pragma once
// The registry views a place is visited in. A 32-bit program's writes under
// HKEY_LOCAL_MACHINE\SOFTWARE land in the 32-bit view on 64-bit Windows, and
// the hijacker is a 32-bit program, so its machine-wide keys and values are
// looked for there too.
#include <string>
#include <vector>

#include "platform/registry.h"

namespace kestrine {

// Native, then Wow32 for a path under HKEY_LOCAL_MACHINE\SOFTWARE; Native
// alone for HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE\SYSTEM, which have one view.
std::vector<platform::RegistryView> RegistryViewsOf(platform::RegistryRoot root, const std::wstring& path);

}  // namespace kestrine
