#pragma once
// The machine's Group Policy settings for the program, read once at start.
#include "core/policies.h"

namespace kestrine {

// The values of kPolicyNames under HKLM\SOFTWARE\Policies\Kestrine (the
// native view, where Group Policy writes them), checked by ReadPolicyValues.
Policies ReadMachinePolicies();

}  // namespace kestrine
