#include "pass/live_pass_system.h"

#include <iterator>

#include "pass/browser_pages.h"
#include "pass/fake_system_files.h"
#include "pass/hijacker_keys.h"
#include "pass/hosts_and_decoy_page.h"
#include "pass/temp_folder_clean.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/shell.h"
#include "sweep/file_sweep.h"
#include "removal/process_control.h"
#include "removal/startup_values.h"
#include "services/fake_services.h"
#include "services/random_device_keys.h"

namespace kestrine {

std::wstring ShellCommandLine(const std::wstring& winDir) {
    if (winDir.empty()) return std::wstring();
    return L"\"" + winDir + L"\\explorer.exe\"";
}

void LivePassSystem::KillProcess(const std::wstring& imageName) { kestrine::KillProcess(imageName); }

bool LivePassSystem::SaveStreamContent(const std::wstring& path) {
    return !platform::FileExists(path) || context_.backups.SaveFile(path);
}

void LivePassSystem::DeleteFile(const std::wstring& path) { platform::DeleteFilePath(path); }

std::vector<std::wstring> LivePassSystem::RemoveStartupValues(const std::wstring& valueName) {
    return kestrine::RemoveStartupValues(valueName, context_.backups);
}

bool LivePassSystem::StreamIsGone(const std::wstring& filePath, const std::wstring& streamName) {
    return streams_.StreamIsGone(filePath, streamName);
}

void LivePassSystem::StartShell() {
    if (!startShell_) return;
    const std::wstring commandLine = ShellCommandLine(context_.state.WinDir);
    if (commandLine.empty()) return;
    platform::StartCommandLine(commandLine, platform::WindowShow::MinimizedActive);
}

void LivePassSystem::LetEventsRun() { platform::PumpPendingEvents(); }

void LivePassSystem::BeginPass() {
    // A fake file found by one pass must not make the next delete the hosts files.
    fakeFileFound_ = false;
    context_.backups.BeginPass();
}

// The cleaners of the pass, each in its own file.

void LivePassSystem::RemoveRandomKeyEntries() {
    kestrine::RemoveRandomKeyEntries(context_.state, context_.report, context_.backups);
}

void LivePassSystem::RemoveServiceKeys() {
    kestrine::RemoveServiceKeys(context_.state, context_.report, context_.backups);
}

void LivePassSystem::SweepFiles() { kestrine::SweepFiles(context_, [this] { LetEventsRun(); }); }

void LivePassSystem::RemoveFakeSystemFile(FakeSystemFile file) {
    const FakeSystemFileTarget& target = file == FakeSystemFile::Explorer ? kFakeExplorer : kFakeSystem32Dll;
    kestrine::RemoveFakeSystemFile(context_.state.SysDir, target, fakeFileFound_, context_.report,
                                   context_.backups);
}

void LivePassSystem::CleanHostsAndDecoyPage() {
    kestrine::CleanHostsAndDecoyPage(context_.state.WinDir, fakeFileFound_, context_.report,
                                     context_.backups);
}

void LivePassSystem::CleanTempFolder() {
    kestrine::CleanTempFolder(context_.state, context_.report, programFiles_);
}

void LivePassSystem::RemoveHijackerKey(int number) {
    if (number < 1 || number > static_cast<int>(std::size(kHijackerKeys))) return;
    kestrine::RemoveHijackerKey(platform::RegistryRoot::LocalMachine, kHijackerKeys[number - 1], context_.report,
                                context_.backups);
}

void LivePassSystem::ResetBrowserPages() {
    kestrine::ResetBrowserPages(kBrowserMainKey, context_.report, context_.status, context_.backups);
}

}  // namespace kestrine
