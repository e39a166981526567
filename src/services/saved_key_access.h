#pragma once
// A key's access list (DACL) as it was before the program opened the key up,
// so that a key the program could not delete is not left opened up.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace kestrine {

struct SavedKeyAccess {
    platform::RegistryRoot root = platform::RegistryRoot::LocalMachine;
    std::wstring path;
    std::vector<std::uint8_t> descriptor;  // self-relative, DACL part only
};

// Reads the key's DACL; nothing when the key cannot be opened to read it.
std::optional<SavedKeyAccess> SaveKeyAccess(platform::RegistryRoot root, const std::wstring& keyPath);

// The saved DACL in SDDL form; empty when nothing was saved.
std::wstring AccessListText(const std::optional<SavedKeyAccess>& saved);

// Writes the saved DACL back; false when the key cannot be opened or refuses it.
bool RestoreKeyAccess(const SavedKeyAccess& saved);

}  // namespace kestrine
