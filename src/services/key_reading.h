#pragma once
// Reading what the device-key cleaner decides on: the subkeys of a key and
// one value of a key as text.
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace kestrine {

// The names of the key's subkeys, in enumeration order; none when the key
// cannot be opened. Each name is read whole, however long it is, and a name
// may hold any character.
std::vector<std::wstring> EnumSubkeyNames(platform::RegistryRoot root, const std::wstring& path);

// The value's data as text up to its first NUL, whatever its type; empty
// when the key or value is missing or the data is longer than 260 characters.
std::wstring QueryValueText(platform::RegistryRoot root, const std::wstring& path, const std::wstring& valueName);

// True when the control set key (SYSTEM\ControlSet001, say) is a registry
// link to one of the other sets given: what it holds is found through that
// one, and must not be counted twice (on Windows CurrentControlSet is such a
// link).
bool IsLinkToAnotherControlSet(const std::wstring& set, const std::vector<std::wstring>& sets);

// The text up to, not including, its first NUL.
std::wstring TrimAtNul(std::wstring_view text);

}  // namespace kestrine
