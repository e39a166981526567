/*
 * Carries out a cleaning pass's steps on the live machine, handing each to its cleaner, with the
 * backups wherever something is removed. Find records what is there, and Act takes such a record
 * and returns it with the outcomes. BeginPass must come first, since it clears what steps pass to
 * one another: fakeFileFound_, set by the fake file steps and read by the hosts step, and sweep_,
 * which StartShell later asks whether the shell was ended.
 */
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
#include "platform/processes.h"
#include "platform/shell.h"
#include "sweep/file_sweep.h"
#include "removal/process_control.h"
#include "removal/shell_processes.h"
#include "removal/startup_values.h"
#include "services/fake_services.h"
#include "services/random_device_keys.h"

namespace kestrine {

// The quotes keep a path with spaces in one piece; an empty result tells StartShell to start
// nothing.
std::wstring ShellCommandLine(const std::wstring& winDir) {
    if (winDir.empty()) return std::wstring();
    // The same image the shell's end looks for, by its full path: no copy elsewhere is started.
    return L"\"" + ShellImagePath(winDir) + L"\"";
}

// The namespace is spelled out because the bare name would find this member first and call itself
// without end.
void LivePassSystem::KillProcess(const std::wstring& imageName) { kestrine::KillProcess(imageName); }

bool LivePassSystem::SaveStreamContent(const std::wstring& path) {
    // True also when no file is there, as nothing can be lost; false only when an existing file
    // could not be backed up.
    return !platform::FileExists(path) || context_.backups.SaveFile(path);
}

void LivePassSystem::DeleteFile(const std::wstring& path) { platform::DeleteFilePath(path); }

std::vector<ScanItem> LivePassSystem::FindStartupValues(const std::wstring& valueName) {
    return kestrine::FindStartupValues(valueName);
}

std::vector<ScanItem> LivePassSystem::RemoveStartupValues(const std::vector<ScanItem>& values) {
    return kestrine::RemoveStartupValues(values, context_.backups);
}

bool LivePassSystem::StreamIsGone(const std::wstring& filePath, const std::wstring& streamName) {
    return streams_.StreamIsGone(filePath, streamName);
}

void LivePassSystem::StartShell() {
    if (!sweep_ || !sweep_->EndedShell()) return;
    // With a shell already running, another explorer.exe would only open a file window.
    if (platform::ImageRunsInThisSession(L"explorer.exe")) return;
    const std::wstring commandLine = ShellCommandLine(context_.state.WinDir);
    if (commandLine.empty()) return;
    platform::StartCommandLine(commandLine, platform::WindowShow::MinimizedActive);
}

void LivePassSystem::LetEventsRun() { platform::PumpPendingEvents(); }

void LivePassSystem::BeginPass() {
    // A fake file found by one pass must not make the next delete the hosts files.
    fakeFileFound_ = false;
    // Without this, StartShell could act on a shell ended in an earlier pass.
    sweep_.reset();
    context_.backups.BeginPass();
}

std::wstring LivePassSystem::BackupFolder() const { return context_.backups.Folder(); }

std::vector<OwnFolderNote> LivePassSystem::TakeFolderNotes() { return context_.backups.TakeFolderNotes(); }

namespace {

// Counts from one: FixedKey1 gives 1, and the step two after it gives 3, which Find turns into
// index 2 of kHijackerKeys. The fixed key steps must stay consecutive and in the table's order.
int FixedKeyNumber(PassStep step) { return static_cast<int>(step) - static_cast<int>(PassStep::FixedKey1) + 1; }

}  // namespace

StepRecord LivePassSystem::Find(PassStep step) {
    StepRecord found{step, {}, false};
    const ScanState& state = context_.state;
    switch (step) {
        case PassStep::Streams:
            break;  // the stream scan found them
        case PassStep::DeviceKeys:
            found.items = FindRandomKeyEntries();
            break;
        case PassStep::Services:
            found.items = FindServiceKeys();
            break;
        case PassStep::FileSweep:
            sweep_ = std::make_unique<FileSweep>(context_, [this] { LetEventsRun(); });
            found = sweep_->Find();
            break;
        case PassStep::FakeExplorer:
            found.items = FindFakeSystemFile(state.SysDir, kFakeExplorer);
            // Found, whatever the removal then achieves.
            fakeFileFound_ = !found.items.empty();
            break;
        case PassStep::FakeSystem32:
            found.items = FindFakeSystemFile(state.SysDir, kFakeSystem32Dll);
            fakeFileFound_ = fakeFileFound_ || !found.items.empty();
            break;
        case PassStep::HostsAndDecoyPage:
            // Both fake file steps must have run by now, or the flag is still false and the hosts
            // files are left out.
            found.items = FindHostsAndDecoyPage(state.WinDir, fakeFileFound_);
            break;
        case PassStep::TempFolder:
            found.items = FindTempFolder(state);
            break;
        case PassStep::BrowserPages:
            found.items = FindBrowserPages(kBrowserMainKey);
            break;
        default:
            // Every step not named above is taken for a fixed key, so a new step needs its own
            // case here and in Act.
            found.items = FindHijackerKey(platform::RegistryRoot::LocalMachine,
                                          kHijackerKeys[FixedKeyNumber(step) - 1], FixedKeyNumber(step));
            break;
    }
    return found;
}

StepRecord LivePassSystem::Act(const StepRecord& found) {
    StepRecord done = found;
    switch (found.step) {
        case PassStep::Streams:
            break;
        case PassStep::DeviceKeys:
            done.items = RemoveRandomKeyEntries(found.items, context_.backups);
            break;
        case PassStep::Services:
            done.items = RemoveServiceKeys(found.items, context_.backups);
            break;
        case PassStep::FileSweep:
            // Acting without a finding half in this pass still needs a sweep, and StartShell asks
            // this one afterwards.
            if (!sweep_) sweep_ = std::make_unique<FileSweep>(context_, [this] { LetEventsRun(); });
            done = sweep_->Remove(found);
            break;
        case PassStep::FakeExplorer:
        case PassStep::FakeSystem32:
            done.items = RemoveFakeSystemFiles(found.items, context_.backups);
            break;
        case PassStep::HostsAndDecoyPage:
            done.items = kestrine::CleanHostsAndDecoyPage(found.items, context_.backups);
            break;
        case PassStep::TempFolder:
            done.items = kestrine::CleanTempFolder(found.items, programFiles_, context_.backups);
            break;
        case PassStep::BrowserPages:
            done.items = kestrine::ResetBrowserPages(found.items, kBrowserMainKey, context_.status, context_.backups);
            break;
        default:
            done.items = RemoveHijackerKeys(found.items, context_.backups);
            break;
    }
    return done;
}

}  // namespace kestrine
