#pragma once
// The pass's operating-system actions on the machine being cleaned.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pass/cleaning_pass.h"
#include "core/pass_context.h"
#include "streams/named_streams.h"
#include "sweep/file_sweep.h"

namespace kestrine {

class LivePassSystem final : public PassSystem {
public:
    // programFiles: what the program keeps beside itself (its list, log and
    // backups), which a run from inside the temp folder would otherwise lose
    // to its own clean. startShell: false when this run never ends the shell,
    // so that the end of a pass does not open a file window nobody asked for.
    LivePassSystem(PassContext context, NamedStreamSystem& streams, std::vector<std::wstring> programFiles,
                   bool startShell = true)
        : context_(context), streams_(streams), programFiles_(std::move(programFiles)), startShell_(startShell) {}
    void KillProcess(const std::wstring& imageName) override;
    bool SaveStreamContent(const std::wstring& path) override;
    void DeleteFile(const std::wstring& path) override;
    std::vector<ScanItem> FindStartupValues(const std::wstring& valueName) override;
    std::vector<ScanItem> RemoveStartupValues(const std::vector<ScanItem>& values) override;
    bool StreamIsGone(const std::wstring& filePath, const std::wstring& streamName) override;
    // The shell of the Windows folder, by its full path: a bare "explorer.exe"
    // would be searched for beside this program and in the System folder
    // first, where a planted or fake explorer.exe must not be started.
    void StartShell() override;
    void LetEventsRun() override;
    void BeginPass() override;
    // Each step's two halves, each in the cleaner's own file.
    StepRecord Find(PassStep step) override;
    StepRecord Act(const StepRecord& found) override;
    std::wstring BackupFolder() const override;
    std::vector<OwnFolderNote> TakeFolderNotes() override;

private:
    PassContext context_;
    NamedStreamSystem& streams_;
    std::vector<std::wstring> programFiles_;
    bool startShell_;
    bool fakeFileFound_ = false;  // this pass found a fake shell file
    // The pass's sweep, from its finding half to its acting half.
    std::unique_ptr<FileSweep> sweep_;
};

// The command line that starts the shell: the quoted path of explorer.exe in
// the Windows folder; empty when the Windows folder is not known.
std::wstring ShellCommandLine(const std::wstring& winDir);

}  // namespace kestrine
