#include "pass/live_pass_system.h"

#include "platform/events.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "reflist/file_sweep.h"
#include "reflist/process_control.h"
#include "reflist/startup_values.h"

namespace kestrine {

std::wstring ShellCommandLine(const std::wstring& winDir) {
    if (winDir.empty()) return std::wstring();
    return L"\"" + winDir + L"\\explorer.exe\"";
}

void LivePassSystem::KillProcess(const std::wstring& imageName) { kestrine::KillProcess(imageName); }

void LivePassSystem::DeleteFile(const std::wstring& path) { platform::DeleteFilePath(path); }

void LivePassSystem::RemoveStartupValues(const std::wstring& valueName) { kestrine::RemoveStartupValues(valueName); }

void LivePassSystem::StartShell() {
    const std::wstring commandLine = ShellCommandLine(context_.state.WinDir);
    if (commandLine.empty()) return;
    platform::StartCommandLine(commandLine, platform::WindowShow::MinimizedActive);
}

void LivePassSystem::LetEventsRun() { platform::PumpPendingEvents(); }

// The cleaners of the pass, each in its own file.

void LivePassSystem::RemoveRandomKeyEntries() {}

void LivePassSystem::RemoveServiceKeys() {}

void LivePassSystem::SweepFiles() { kestrine::SweepFiles(context_, [this] { LetEventsRun(); }); }

}  // namespace kestrine
