#include "removal/registry_helpers.h"

namespace kestrine {

bool KeyExists(platform::RegistryRoot root, const std::wstring& path) {
    return platform::OpenKey(root, path).result.ok;
}

bool KeyIsGone(platform::RegistryRoot root, const std::wstring& path) {
    const platform::OpenedKey opened =
        platform::OpenKey(root, path, platform::RegistryView::Native, platform::LinkOpen::Itself);
    if (opened.result.ok) return false;
    // Opening asks for no particular right, so only a missing key (or a
    // missing key on the way to it) answers "not found".
    constexpr std::uint32_t kFileNotFound = 2;
    constexpr std::uint32_t kPathNotFound = 3;
    return opened.result.error == kFileNotFound || opened.result.error == kPathNotFound;
}

bool IsRegistryLink(platform::RegistryRoot root, const std::wstring& path) {
    const platform::OpenedKey opened =
        platform::OpenKeyWithAccess(root, path, platform::key_access::QueryValue, platform::RegistryView::Native,
                                    platform::LinkOpen::Itself);
    return opened.result.ok && platform::KeyIsLink(opened.key);
}

bool ValueExists(platform::RegistryRoot root, const std::wstring& path, const std::wstring& name) {
    const platform::OpenedKey opened = platform::OpenKey(root, path);
    if (!opened.result.ok) return false;
    const platform::ValueInfo info = platform::QueryValueInfo(opened.key, name);
    if (!info.result.ok) return false;
    switch (info.type) {
        case platform::value_type::String:
            return platform::QueryValueData(opened.key, name, info.size).result.ok;
        case platform::value_type::Binary:
        case platform::value_type::Dword:
            // The data is read, but the value counts whatever that read gives.
            platform::QueryValueData(opened.key, name, 4);
            return true;
        default:
            return false;
    }
}

void WriteStringValue(platform::RegistryRoot root, const std::wstring& path, const std::wstring& name,
                      const std::wstring& text) {
    const platform::OpenedKey opened = platform::OpenKey(root, path);
    if (!opened.result.ok) return;
    platform::SetStringValue(opened.key, name, text);
}

}  // namespace kestrine
