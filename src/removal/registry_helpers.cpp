/*
 * Answers yes-or-no questions about registry keys and values, writes a string value, and turns a
 * 32-bit key path into its native spelling. Each test opens the key afresh and nothing is kept
 * between calls, so an answer holds only for that moment. The checks that something is gone read
 * the error code, because a failed open alone does not tell a missing key from one that refuses
 * the caller.
 */
#include "removal/registry_helpers.h"

#include <string_view>

#include "platform/paths.h"

namespace kestrine {

bool KeyExists(platform::RegistryRoot root, const std::wstring& path, platform::RegistryView view) {
    return platform::OpenKey(root, path, view).result.ok;
}

namespace {
constexpr std::uint32_t kFileNotFound = 2;
constexpr std::uint32_t kPathNotFound = 3;
}  // namespace

bool KeyIsGone(platform::RegistryRoot root, const std::wstring& path, platform::RegistryView view) {
    // A link is looked at as itself: it is there whether or not its target is.
    const platform::OpenedKey opened = platform::OpenKey(root, path, view, platform::LinkOpen::Itself);
    if (opened.result.ok) return false;
    // Opening asks for no particular right, so only a missing key (or a
    // missing key on the way to it) answers "not found".
    return opened.result.error == kFileNotFound || opened.result.error == kPathNotFound;
}

bool IsRegistryLink(platform::RegistryRoot root, const std::wstring& path, platform::RegistryView view) {
    // The link itself is opened, not its target, so a link whose target is missing is still
    // recognised.
    const platform::OpenedKey opened =
        platform::OpenKeyWithAccess(root, path, platform::key_access::QueryValue, view, platform::LinkOpen::Itself);
    return opened.result.ok && platform::KeyIsLink(opened.key);
}

bool ValueIsGone(platform::RegistryRoot root, const std::wstring& path, const std::wstring& name,
                 platform::RegistryView view) {
    const platform::OpenedKey opened = platform::OpenKey(root, path, view);
    // A missing key takes its values with it, so they count as gone. A refused open proves nothing
    // and gives false.
    if (!opened.result.ok) return opened.result.error == kFileNotFound || opened.result.error == kPathNotFound;
    const platform::ValueInfo info = platform::QueryValueInfo(opened.key, name);
    // A value that is there but cannot be queried fails with another error and is not taken for
    // gone.
    return !info.result.ok && info.result.error == kFileNotFound;
}

std::wstring NativeKeyPath(platform::RegistryRoot root, const std::wstring& path, platform::RegistryView view) {
    constexpr std::wstring_view kSoftware = L"SOFTWARE\\";
    if (view != platform::RegistryView::Wow32 || root != platform::RegistryRoot::LocalMachine) return path;
    if (path.size() < kSoftware.size() || !platform::SameTextIgnoringCase(std::wstring_view(path).substr(0, kSoftware.size()), kSoftware))
        return path;
    // The prefix keeps the caller's spelling: "Software\Classes\CLSID" becomes
    // "Software\Wow6432Node\Classes\CLSID". The path must not hold Wow6432Node already, or it
    // would be put in twice.
    return path.substr(0, kSoftware.size()) + L"Wow6432Node\\" + path.substr(kSoftware.size());
}

bool ValueExists(platform::RegistryRoot root, const std::wstring& path, const std::wstring& name,
                 platform::RegistryView view) {
    const platform::OpenedKey opened = platform::OpenKey(root, path, view);
    if (!opened.result.ok) return false;
    const platform::ValueInfo info = platform::QueryValueInfo(opened.key, name);
    if (!info.result.ok) return false;
    switch (info.type) {
        case platform::value_type::String:
            // The size just queried is passed on, so the whole text is asked for. If it grows in
            // between and the read fails, the value counts as absent.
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
                      const std::wstring& text, platform::RegistryView view) {
    const platform::OpenedKey opened = platform::OpenKey(root, path, view);
    if (!opened.result.ok) return;
    platform::SetStringValue(opened.key, name, text);
}

}  // namespace kestrine
