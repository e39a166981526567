#include "pass/cleaning_pass.h"

namespace kestrine {

namespace {
constexpr const wchar_t* kCrLf = L"\r\n";
}  // namespace

StreamFindingParts SplitStreamFinding(const std::wstring& entry) {
    StreamFindingParts parts;
    const auto first = entry.find(L"()");
    if (first == std::wstring::npos) {
        parts.file = entry;
        return parts;
    }
    parts.file = entry.substr(0, first);
    const auto rest = first + 2;
    const auto second = entry.find(L"()", rest);
    parts.stream = entry.substr(rest, second == std::wstring::npos ? std::wstring::npos : second - rest);
    return parts;
}

bool CleaningPass::AbortTest(AbortTestPoint point) {
    // A click waiting since the last step reaches the pass here, through AbortRequested only.
    system_.LetEventsRun();
    if (observer_) observer_(point);
    return control_.State().AbortRequested;
}

void CleaningPass::RunCleaningPass() {
    system_.BeginPass();
    control_.AppendReport(L"Kestrine Version 3.0\r\n");
    control_.AppendReport(L"Reference List : " + std::to_wstring(list_.Number) + L"\r\n\r\n");
    WriteStreamSummary();
    if (AbortTest(AbortTestPoint::AfterStreamSummary)) return FinishPass();

    system_.RemoveRandomKeyEntries();
    if (AbortTest(AbortTestPoint::AfterDeviceKeys)) return FinishPass();
    system_.RemoveServiceKeys();
    if (AbortTest(AbortTestPoint::AfterServiceKeys)) return FinishPass();
    system_.SweepFiles();
    if (AbortTest(AbortTestPoint::AfterFileSweep)) return FinishPass();
    system_.RemoveFakeSystemFile(FakeSystemFile::Explorer);
    if (AbortTest(AbortTestPoint::AfterFakeExplorer)) return FinishPass();
    system_.RemoveFakeSystemFile(FakeSystemFile::System32Dll);
    if (AbortTest(AbortTestPoint::AfterFakeSystem32)) return FinishPass();
    system_.CleanHostsAndDecoyPage();
    system_.CleanTempFolder();
    if (AbortTest(AbortTestPoint::AfterTempFolder)) return FinishPass();
    system_.RemoveHijackerKey(1);
    if (AbortTest(AbortTestPoint::AfterKey1)) return FinishPass();
    system_.RemoveHijackerKey(2);
    if (AbortTest(AbortTestPoint::AfterKey2)) return FinishPass();
    system_.RemoveHijackerKey(3);
    if (AbortTest(AbortTestPoint::AfterKey3)) return FinishPass();
    system_.RemoveHijackerKey(4);
    if (AbortTest(AbortTestPoint::AfterKey4)) return FinishPass();
    system_.RemoveHijackerKey(5);
    if (AbortTest(AbortTestPoint::AfterKey5)) return FinishPass();
    system_.ResetBrowserPages();

    // The shell is started at the end of every pass that was not aborted.
    system_.StartShell();
    control_.DisableAbortScanForGood();
    // The first pass of a run announces and runs the second one inside itself.
    if (control_.FirstPass()) {
        control_.Prompts().Ask(Prompt{L"Kestrine will scan once more to see if all objects were removed.",
                                      kNotificationTitle, PromptButtons::Ok, PromptIcon::Information});
        control_.ContinueScan();
    }
    FinishPass();
}

void CleaningPass::WriteStreamSummary() {
    ScanState& state = control_.State();
    if (!state.NamedStreamsSupported) {
        control_.AppendReport(L"\r\nADS not scanned System(FAT)\r\n");
        return;
    }
    if (state.StreamFindings.size() <= 1) {
        // Nothing recorded only means nothing found when the folder was really scanned.
        control_.AppendReport(state.StreamScanRan ? L"No ADS found on system\r\n"
                                                  : L"\r\nADS not scanned (Windows folder not listed)\r\n");
        return;
    }
    control_.AppendReport(L"\r\nRemoved Data Streams:\r\n");
    // A copy: nothing in the loop may change the list it walks.
    const std::vector<std::wstring> findings = state.StreamFindings;
    for (const std::wstring& entry : findings) {
        if (entry.empty()) continue;
        const StreamFindingParts parts = SplitStreamFinding(entry);
        const std::wstring name = parts.file + L":" + parts.stream;
        system_.KillProcess(name);
        system_.KillProcess(name + L",");
        std::vector<std::wstring> unsaved;
        for (const std::wstring& target : {name, name + L","})
            if (!system_.SaveStreamContent(target)) unsaved.push_back(target);
        system_.DeleteFile(name);
        system_.DeleteFile(name + L",");
        for (const std::wstring& value : {parts.stream, parts.stream + L","})
            for (std::wstring& place : system_.RemoveStartupValues(value)) unsaved.push_back(std::move(place));
        // The line says removed only when the file shows the stream gone.
        if (system_.StreamIsGone(parts.file, parts.stream)) {
            control_.AppendReport(name + kCrLf);
        } else {
            control_.AppendReport(L"Error Removing! : " + name + kCrLf);
        }
        for (const std::wstring& place : unsaved) control_.AppendReport(L"Backup failed : " + place + kCrLf);
    }
    control_.AppendReport(L"\r\n\r\n");
}

void CleaningPass::FinishPass() {
    // Reached by every path, also through an abort test.
    control_.EndOfPass();
}

}  // namespace kestrine
