#pragma once
// Folders that only SYSTEM and the Administrators may change: what the
// program keeps and later acts on as administrator (backups, kept reports)
// must not be writable by the user's other programs.
#include <string>

#include "platform/errors.h"

namespace kestrine::platform {

// Creates the folder and every missing folder above it, each with a
// protected access list (full control for SYSTEM and Administrators, no
// entries inherited). Folders that already exist are left as they are.
// Succeeds when the folder exists afterwards.
Win32Result CreateProtectedFolder(const std::wstring& path);

// One new folder, made with the protected access list in the same call; its
// parent must exist, and anything already at the path is a failure.
Win32Result MakeProtectedFolder(const std::wstring& path);

}  // namespace kestrine::platform
