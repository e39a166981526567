#pragma once
// Registry keys that a test plants under a name of its own and removes with
// everything below when it goes, whatever access lists it left on them.
#include <windows.h>
#include <sddl.h>
#include <shlwapi.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace kestrine::testing {

inline HKEY RootHandle(platform::RegistryRoot root) {
    return root == platform::RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

inline void CreateKeyAt(platform::RegistryRoot root, const std::wstring& path) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(RootHandle(root), path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        throw std::runtime_error("cannot create a test key");
    ::RegCloseKey(key);
}

// The key's DACL and control bits in SDDL, "" when the key cannot be read.
inline std::wstring DaclText(platform::RegistryRoot root, const std::wstring& path) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(RootHandle(root), path.c_str(), 0, READ_CONTROL, &key) != ERROR_SUCCESS) return L"";
    DWORD size = 0;
    ::RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
    std::wstring text;
    if (void* descriptor = ::LocalAlloc(LPTR, size)) {
        wchar_t* sddl = nullptr;
        if (::RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor, &size) == ERROR_SUCCESS &&
            ::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                                   DACL_SECURITY_INFORMATION, &sddl, nullptr)) {
            text = sddl;
            ::LocalFree(sddl);
        }
        ::LocalFree(descriptor);
    }
    ::RegCloseKey(key);
    return text;
}

// Writes the DACL part of an SDDL text onto the key; false when it fails.
inline bool SetDaclText(platform::RegistryRoot root, const std::wstring& path, const std::wstring& sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    HKEY key = nullptr;
    bool ok = false;
    if (::RegOpenKeyExW(RootHandle(root), path.c_str(), 0, WRITE_DAC, &key) == ERROR_SUCCESS) {
        ok = ::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor) == ERROR_SUCCESS;
        ::RegCloseKey(key);
    }
    ::LocalFree(descriptor);
    return ok;
}

inline bool KeyIsThere(platform::RegistryRoot root, const std::wstring& path) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(RootHandle(root), path.c_str(), 0, READ_CONTROL, &key) != ERROR_SUCCESS) return false;
    ::RegCloseKey(key);
    return true;
}

// Gives everyone full access to the key and all below it (the test owns
// them, so it may always rewrite their DACLs), then deletes the tree.
inline void UnlockAndDelete(platform::RegistryRoot root, const std::wstring& path) {
    SetDaclText(root, path, L"D:(A;;KA;;;WD)");
    std::vector<std::wstring> children;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(RootHandle(root), path.c_str(), 0, KEY_ENUMERATE_SUB_KEYS, &key) == ERROR_SUCCESS) {
        for (DWORD index = 0;; ++index) {
            wchar_t name[256];
            DWORD length = 256;
            if (::RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            children.emplace_back(name, length);
        }
        ::RegCloseKey(key);
    }
    for (const auto& child : children) UnlockAndDelete(root, path + L"\\" + child);
    ::SHDeleteKeyW(RootHandle(root), path.c_str());
}

// HKCU or HKLM "Software\KestrineTest-<pid>-<tag>", created empty and
// removed with everything below it.
class TestKey {
public:
    TestKey(platform::RegistryRoot root, const std::wstring& tag)
        : root_(root), path_(L"Software\\KestrineTest-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + tag) {
        UnlockAndDelete(root_, path_);
        CreateKeyAt(root_, path_);
    }
    ~TestKey() { UnlockAndDelete(root_, path_); }
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;

    platform::RegistryRoot root() const { return root_; }
    const std::wstring& path() const { return path_; }
    std::wstring operator/(const std::wstring& sub) const { return path_ + L"\\" + sub; }

    // Plants a subkey (and its parents) and returns its path.
    std::wstring Plant(const std::wstring& sub) const {
        CreateKeyAt(root_, *this / sub);
        return *this / sub;
    }

private:
    platform::RegistryRoot root_;
    std::wstring path_;
};

inline void PlantValue(platform::RegistryRoot root, const std::wstring& path, const std::wstring& name, DWORD type,
                       const void* data, DWORD size) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(RootHandle(root), path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        throw std::runtime_error("cannot open a test key");
    const LONG status = ::RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    ::RegCloseKey(key);
    if (status != ERROR_SUCCESS) throw std::runtime_error("cannot plant a test value");
}

struct StoredValue {
    bool exists = false;
    DWORD type = REG_NONE;
    std::string bytes;
};

inline StoredValue ReadValue(platform::RegistryRoot root, const std::wstring& path, const std::wstring& name) {
    StoredValue out;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(RootHandle(root), path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return out;
    DWORD size = 0;
    if (::RegQueryValueExW(key, name.c_str(), nullptr, &out.type, nullptr, &size) == ERROR_SUCCESS) {
        out.bytes.assign(size, '\0');
        out.exists = ::RegQueryValueExW(key, name.c_str(), nullptr, &out.type,
                                        reinterpret_cast<BYTE*>(out.bytes.data()), &size) == ERROR_SUCCESS;
        out.bytes.resize(size);
    }
    ::RegCloseKey(key);
    return out;
}

}  // namespace kestrine::testing
