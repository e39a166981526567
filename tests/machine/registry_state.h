#pragma once
// The whole registry as a restore must give it back: each key by its place
// (upper case), with its access list and each value's type and bytes by name.
#include <windows.h>

#include <cwchar>
#include <cwctype>
#include <map>
#include <string>
#include <vector>

#include "core/backups.h"
#include "registry_test_keys.h"

namespace kestrine::testing {

// One key as a restore must give it back: its access list and each value's
// type and bytes by name.
struct KeyState {
    std::wstring dacl;
    std::map<std::wstring, std::wstring> values;
    bool operator==(const KeyState& other) const { return dacl == other.dacl && values == other.values; }
};
using RegistryState = std::map<std::wstring, KeyState>;  // by the key's place, upper case

inline std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

inline void ReadState(platform::RegistryRoot root, const std::wstring& path, RegistryState& out) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(RootHandle(root), path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    KeyState state{DaclText(root, path), {}};
    for (DWORD index = 0;; ++index) {
        std::vector<wchar_t> name(16384);
        std::vector<BYTE> data(65536);
        DWORD nameLength = 16384, size = static_cast<DWORD>(data.size()), type = 0;
        if (::RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
            break;
        std::wstring text = std::to_wstring(type) + L":";
        for (DWORD i = 0; i < size; ++i) {
            wchar_t hex[4];
            std::swprintf(hex, 4, L"%02x", data[i]);
            text += hex;
        }
        state.values[std::wstring(name.data(), nameLength)] = text;
    }
    const std::vector<std::wstring> children = SubkeyNamesOf(key);
    ::RegCloseKey(key);
    out[Upper(KeyPlace(root, path))] = std::move(state);
    for (const std::wstring& child : children) ReadState(root, path + L"\\" + child, out);
}

inline RegistryState WholeRegistry() {
    RegistryState state;
    for (const platform::RegistryRoot root : {platform::RegistryRoot::LocalMachine, platform::RegistryRoot::CurrentUser})
        for (const std::wstring& key : SubkeyNamesOf(RootHandle(root))) ReadState(root, key, state);
    return state;
}

// The keys at or below the place.
inline RegistryState Below(const RegistryState& state, const std::wstring& place) {
    const std::wstring upper = Upper(place);
    RegistryState out;
    for (const auto& [key, keyState] : state)
        if (key == upper || (key.size() > upper.size() && key.compare(0, upper.size(), upper) == 0 &&
                             key[upper.size()] == L'\\'))
            out[key] = keyState;
    return out;
}

inline std::wstring StateText(const RegistryState& state) {
    std::wstring text;
    for (const auto& [key, keyState] : state) {
        text += L"[" + key + L"] " + keyState.dacl + L"\n";
        for (const auto& [name, value] : keyState.values) text += name + L" " + value + L"\n";
    }
    return text;
}

}  // namespace kestrine::testing
