#pragma once
// One cleaning pass (RunCleaningPass): the report header and the stream
// summary, the cleaners with an abort test after each, the start of the
// shell, the second pass and the end-of-pass button states.
#include <functional>
#include <string>
#include <vector>

#include "core/reference_list.h"
#include "pass/pass_control.h"

namespace kestrine {

// The title of the message that announces the second pass.
inline constexpr const wchar_t* kNotificationTitle = L"Notification";

enum class FakeSystemFile { Explorer, System32Dll };  // explorer.exe and system32.dll

// The operating-system actions of the pass's own steps; tests replace them.
class PassSystem {
public:
    virtual ~PassSystem() = default;
    virtual void KillProcess(const std::wstring& imageName) = 0;
    // Saves a stream's content into the pass's backups before it is deleted;
    // false when there was content and it could not be saved.
    virtual bool SaveStreamContent(const std::wstring& path) = 0;
    virtual void DeleteFile(const std::wstring& path) = 0;  // its result is not used
    // Returns the places of the values deleted without a backup.
    virtual std::vector<std::wstring> RemoveStartupValues(const std::wstring& valueName) = 0;
    // A fresh look at the file: true only when it shows no stream of that name any more.
    virtual bool StreamIsGone(const std::wstring& filePath, const std::wstring& streamName) = 0;
    // Starts the shell, explorer.exe, minimized and active; not waited for.
    virtual void StartShell() = 0;
    // Lets pending window events run (throttled), so that Abort Scan, Exit,
    // the menu and the about form work while the pass runs.
    virtual void LetEventsRun() = 0;
    // A pass starts: what it removes is backed up on its own, and nothing
    // found by an earlier pass counts for it.
    virtual void BeginPass() {}

    // The cleaners with lines of their own, in the order the pass calls them.
    virtual void RemoveRandomKeyEntries() = 0;  // legacy device keys under Enum\Root
    virtual void RemoveServiceKeys() = 0;       // the fake services and their keys
    virtual void SweepFiles() = 0;              // matched files in the Windows and System folders
    // A fake shell file in SysDir; a found one is remembered for the hosts step.
    virtual void RemoveFakeSystemFile(FakeSystemFile file) = 0;
    virtual void CleanHostsAndDecoyPage() = 0;  // deletes the hosts files only after a fake shell file
    virtual void CleanTempFolder() = 0;         // TempDir emptied, or refused, and its line
    virtual void RemoveHijackerKey(int number) = 0;  // 1 to 5, in the order the keys are handled
    virtual void ResetBrowserPages() = 0;       // the pass's last line, without a line break
};

// The places of the pass's abort tests, named by the step they follow. The
// keys are the hijacker's five fixed keys, in the order they are handled.
enum class AbortTestPoint { AfterStreamSummary, AfterDeviceKeys, AfterServiceKeys, AfterFileSweep, AfterFakeExplorer, AfterFakeSystem32, AfterTempFolder, AfterKey1, AfterKey2, AfterKey3,
                            AfterKey4, AfterKey5 };
inline constexpr int kAbortTestPointCount = 12;

class CleaningPass final : public CleaningPassRunner {
public:
    CleaningPass(PassControl& control, PassSystem& system, const ReferenceList& list)
        : control_(control), system_(system), list_(list) {}

    void RunCleaningPass() override;

    // For tests: called at every abort test, after pending window events have
    // run and just before AbortRequested is read.
    void SetAbortTestObserver(std::function<void(AbortTestPoint)> observer) { observer_ = std::move(observer); }

private:
    bool AbortTest(AbortTestPoint point);  // true: go to the end of the pass
    void WriteStreamSummary();
    void FinishPass();

    PassControl& control_;
    PassSystem& system_;
    const ReferenceList& list_;  // its number heads the report
    std::function<void(AbortTestPoint)> observer_;
};

// The file part and the stream part of a StreamFindings entry: the text
// before the first "()" and the text after it, up to a further "()" or the end.
struct StreamFindingParts {
    std::wstring file;
    std::wstring stream;
};
StreamFindingParts SplitStreamFinding(const std::wstring& entry);

}  // namespace kestrine
