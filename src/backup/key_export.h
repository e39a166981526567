#pragma once
// Reading keys and values as they are, for their .reg backups.
#include <optional>
#include <string>
#include <vector>

#include "backup/backup_text.h"
#include "platform/registry.h"

namespace kestrine {

// The key and every key below it, parents first, each with all its values;
// nothing when any of them cannot be read, so a backup is whole or not made.
std::optional<std::vector<RegKeyRecord>> ReadKeyTree(platform::RegistryRoot root, const std::wstring& path);
// One value with its type and bytes; nothing when it cannot be read.
std::optional<RegValueRecord> ReadOneValue(platform::RegistryRoot root, const std::wstring& keyPath,
                                           const std::wstring& name);

}  // namespace kestrine
