#pragma once
// Registry keys that a test plants under a name of its own and removes with
// everything below when it goes, whatever access lists it left on them.
#include <windows.h>
#include <winternl.h>
#include <sddl.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/registry.h"

extern "C" NTSTATUS NTAPI NtDeleteKey(HANDLE key);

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

// The names of the key's subkeys, in the order the registry gives them.
inline std::vector<std::wstring> SubkeyNamesOf(HKEY key) {
    std::vector<std::wstring> names;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD length = 256;
        if (::RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    return names;
}

// Everything a cleaner could change in a tree that is not its to change: each
// key's path from the given one, its access list, its values (name, type and
// bytes) and its subkeys, in name order. "" when the key cannot be read.
inline std::wstring TreeText(platform::RegistryRoot root, const std::wstring& path, const std::wstring& shown = L".") {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(RootHandle(root), path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return L"";
    std::wstring text = L"[" + shown + L"] " + DaclText(root, path) + L"\n";
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        BYTE data[1024];
        DWORD nameLength = 256, size = sizeof data, type = 0;
        if (::RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
        text += std::wstring(name, nameLength) + L" " + std::to_wstring(type) + L":";
        for (DWORD i = 0; i < size; ++i) {
            wchar_t hex[4];
            std::swprintf(hex, 4, L"%02x", data[i]);
            text += hex;
        }
        text += L"\n";
    }
    std::vector<std::wstring> children = SubkeyNamesOf(key);
    ::RegCloseKey(key);
    std::sort(children.begin(), children.end());
    for (const std::wstring& child : children) text += TreeText(root, path + L"\\" + child, shown + L"\\" + child);
    return text;
}

// A key that its parent lists but that the code under test cannot open at
// all while a RestrictedCaller lives: owned by SYSTEM, open to INTERACTIVE
// only. (Wine keeps a key owned by SYSTEM that grants the test nothing for
// good; this one the test can still remove.)
inline bool LockFromRestrictedCaller(platform::RegistryRoot root, const std::wstring& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"O:SYD:P(A;;KA;;;IU)", SDDL_REVISION_1,
                                                                &descriptor, nullptr))
        return false;
    HKEY key = nullptr;
    bool ok = false;
    if (::RegOpenKeyExW(RootHandle(root), path.c_str(), 0, WRITE_DAC | WRITE_OWNER, &key) == ERROR_SUCCESS) {
        ok = ::RegSetKeySecurity(key, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, descriptor) ==
             ERROR_SUCCESS;
        ::RegCloseKey(key);
    }
    ::LocalFree(descriptor);
    return ok;
}

// This thread runs with INTERACTIVE as a deny-only group until the object
// goes, so keys locked as above refuse it every right.
class RestrictedCaller {
public:
    RestrictedCaller() {
        HANDLE process = nullptr, restricted = nullptr;
        PSID interactive = nullptr;
        if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_ALL_ACCESS, &process) &&
            ::ConvertStringSidToSidW(L"S-1-5-4", &interactive)) {
            SID_AND_ATTRIBUTES disabled[1] = {{interactive, 0}};
            if (::CreateRestrictedToken(process, 0, 1, disabled, 0, nullptr, 0, nullptr, &restricted) &&
                ::DuplicateToken(restricted, SecurityImpersonation, &thread_))
                active_ = ::SetThreadToken(nullptr, thread_) != 0;
        }
        if (interactive) ::LocalFree(interactive);
        if (restricted) ::CloseHandle(restricted);
        if (process) ::CloseHandle(process);
        if (!active_) {
            if (thread_) ::CloseHandle(thread_);
            throw std::runtime_error("cannot run as a restricted caller");
        }
    }
    ~RestrictedCaller() {
        ::RevertToSelf();
        if (thread_) ::CloseHandle(thread_);
    }
    RestrictedCaller(const RestrictedCaller&) = delete;
    RestrictedCaller& operator=(const RestrictedCaller&) = delete;

private:
    HANDLE thread_ = nullptr;
    bool active_ = false;
};

inline bool KeyIsThere(platform::RegistryRoot root, const std::wstring& path) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(RootHandle(root), path.c_str(), 0, READ_CONTROL, &key) != ERROR_SUCCESS) return false;
    ::RegCloseKey(key);
    return true;
}

// A volatile registry link at `at` to the HKLM key `target`: it would not
// outlive the prefix's server even if the test died before removing it.
inline void PlantKeyLink(platform::RegistryRoot root, const std::wstring& at, const std::wstring& target) {
    HKEY link = nullptr;
    if (::RegCreateKeyExW(RootHandle(root), at.c_str(), 0, nullptr, REG_OPTION_CREATE_LINK | REG_OPTION_VOLATILE,
                          KEY_ALL_ACCESS | KEY_CREATE_LINK, nullptr, &link, nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot create a registry link");
    const std::wstring kernelPath = L"\\Registry\\Machine\\" + target;
    const LONG status =
        ::RegSetValueExW(link, L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(kernelPath.c_str()),
                         static_cast<DWORD>(kernelPath.size() * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS) NtDeleteKey(link);
    ::RegCloseKey(link);
    if (status != ERROR_SUCCESS) throw std::runtime_error("cannot point the registry link");
}

// Deletes the link itself, never what it points to: only a key opened as a
// link, that holds the link value, is deleted. True when it was one.
inline bool DeleteKeyLink(platform::RegistryRoot root, const std::wstring& at) {
    HKEY link = nullptr;
    if (::RegOpenKeyExW(RootHandle(root), at.c_str(), REG_OPTION_OPEN_LINK, DELETE | KEY_QUERY_VALUE, &link) !=
        ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE;
    const bool isLink =
        ::RegQueryValueExW(link, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
        type == REG_LINK;
    if (isLink) NtDeleteKey(link);
    ::RegCloseKey(link);
    return isLink;
}

// Gives everyone full access to the key and all below it (the test owns
// them, so it may always rewrite their DACLs), then deletes the tree.
inline void UnlockAndDelete(platform::RegistryRoot root, const std::wstring& path) {
    // A link left by a test goes alone: what it points to is not the test's to unlock.
    if (DeleteKeyLink(root, path)) return;
    SetDaclText(root, path, L"D:(A;;KA;;;WD)");
    std::vector<std::wstring> children;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(RootHandle(root), path.c_str(), 0, KEY_ENUMERATE_SUB_KEYS, &key) == ERROR_SUCCESS) {
        children = SubkeyNamesOf(key);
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
