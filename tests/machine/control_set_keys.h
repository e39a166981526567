#pragma once
// Keys planted under HKLM\SYSTEM in the three control sets the cleaners walk.
// A fresh prefix has only CurrentControlSet, as a key of its own: the test
// creates what else it needs, may make ControlSet001 a registry link to
// CurrentControlSet (so both name the same keys), and removes all it planted.
#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "registry_test_keys.h"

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
    void MakeLink(const wchar_t* path) {
        PlantKeyLink(platform::RegistryRoot::LocalMachine, path, kCurrentSet);
        linked_ = true;
    }
    static void DeleteLink(const wchar_t* path) { DeleteKeyLink(platform::RegistryRoot::LocalMachine, path); }

    std::vector<std::wstring> planted_;
    bool linked_ = false;
};

}  // namespace kestrine::testing
