#include "removal/startup_values.h"

#include "core/registry_views.h"
#include "platform/registry.h"
#include "removal/registry_helpers.h"

namespace kestrine {
namespace {

struct StartupKey {
    platform::RegistryRoot root;
    const wchar_t* path;
};

// In the order they are visited.
constexpr StartupKey kStartupKeys[] = {
    {platform::RegistryRoot::CurrentUser, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"},
    {platform::RegistryRoot::CurrentUser, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce"},
    {platform::RegistryRoot::LocalMachine, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"},
    {platform::RegistryRoot::LocalMachine, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce"},
    {platform::RegistryRoot::LocalMachine, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunServices"},
};

}  // namespace

std::vector<std::wstring> RemoveStartupValues(const std::wstring& valueName, Backups& backups) {
    std::vector<std::wstring> unsaved;
    for (const StartupKey& startup : kStartupKeys) {
        for (const platform::RegistryView view : RegistryViewsOf(startup.root, startup.path)) {
            if (!ValueExists(startup.root, startup.path, valueName, view)) continue;
            const platform::OpenedKey opened =
                platform::OpenKeyWithAccess(startup.root, startup.path, platform::key_access::AllKeyRights, view);
            if (!opened.result.ok) continue;
            // It goes even unsaved, as the file it starts does.
            const std::wstring saved = NativeKeyPath(startup.root, startup.path, view);
            if (!backups.SaveValue(startup.root, saved, valueName))
                unsaved.push_back(ValuePlace(startup.root, saved, valueName));
            platform::DeleteValue(opened.key, valueName);
        }
    }
    return unsaved;
}

}  // namespace kestrine
