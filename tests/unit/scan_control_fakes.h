#pragma once
// Scripted stand-ins for the scan control's window, questions, forms, volume
// probe, log and pass actions, shared by the in-process scan-control tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pass/cleaning_pass.h"
#include "shell/scan_controller.h"

namespace kestrine::testing {

class FakeReportView final : public ReportView {
public:
    std::map<ReportButton, bool> visible{{ReportButton::Ok, true}, {ReportButton::AbortScan, true},
                                         {ReportButton::SaveLog, true}, {ReportButton::Exit, true}};
    std::map<ReportButton, bool> enabled{{ReportButton::Ok, true}, {ReportButton::AbortScan, true},
                                         {ReportButton::SaveLog, true}, {ReportButton::Exit, true}};
    std::wstring text;
    std::wstring scanned = L"(unset)";
    std::wstring doing = L"(unset)";
    int progress = -1;
    int appends = 0;
    int appendsShown = 0;  // appends the box had shown at the last ShowPendingReportText

    void SetButtonVisible(ReportButton b, bool v) override { visible[b] = v; }
    void SetButtonEnabled(ReportButton b, bool e) override { enabled[b] = e; }
    void AppendReportText(std::wstring_view t) override {
        text.append(t);
        ++appends;
    }
    void ShowPendingReportText() override { appendsShown = appends; }
    void SetScannedLine(const std::wstring& l) override { scanned = l; }
    void SetDoingLine(const std::wstring& l) override { doing = l; }
    void SetProgress(int p) override { progress = p; }

    // What the window shows, in the terms of the button-state table.
    ReportButtonStates Shown() const {
        return ReportButtonStates{visible.at(ReportButton::Ok), visible.at(ReportButton::AbortScan),
                                  enabled.at(ReportButton::AbortScan), enabled.at(ReportButton::SaveLog)};
    }
};

// Answers questions from a script and records every message shown.
class ScriptedPrompter final : public Prompter {
public:
    std::deque<PromptAnswer> answers;
    std::vector<Prompt> shown;
    std::function<void(const Prompt&)> onAsk;

