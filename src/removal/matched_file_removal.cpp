#include "removal/matched_file_removal.h"

#include "platform/files.h"
#include "removal/process_control.h"
#include "removal/server_registration.h"
#include "removal/startup_values.h"

namespace kestrine {
namespace {

constexpr int kAttributeResets = 6;
constexpr int kUnregistrations = 6;
constexpr int kKillAndDeleteRounds = 26;

bool ContainsExeIgnoringCase(const std::wstring& name) {
    std::wstring lower = name;
    for (wchar_t& c : lower)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return lower.find(L".exe") != std::wstring::npos;
}

void UnregisterEndAndDelete(const ScanState& state, void* owner, const std::wstring& path, const std::wstring& name) {
    for (int i = 0; i < kUnregistrations; ++i) UnregisterServer(state, owner, path);
    for (int i = 0; i < kKillAndDeleteRounds; ++i) {
        const bool ended = KillProcess(name);
        platform::DeleteFilePath(path);
        // With no process of the name left and the file gone, every further
        // round would do nothing; each costs a process snapshot.
        if (!ended && platform::PathIsGone(path)) break;
    }
}

}  // namespace

std::vector<std::wstring> RemoveMatchedFile(const ScanState& state, void* owner, const std::wstring& folder,
                                            const std::wstring& name, Backups& backups) {
    const std::wstring path = folder + name;
    for (int i = 0; i < kAttributeResets; ++i) platform::SetNormalAttributes(path);
    UnregisterEndAndDelete(state, owner, path, name);
    if (platform::FileExists(path)) {
        if (state.ExplorerShutdownAllowed) KillProcess(L"explorer.exe");
        UnregisterEndAndDelete(state, owner, path, name);
    }
    if (!ContainsExeIgnoringCase(name)) return {};
    return RemoveStartupValues(name, backups);
}

}  // namespace kestrine
