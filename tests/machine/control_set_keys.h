#pragma once
// Keys planted under HKLM\SYSTEM in the three control sets the cleaners walk.
// A fresh prefix has only CurrentControlSet, as a key of its own: the test
// creates what else it needs, may make ControlSet001 a registry link to
// CurrentControlSet (so both name the same keys), and removes all it planted.
#include <windows.h>
#include <winternl.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "registry_test_keys.h"

extern "C" NTSTATUS NTAPI NtDeleteKey(HANDLE key);

namespace kestrine::testing {

inline constexpr wchar_t kCurrentSet[] = L"SYSTEM\\CurrentControlSet";
inline constexpr wchar_t kSet001[] = L"SYSTEM\\ControlSet001";
inline constexpr wchar_t kSet002[] = L"SYSTEM\\ControlSet002";

inline bool MachineKeyIsThere(const std::wstring& path) {
    return KeyIsThere(platform::RegistryRoot::LocalMachine, path);
}

class PlantedControlSets {
public:
    enum class Set001 { Missing, LinkToCurrent };

    explicit PlantedControlSets(Set001 set001 = Set001::Missing) {
        if (MachineKeyIsThere(kSet001) || MachineKeyIsThere(kSet002))
            throw std::runtime_error("the prefix already has ControlSet001 or ControlSet002");
        if (set001 == Set001::LinkToCurrent) MakeLink(kSet001);
    }
    ~PlantedControlSets() {
        for (auto it = planted_.rbegin(); it != planted_.rend(); ++it)
            UnlockAndDelete(platform::RegistryRoot::LocalMachine, *it);
        if (linked_) DeleteLink(kSet001);
    }
    PlantedControlSets(const PlantedControlSets&) = delete;
    PlantedControlSets& operator=(const PlantedControlSets&) = delete;

    // Creates the key under HKLM with the parents it lacks; the topmost key
    // that was missing is removed, with all below it, at the end.
    void Plant(const std::wstring& path) {
        for (size_t end = path.find(L'\\'); ; end = path.find(L'\\', end + 1)) {
            const std::wstring prefix = path.substr(0, end);
            if (!MachineKeyIsThere(prefix)) {
                planted_.push_back(prefix);
                break;
            }
            if (end == std::wstring::npos) break;
        }
        CreateKeyAt(platform::RegistryRoot::LocalMachine, path);
    }

private:
    // A volatile link: it would not outlive the prefix's server even if the
    // test died before removing it.
    void MakeLink(const wchar_t* path) {
        HKEY link = nullptr;
        if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_CREATE_LINK | REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS | KEY_CREATE_LINK, nullptr, &link, nullptr) != ERROR_SUCCESS)
            throw std::runtime_error("cannot create a registry link");
        const std::wstring target = L"\\Registry\\Machine\\" + std::wstring(kCurrentSet);
        const LONG status = ::RegSetValueExW(link, L"SymbolicLinkValue", 0, REG_LINK,
                                             reinterpret_cast<const BYTE*>(target.c_str()),
                                             static_cast<DWORD>(target.size() * sizeof(wchar_t)));
        linked_ = true;
        ::RegCloseKey(link);
        if (status != ERROR_SUCCESS) {
            DeleteLink(path);
            throw std::runtime_error("cannot point the registry link");
        }
    }

    // Deletes the link itself, never what it points to: only a key opened as
    // a link, that holds the link value, is deleted.
    static void DeleteLink(const wchar_t* path) {
        HKEY link = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, REG_OPTION_OPEN_LINK, DELETE | KEY_QUERY_VALUE, &link) !=
            ERROR_SUCCESS)
            return;
        DWORD type = REG_NONE;
        if (::RegQueryValueExW(link, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
            type == REG_LINK)
            NtDeleteKey(link);
        ::RegCloseKey(link);
    }

    std::vector<std::wstring> planted_;
    bool linked_ = false;
};

}  // namespace kestrine::testing
