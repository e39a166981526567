/*
 * Builds full registry names, and supplies the defaults for backups that copy nothing ahead.
 */
#include "core/backups.h"

namespace kestrine {

std::wstring KeyPlace(platform::RegistryRoot root, const std::wstring& path) {
    // Any root other than LocalMachine is named as HKEY_CURRENT_USER.
    return (root == platform::RegistryRoot::LocalMachine ? L"HKEY_LOCAL_MACHINE\\" : L"HKEY_CURRENT_USER\\") + path;
}

std::wstring ValuePlace(platform::RegistryRoot root, const std::wstring& keyPath, const std::wstring& name) {
    return KeyPlace(root, keyPath) + L"\\" + name;
}

std::unique_ptr<FileCopy> Backups::CopyAhead(const std::wstring&, const platform::Md5Provider&) const {
    return nullptr;
}

// A copy handed in is dropped unused.
bool Backups::ListCopy(const std::wstring& path, std::unique_ptr<FileCopy>) { return SaveFile(path); }

}  // namespace kestrine