    PromptAnswer Ask(const Prompt& prompt) override {
        shown.push_back(prompt);
        if (onAsk) onAsk(prompt);
        if (prompt.buttons == PromptButtons::Ok) return PromptAnswer::Ok;
        if (answers.empty()) {
            ADD_FAILURE() << "unscripted question: " << std::string(prompt.title.begin(), prompt.title.end());
            return PromptAnswer::No;
        }
        const PromptAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::vector<std::wstring> Titles() const {
        std::vector<std::wstring> t;
        for (const auto& p : shown) t.push_back(p.title);
        return t;
    }
};

class FakeForms final : public ScanForms {
public:
    std::vector<std::wstring> calls;
    bool hasStreamScanForm = false;
    void ShowAboutForm(bool exitVisible) override { calls.push_back(exitVisible ? L"about+exit" : L"about"); }
    void HideReportForm() override { calls.push_back(L"hide report"); }
    bool ShowStreamScanForm() override {
        calls.push_back(L"show streams");
        return hasStreamScanForm;
    }
    void CloseStreamScanForm() override { calls.push_back(L"close streams"); }
    std::vector<std::vector<FindingGroup>> findings;  // each findings window shown
    void ShowFindings(const std::vector<FindingGroup>& groups) override { findings.push_back(groups); }
    int findingsClosed = 0;
    void CloseFindings() override { ++findingsClosed; }
};

class FakeVolumes final : public VolumeFlagsProbe {
public:
    std::uint32_t flags = 0x0a;  // what Wine reports for C:\ (NTFS, no named streams)
    std::vector<std::wstring> roots;
    std::uint32_t FileSystemFlags(const std::wstring& root) override {
        roots.push_back(root);
        return flags;
    }
};

class FakeLog final : public ReportLog {
public:
    bool succeed = true;
    std::vector<std::wstring> saved;
    bool SaveLogFile(const std::wstring& report) override {
        saved.push_back(report);
        return succeed;
    }
};

class FakeKeeper final : public ReportKeeper {
public:
    std::vector<std::wstring> kept;
    void KeepReport(const std::wstring& report) override { kept.push_back(report); }
};

class FakePassSystem final : public PassSystem {
public:
    std::vector<std::wstring> calls;
    std::function<void()> onStartShell;
    std::function<void()> onEvents;  // what the user clicked while the pass let events run
    int eventRuns = 0;
    void KillProcess(const std::wstring& n) override { calls.push_back(L"kill " + n); }
    void DeleteFile(const std::wstring& p) override { calls.push_back(L"delete " + p); }
    std::vector<std::wstring> unsavable;  // stream paths and start-up value names whose backup fails
    bool SaveStreamContent(const std::wstring& p) override {
        return std::find(unsavable.begin(), unsavable.end(), p) == unsavable.end();
    }
    // Every name has one start-up value, under HKCU "Run".
    std::vector<ScanItem> FindStartupValues(const std::wstring& n) override {
        ScanItem value;
        value.kind = ItemKind::StartupValue;
        value.place.root = PlaceRoot::CurrentUser;
        value.place.key = L"Run";
        value.place.value = n;
        value.name = n;
        return {value};
    }
    std::vector<ScanItem> RemoveStartupValues(const std::vector<ScanItem>& values) override {
        std::vector<ScanItem> done = values;
        for (ScanItem& value : done) {
            calls.push_back(L"startup " + value.name);
            const bool unsaved = std::find(unsavable.begin(), unsavable.end(), value.name) != unsavable.end();
            value.backup = unsaved ? BackupState::Failed : BackupState::Saved;
            value.outcome = Outcome::Removed;
        }
        return done;
    }
    std::vector<std::wstring> survivingStreams;  // "file:stream" names that stay after their removal
    std::vector<std::wstring> streamChecks;      // the fresh checks, as "file:stream"
    bool StreamIsGone(const std::wstring& file, const std::wstring& stream) override {
        const std::wstring name = file + L":" + stream;
        streamChecks.push_back(name);
        for (const auto& s : survivingStreams)
            if (s == name) return false;
        return true;
    }
    void StartShell() override {
        calls.push_back(L"start shell");
        if (onStartShell) onStartShell();
    }
    void LetEventsRun() override {
        ++eventRuns;
        if (onEvents) onEvents();
    }
    std::vector<std::wstring> cleaners;  // the cleaners the pass acted through, in order
    std::vector<std::wstring> finds;     // the steps whose finding half ran, in order
    std::vector<std::size_t> passBegins;  // how many cleaners had been called at each BeginPass
    void BeginPass() override { passBegins.push_back(cleaners.size()); }
    static std::wstring StepName(PassStep step) {
        switch (step) {
            case PassStep::Streams: return L"streams";
            case PassStep::DeviceKeys: return L"device keys";
            case PassStep::Services: return L"service keys";
            case PassStep::FileSweep: return L"sweep";
            case PassStep::FakeExplorer: return L"fake explorer.exe";
            case PassStep::FakeSystem32: return L"fake system32.dll";
            case PassStep::HostsAndDecoyPage: return L"hosts and decoy page";
            case PassStep::TempFolder: return L"temp folder";
            case PassStep::BrowserPages: return L"browser pages";
            default:
                return L"key " + std::to_wstring(static_cast<int>(step) - static_cast<int>(PassStep::FixedKey1) + 1);
        }
    }
    // What each step finds, by step; none when not given.
    std::map<PassStep, std::vector<ScanItem>> found;
    StepRecord Find(PassStep step) override {
        finds.push_back(StepName(step));
        StepRecord record{step, {}, false};
        if (const auto it = found.find(step); it != found.end()) record.items = it->second;
        return record;
    }
    std::vector<StepRecord> acted;  // what each acting half was given
    // Every item acted on is removed.
    StepRecord Act(const StepRecord& step) override {
        cleaners.push_back(StepName(step.step));
        acted.push_back(step);
        StepRecord done = step;
        for (ScanItem& item : done.items)
            if (item.outcome == Outcome::Found) item.outcome = Outcome::Removed;
        return done;
    }
    std::wstring backupFolder;
    std::wstring BackupFolder() const override { return backupFolder; }
    // What the backups say of their folders after a cleaner acted, by the cleaner's name; said once.
    std::map<std::wstring, std::vector<OwnFolderNote>> folderNotes;
    std::vector<OwnFolderNote> TakeFolderNotes() override {
        if (cleaners.empty()) return {};
        const auto it = folderNotes.find(cleaners.back());
        if (it == folderNotes.end()) return {};
        std::vector<OwnFolderNote> taken = std::move(it->second);
        folderNotes.erase(it);
        return taken;
    }
    int ShellStarts() const {
        int n = 0;
        for (const auto& c : calls) n += c == L"start shell";
        return n;
    }
};

// A report form's scan control with its real pass frame and the fakes above.
struct ScanRig {
    ScanState state;
    ReferenceList list;
    FakeReportView view;
    ScriptedPrompter prompts;
    FakeForms forms;
    FakeVolumes volumes;
    FakeLog log;
    FakeKeeper keeper;
    FakePassSystem system;
    ScanController control{ScanControlParts{state, view, prompts, forms, volumes, log, &keeper}};
    CleaningPass pass{control, system, list};

    ScanRig() {
        state.WinDir = L"C:\\windows";
        state.SysDir = L"C:\\windows\\system32";
        state.TempDir = L"C:\\users\\me\\Temp\\";
        list.Number = 57;
        control.SetCleaningPass(&pass);
        control.Load();
    }
};

}  // namespace kestrine::testing
