// The whole typical run of the real kestrine.exe on a prefix with every
// trace of the hijacker planted in it (the infection planter): both scans'
// reports are compared byte for byte, and afterwards the planter finds
// nothing left but the fake services, stopped, which the program does not
// delete, and the genuine 32-bit shell's stand-in, untouched. The planter
// puts the prefix back by hand at the end.
#include <windows.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cwctype>
#include <map>
#include <string>
#include <vector>

#include "../machine/registry_state.h"
#include "../machine/registry_test_keys.h"
#include "backup/backup_session.h"
#include "backup/backup_restore.h"
#include "backup/backup_text.h"
#include "hijacker_traces.h"
#include "planter_run.h"
#include "sweep/file_fingerprint.h"
#include "ui/control_ids.h"
#include "test_support.h"
#include "ui_driver.h"

namespace kestrine {
namespace {

namespace ui = ui_driver;

std::string Narrow(const std::wstring& w) {
    std::string out;
    for (wchar_t c : w) {
        out += c == L'\r' ? std::string("\\r") : c == L'\n' ? std::string("\\n\n") : std::string(1, static_cast<char>(c));
    }
    return out;
}

std::wstring PlanterExe() {
    return std::wstring(KESTRINE_BUILD_DIR) + L"\\tests\\fixtures\\infection_planter\\infection_planter.exe";
}

planter::PlanterRun RunPlanter(const std::wstring& arguments) { return planter::RunPlanter(PlanterExe(), arguments); }

std::wstring Lines(std::initializer_list<const wchar_t*> lines) {
    std::wstring text;
    for (const wchar_t* line : lines) text += std::wstring(line) + L"\r\n";
    return text;
}

// Each pass asks every fake service to stop six times over; stopped (at the
// first request, or already), each says so every time.
std::wstring StopLines() {
    std::wstring text;
    for (int round = 0; round < 6; ++round)
        text += Lines({L"Stop Network Security Service : Successful!", L"Stop Workstation NetLogon Service : Successful!",
                       L"Stop Remote Procedure Call (RPC) Helper : Successful!"});
    return text;
}

const std::wstring kHeader = Lines({L"Kestrine Version 3.0", L"Reference List : 1", L"", L"", L"ADS not scanned System(FAT)"});

// 64-bit Windows: the hijacker's 32-bit places. The sweep lists the 32-bit
// System folder after the System folder (its genuine explorer.exe stays), and
// each Uninstall key is removed from the 64-bit view, then from the 32-bit one.
const std::wstring kSysWow64Removals = Lines({L"Removed! : C:\\windows\\syswow64\\nss32run.exe"});
std::wstring UninstallKeyLines() {
    std::wstring text;
    for (const wchar_t* key : {L"HSA", L"SE", L"SW"})
        text += L"Removed Uninstall Key (" + std::wstring(key) + L")\r\nRemoved Uninstall Key (" + key +
                L") (32-bit)\r\n";
    return text;
}
const std::string kGenuineShellKept =
    "left on purpose: genuine 32-bit shell C:\\windows\\syswow64\\explorer.exe (a stand-in the program must not "
    "touch)\n";

// Scan 1 removes every trace; its "Removed! : " lines follow the folder
// listing, the Windows folder first.
const std::wstring kScan1UpToTheKeys = Lines({L"-- Scan 1 ---------------------------"}) + kHeader +
                            Lines({L"Removed 17 Random Key Entries"}) + StopLines() +
                            Lines({L"Deleted 6 Service Keys Successfully!",
                                   L"Removed! : C:\\windows\\nsscfg.dat",
                                   L"Removed! : C:\\windows\\nsspage.html",
                                   L"Removed! : C:\\windows\\nssupd.exe",
                                   L"Removed! : C:\\windows\\system32\\nsshook.dll"}) +
                            // The class the planter registers with nsshook.dll as its server goes with it.
                            Lines({L"Removed Server Registration : {5E1F0C2A-3B7D-4E59-A6C1-0D2B9F47E813}"}) +
                            Lines({L"Removed! : C:\\windows\\system32\\nssnet.dll",
                                   L"Removed! : C:\\windows\\system32\\nssold.bak",
                                   L"Removed! : C:\\windows\\system32\\nsstmp.$$$",
                                   L"Removed! : C:\\windows\\system32\\nssvc32.exe"}) +
                            kSysWow64Removals +
                            Lines({L"********************************",
                                   L"Removed sys\\explorer.exe (fake)",
                                   L"********************************",
                                   L"********************************",
                                   L"Removed Sys\\system32.dll (fake)",
                                   L"********************************",
                                   L"-----------------------------",
                                   L"Removed! infected hosts file.",
                                   L"-----------------------------",
                                   L"Removed! secure.html",
                                   L"-----------------------------",
                                   L"Attempted Clean Of Temp folder.",
                                   L"Removed LEGACY___NS_Service_3 Key",
                                   L"Removed __NS_Service_3 Key"}) +
                            UninstallKeyLines();
// Every trace the planter plants, one by one as the records count them
// (each device key, service key and start-up value on its own).
int PlantedTraceCount() {
    const planter::Folders folders = planter::MachineFolders();
    std::size_t traces = 0;
    for (const planter::DeviceEntry& entry : planter::DeviceEntries()) traces += entry.withControlKey ? 3 : 2;
    traces += planter::FakeServiceNames().size() + 2 * planter::ControlSets().size();
    for (const planter::ProgramFile& file : planter::ProgramFiles()) {
        ++traces;
        if (file.name == planter::PlantedServerClass().fileName) ++traces;
        if (file.name.find(L".exe") != std::wstring::npos) traces += planter::StartupKeys().size();
    }
    traces += 2 + planter::HostsFilePaths(folders).size() + 1;  // the fake shell files, hosts files, secure.html
    traces += 2 + 6;                                             // the fixed keys, the Uninstall keys in both views
    return static_cast<int>(traces);
}

// Scan 1 ends with the folder its backups went to, and its verdict: the fake
// services, stopped, stay registered.
std::wstring Scan1(const std::wstring& backupFolder) {
    const int services = static_cast<int>(planter::FakeServiceNames().size());
    return kScan1UpToTheKeys + L"Backups saved in " + backupFolder + L"\r\nPages Reset... Done!\r\nResult : " +
           std::to_wstring(PlantedTraceCount() - services) + L" removed, " + std::to_wstring(services) +
           L" left, 0 errors";
}

// Scan 2 finds nothing: it writes the lines every pass writes, and stops the stopped services again.
const std::wstring kScan2 = Lines({L"-- Scan 2 ---------------------------"}) + kHeader + StopLines() +
                            Lines({L"Attempted Clean Of Temp folder."}) +
                            L"Pages Reset... Done!\r\nResult : Nothing found";

const std::string kLeftOnPurpose =
    " (registered and stopped: the program stops the fake services and does not delete them)\n";
const std::string kExpectedVerify =
    "left on purpose: service \"Network Security Service\"" + kLeftOnPurpose +
    "left on purpose: service \"Workstation NetLogon Service\"" + kLeftOnPurpose +
    "left on purpose: service \"Remote Procedure Call (RPC) Helper\"" + kLeftOnPurpose + kGenuineShellKept;

class PlantedRunTest : public ::testing::Test {
protected:
    testing::ScratchFolder folder{L"plantedrun"};
    std::wstring exe = folder / L"kestrine.exe";
    std::wstring samples = folder / L"samples";
    // The pass empties the temporary folder, and the planter plants its junk
    // there: both get this one, through TMP and TEMP.
    testing::SessionTempFolder temp;
    DWORD launched = 0;

    void SetUp() override {
        ASSERT_TRUE(testing::CopyFileTo(std::wstring(KESTRINE_BUILD_DIR) + L"\\kestrine.exe", exe));
        // Wine runs its desktop from system32\explorer.exe, which the planter
        // replaces with a fake: the desktop is brought up first.
        ASSERT_NE(::GetDesktopWindow(), nullptr);
        RunPlanter(L"clean-by-hand");  // a run that died half way must not spoil this one
        const planter::PlanterRun plant = RunPlanter(L"plant \"" + samples + L"\"");
        ASSERT_EQ(plant.exitCode, 0u) << planter::Joined(plant.lines);
        // The list matches each planted program file by its length and digest.
        std::vector<std::string> lines{"/1"};
        for (const planter::ProgramFile& file : planter::ProgramFiles()) {
            const std::wstring sample = samples + L"\\" + file.name;
            const std::string bytes = testing::ReadFileBytes(sample);
            ASSERT_FALSE(bytes.empty()) << Narrow(sample);
            lines.push_back("*" + std::to_string(bytes.size()));
            lines.push_back("~" + FileMD5(sample));
        }
        // The genuine 32-bit shell's stand-in is listed too: only its protected name keeps it.
        const std::wstring shell = samples + L"\\explorer.exe";
        lines.push_back("*" + std::to_string(testing::ReadFileBytes(shell).size()));
        lines.push_back("~" + FileMD5(shell));
        testing::WriteFileBytes(folder / L"reflist.dll", testing::ScrambledList(lines));
    }

    // Starts the program, with only its own backups in the machine's
    // ProgramData, and goes through the notice and the start form to the
    // report form.
    void OpenReportForm(ui::Program& program, HWND& form2) {
        testing::RemoveTree(ProgramBackupsFolder());
        program = ui::Program::Launch(exe);
        ASSERT_TRUE(program.started());
        launched = program.pid();
        auto box = ui::WaitForMessageBox(launched, L"Read: Important!", 60000);
        ASSERT_TRUE(box);
        ASSERT_TRUE(ui::Answer(box, IDOK));
        HWND form1 = ui::WaitForWindow(launched, L"Kestrine");
        ASSERT_NE(form1, nullptr);
        ASSERT_TRUE(ui::Click(form1, ids::kStartCommand1));
        form2 = ui::WaitForWindow(launched, L"Kestrine Report");
        ASSERT_NE(form2, nullptr);
    }

    void TearDown() override {
        // Each pass starts the shell again; under Wine that is a file window.
        if (launched != 0) ui::EndChildProcesses(launched, L"explorer.exe");
        const planter::PlanterRun clean = RunPlanter(L"clean-by-hand");
        EXPECT_EQ(clean.exitCode, 0u) << "the prefix is not back as it was: " << planter::Joined(clean.lines);
    }
};

TEST_F(PlantedRunTest, TypicalRunRemovesEveryTraceButTheStoppedServicesAndReportsEachOne) {
    ui::Program program;
    HWND form2 = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenReportForm(program, form2));
    ASSERT_TRUE(ui::Click(form2, ids::kReportCommand1));
    auto box = ui::WaitForMessageBox(launched, L"Kestrine");
    ASSERT_TRUE(box) << "no shell question";
    ASSERT_TRUE(ui::Answer(box, IDYES));

    const auto notification = ui::WaitForMessageBox(launched, L"Notification", 180000);
    ASSERT_TRUE(notification) << "scan 1 did not end: " << Narrow(ui::ControlText(form2, ids::kReportText2));
    const std::wstring scan1 = ui::ControlText(form2, ids::kReportText2);
    const std::vector<BackupFolderInfo> passFolders = ListBackupFolders(ProgramBackupsFolder());
    ASSERT_EQ(passFolders.size(), 1u) << "scan 1 made no backup folder, or more than one";
    EXPECT_EQ(scan1, Scan1(passFolders[0].path)) << Narrow(scan1);
    ui::Screenshot(KESTRINE_BUILD_DIR, L"planted-run-scan-1");

    ASSERT_TRUE(ui::Answer(notification, IDOK));
    box = ui::WaitForMessageBox(launched, L"Scan Again?");
    ASSERT_TRUE(box) << "no rescan question";
    ASSERT_TRUE(ui::Answer(box, IDYES));
    ASSERT_TRUE(testing::WaitUntil([&] { return ui::ControlShown(form2, ids::kReportCommand1); }, 180000))
        << "scan 2 did not end";
    // The box is brought up to date as each pass ends; scan 1's pass ends
    // just after scan 2's has shown OK again.
    const std::wstring expected = Scan1(passFolders[0].path) + L"\r\n\r\n" + kScan2;
    std::wstring report;
    testing::WaitUntil([&] { return (report = ui::ControlText(form2, ids::kReportText2)) == expected; }, 5000);
    EXPECT_EQ(report, expected) << Narrow(report);
    ui::EndChildProcesses(launched, L"explorer.exe");
    ui::Screenshot(KESTRINE_BUILD_DIR, L"planted-run-scan-2");

    ASSERT_TRUE(ui::Click(form2, ids::kReportCommand2));
    HWND form3 = ui::WaitForWindow(launched, L"About the Kestrine");
    ASSERT_NE(form3, nullptr);
    ASSERT_TRUE(ui::Click(form3, ids::kAboutCommand1));
    EXPECT_TRUE(program.WaitForExit(10000));

    const planter::PlanterRun verify = RunPlanter(L"verify");
    EXPECT_EQ(planter::Joined(verify.lines), kExpectedVerify);
    EXPECT_EQ(verify.exitCode, 0u);
}

}  // namespace
}  // namespace kestrine

namespace kestrine {
namespace {

// The same typical run, unattended: no window, exit code 1, and the log
// entry beside the program holds exactly the report the GUI run shows.
TEST_F(PlantedRunTest, UnattendedRunRemovesTheSameAndLogsTheSameReport) {
    testing::RemoveTree(ProgramBackupsFolder());
    const std::wstring json = folder / L"result.json";
    const ui::WatchedRun run = ui::RunWatchingWindows(exe, L"/scan /json \"" + json + L"\"");
    ASSERT_TRUE(run.ended) << "the unattended run did not end";
    std::wstring windows;
    for (const auto& w : run.windows) windows += w + L"; ";
    EXPECT_TRUE(run.windows.empty()) << "windows made: " << Narrow(windows);
    EXPECT_EQ(run.exitCode, 1u);

    const std::vector<BackupFolderInfo> passFolders = ListBackupFolders(ProgramBackupsFolder());
    ASSERT_EQ(passFolders.size(), 1u) << "scan 1 made no backup folder, or more than one";
    const std::wstring expected = Scan1(passFolders[0].path) + L"\r\n\r\n" + kScan2;
    const std::vector<std::string> reports = testing::LogFileReports(testing::ReadFileBytes(folder / L"KS LogFile.txt"));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::string(expected.begin(), expected.end())) << reports[0];

    const planter::PlanterRun verify = RunPlanter(L"verify");
    EXPECT_EQ(planter::Joined(verify.lines), kExpectedVerify);
    EXPECT_EQ(verify.exitCode, 0u);

    // The result file holds what the report says: every planted program file removed in scan 1.
    const std::string text = testing::ReadFileBytes(json);
    testing::SaveResultDocument(L"planted-scan", text);
    const nlohmann::json result = nlohmann::json::parse(text, nullptr, false);
    ASSERT_FALSE(result.is_discarded()) << text;
    EXPECT_EQ(result["exitCode"], 1);
    ASSERT_EQ(result["scans"].size(), 2u);
    std::size_t removedFiles = 0;
    for (const auto& item : result["scans"][0]["items"])
        removedFiles += item["kind"] == "matchedFile" && item["outcome"] == "removed";
    EXPECT_EQ(removedFiles, planter::ProgramFiles().size());
    // The counts the verdict lines give.
    const int services = static_cast<int>(planter::FakeServiceNames().size());
    EXPECT_EQ(result["scans"][0]["counts"]["found"], PlantedTraceCount());
    EXPECT_EQ(result["scans"][0]["counts"]["removed"], PlantedTraceCount() - services);
    EXPECT_EQ(result["scans"][0]["counts"]["left"], services);
    EXPECT_EQ(result["scans"][0]["counts"]["errors"], 0);
    EXPECT_EQ(result["scans"][1]["counts"]["found"], 0);
    EXPECT_EQ(result["scans"][1]["counts"]["errors"], 0);
}

}  // namespace
}  // namespace kestrine

namespace kestrine {
namespace {

// Each entry of a folder: name, attributes, length and last write; the
// folders below it too when deep.
std::wstring FolderText(const std::wstring& folder, bool deep) {
    std::wstring text;
    WIN32_FIND_DATAW entry;
    HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return L"(no folder " + folder + L")\n";
    std::vector<std::wstring> below;
    do {
        const std::wstring name = entry.cFileName;
        // The tests' own scratch folders (the planter's runs make them) come and go.
        if (name == L"." || name == L".." || name.rfind(L"kestrine-", 0) == 0) continue;
        text += folder + L"\\" + name + L" " + std::to_wstring(entry.dwFileAttributes) + L" " +
                std::to_wstring((static_cast<unsigned long long>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow) +
                L" " + std::to_wstring(entry.ftLastWriteTime.dwLowDateTime) + L"\n";
        const bool folderEntry = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (deep && folderEntry && !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) below.push_back(name);
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    for (const std::wstring& name : below) text += FolderText(folder + L"\\" + name, true);
    return text;
}

// Whatever a check could change: both roots of the registry with every
// key's access list (the 32-bit view lies below them), the folders the
// traces are in, and what the planter finds.
std::wstring MachineText(const planter::Folders& folders) {
    std::wstring text;
    for (const platform::RegistryRoot root : {platform::RegistryRoot::LocalMachine, platform::RegistryRoot::CurrentUser})
        for (const std::wstring& key : testing::SubkeyNamesOf(testing::RootHandle(root)))
            text += testing::TreeText(root, key, key);
    for (const std::wstring& folder : {folders.win, folders.sys, folders.sysWow64, folders.win + L"\\SYSTEM32\\DRIVERS\\ETC"})
        text += FolderText(folder, false);
    text += FolderText(folders.temp.substr(0, folders.temp.size() - 1), true);
    for (const std::string& line : RunPlanter(L"verify").lines) text += std::wstring(line.begin(), line.end()) + L"\n";
    return text;
}

std::string Bytes(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// What a check must name on the planted prefix, from the planter's own list
// of traces.
std::vector<std::string> ExpectedFindings(const planter::Folders& folders) {
    std::vector<std::wstring> lines;
    int deviceKeys = 0;
    for (const planter::DeviceEntry& entry : planter::DeviceEntries()) deviceKeys += entry.withControlKey ? 3 : 2;
    lines.push_back(L"Found : " + std::to_wstring(deviceKeys) + L" Random Key Entries");
    for (const std::wstring& name : planter::FakeServiceNames()) lines.push_back(L"Found : Service " + name);
    lines.push_back(L"Found : " + std::to_wstring(2 * planter::ControlSets().size()) + L" Service Keys");
    for (const planter::ProgramFile& file : planter::ProgramFiles()) {
        lines.push_back(L"Found : " + planter::ProgramFilePath(folders, file));
        if (file.name == planter::PlantedServerClass().fileName)
            lines.push_back(L"Found : Server Registration : " + planter::PlantedServerClass().clsid);
        if (file.name.find(L".exe") == std::wstring::npos) continue;
        for (const planter::StartupKey& key : planter::StartupKeys())
            lines.push_back(L"Found : Startup Value " + KeyPlace(key.root, key.path) + L"\\" + file.name);
    }
    lines.push_back(L"Found : sys\\explorer.exe (fake)");
    lines.push_back(L"Found : Sys\\system32.dll (fake)");
    for (const std::wstring& hosts : planter::HostsFilePaths(folders)) lines.push_back(L"Found : infected hosts file " + hosts);
    lines.push_back(L"Found : secure.html");
    lines.push_back(L"Found : LEGACY___NS_Service_3 Key");
    lines.push_back(L"Found : __NS_Service_3 Key");
    for (const wchar_t* key : {L"HSA", L"SE", L"SW"}) {
        lines.push_back(L"Found : Uninstall Key (" + std::wstring(key) + L")");
        lines.push_back(L"Found : Uninstall Key (" + std::wstring(key) + L") (32-bit)");
    }
    for (const planter::PageValue& page : planter::PageValues())
        lines.push_back(L"Would reset : " + planter::RootName(page.root) + L" " + page.name +
                        (page.key == planter::kPagesKey32 ? L" (32-bit)" : L"") + L" = " + planter::kHijackedPage);
    std::vector<std::string> bytes;
    for (const std::wstring& line : lines) bytes.push_back(Bytes(line));
    std::sort(bytes.begin(), bytes.end());
    return bytes;
}

// "/check" on the planted prefix: every trace named, exit code 1, and not
// one byte of the registry, the planted folders or the services changed.
TEST_F(PlantedRunTest, CheckNamesEveryPlantedTraceAndChangesNothing) {
    testing::RemoveTree(ProgramBackupsFolder());
    const planter::Folders folders = planter::MachineFolders();
    const std::wstring before = MachineText(folders);
    const std::wstring json = folder / L"check.json";
    const ui::WatchedRun run = ui::RunWatchingWindows(exe, L"/check /json \"" + json + L"\"");
    ASSERT_TRUE(run.ended) << "the check did not end";
    EXPECT_TRUE(run.windows.empty());
    EXPECT_EQ(run.exitCode, 1u);
    const std::wstring after = MachineText(folders);
    EXPECT_TRUE(before == after) << "the check changed the machine";
    if (before != after) {
        std::size_t at = 0;
        while (at < before.size() && at < after.size() && before[at] == after[at]) ++at;
        ADD_FAILURE() << "first difference: " << Narrow(before.substr(at > 200 ? at - 200 : 0, 400)) << "\n---\n"
                      << Narrow(after.substr(at > 200 ? at - 200 : 0, 400));
    }
    EXPECT_TRUE(ListBackupFolders(ProgramBackupsFolder()).empty()) << "the check saved backups";

    const std::vector<std::string> reports = testing::LogFileReports(testing::ReadFileBytes(folder / L"KS LogFile.txt"));
    ASSERT_EQ(reports.size(), 1u);
    const std::vector<std::string> lines = testing::LinesOf(reports[0]);
    const std::vector<std::string> header = {"-- Check ---------------------------", "Kestrine Version 3.0",
                                             "Reference List : 1", "", "ADS not scanned System(FAT)"};
    ASSERT_GE(lines.size(), header.size()) << reports[0];
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + header.size()), header) << reports[0];
    std::vector<std::string> findings(lines.begin() + header.size(), lines.end());
    std::sort(findings.begin(), findings.end());
    EXPECT_EQ(findings, ExpectedFindings(folders)) << reports[0];

    const std::string text = testing::ReadFileBytes(json);
    testing::SaveResultDocument(L"planted-check", text);
    const nlohmann::json result = nlohmann::json::parse(text, nullptr, false);
    ASSERT_FALSE(result.is_discarded()) << text;
    EXPECT_EQ(result["mode"], "check");
    EXPECT_EQ(result["exitCode"], 1);
}

}  // namespace
}  // namespace kestrine

namespace kestrine {
namespace {

using testing::Below;
using testing::RegistryState;
using testing::StateText;
using testing::Upper;
using testing::WholeRegistry;

// The value's type and bytes, or "(none)".
std::wstring ValueState(const RegistryState& state, const std::wstring& place) {
    for (std::size_t cut = place.find(L'\\'); cut != std::wstring::npos; cut = place.find(L'\\', cut + 1)) {
        const auto key = state.find(Upper(place.substr(0, cut)));
        if (key == state.end()) continue;
        const auto value = key->second.values.find(place.substr(cut + 1));
        if (value != key->second.values.end()) return value->second;
    }
    return L"(none)";
}

// The unattended pass on the planted prefix, then a restore of its whole
// backup folder: every item the pass saved, of every kind the planter's
// traces give (device keys with their instance and its Control key, service
// keys, class keys, start-up and page values, files), is put back, and the
// registry holds at each restored place what it held before the pass.
TEST_F(PlantedRunTest, RestoreOfTheWholePassPutsBackEveryItemAsItWas) {
    testing::RemoveTree(ProgramBackupsFolder());
    const planter::Folders folders = planter::MachineFolders();
    const RegistryState before = WholeRegistry();
    const ui::WatchedRun run = ui::RunWatchingWindows(exe, L"/scan");
    ASSERT_TRUE(run.ended) << "the unattended run did not end";
    EXPECT_EQ(run.exitCode, 1u);
    const std::vector<BackupFolderInfo> passFolders = ListBackupFolders(ProgramBackupsFolder());
    ASSERT_EQ(passFolders.size(), 1u) << "scan 1 made no backup folder, or more than one";

    const std::wstring manifestText =
        *TextOfUtf16File(testing::ReadFileBytes(passFolders[0].path + L"\\backup.txt"));
    const std::vector<ManifestEntry> manifest = ParseManifest(manifestText);
    // Every kind of item the planter plants is in the pass's backups.
    const auto saved = [&](const std::wstring& placeEnd, BackupKind kind) {
        return std::any_of(manifest.begin(), manifest.end(), [&](const ManifestEntry& entry) {
            return entry.kind == kind && entry.place.size() >= placeEnd.size() &&
                   Upper(entry.place.substr(entry.place.size() - placeEnd.size())) == Upper(placeEnd);
        });
    };
    for (const planter::DeviceEntry& entry : planter::DeviceEntries()) {
        const std::wstring device = L"\\Enum\\Root\\" + entry.name;
        EXPECT_TRUE(saved(device, BackupKind::Key)) << Narrow(device);
        EXPECT_TRUE(saved(device + L"\\0000", BackupKind::Key)) << Narrow(device);
        if (entry.withControlKey) {
            EXPECT_TRUE(saved(device + L"\\0000\\Control", BackupKind::Key)) << Narrow(device);
        }
    }
    for (const planter::ProgramFile& file : planter::ProgramFiles())
        EXPECT_TRUE(saved(planter::ProgramFilePath(folders, file), BackupKind::File)) << Narrow(file.name);
    EXPECT_TRUE(saved(L"\\CLSID\\" + planter::PlantedServerClass().clsid, BackupKind::Key));
    for (const planter::PageValue& page : planter::PageValues())
        EXPECT_TRUE(saved(page.key + L"\\" + page.name, BackupKind::Value)) << Narrow(page.key);

    RestoreRequest request;
    request.folder = passFolders[0].path;
    request.ownFolder = ProgramDataKestrineFolder();
    request.places = FileRestoreFolders{folders.win, folders.sys, folders.sysWow64};
    const std::vector<std::wstring> lines = RestoreBackupFolder(request);
    ASSERT_FALSE(lines.empty());
    std::wstring all;
    for (const std::wstring& line : lines) all += line;
    const std::wstring count = std::to_wstring(manifest.size());
    EXPECT_EQ(lines[0], L"Restored " + count + L" of " + count + L" items\r\n") << Narrow(all);
    EXPECT_EQ(lines.size(), manifest.size() + 1) << Narrow(all);

    const RegistryState after = WholeRegistry();
    for (const ManifestEntry& entry : manifest) {
        if (entry.kind == BackupKind::Key) {
            const std::wstring was = StateText(Below(before, entry.place)), is = StateText(Below(after, entry.place));
            EXPECT_TRUE(was == is) << Narrow(entry.place) << "\nbefore:\n" << Narrow(was) << "after:\n" << Narrow(is);
        } else if (entry.kind == BackupKind::Value) {
            EXPECT_EQ(Narrow(ValueState(after, entry.place)), Narrow(ValueState(before, entry.place)))
                << Narrow(entry.place);
        } else {
            EXPECT_EQ(testing::ReadFileBytes(entry.place).size(), entry.size) << Narrow(entry.place);
        }
    }
}

}  // namespace
}  // namespace kestrine

namespace kestrine {
namespace {

std::wstring Without(std::wstring text, const std::wstring& line) {
    const std::size_t at = text.find(line);
    if (at != std::wstring::npos) text.erase(at, line.size());
    return text;
}

// File > Check Without Removing on the planted prefix ends with the findings
// window, every finding ticked under its group's heading; Esc closes it. Two
// findings unticked, Remove Selected runs scan 1 on the others, and scan 2
// finds exactly those two.
TEST_F(PlantedRunTest, FindingsWindowRemovesTheTickedAndScan2FindsTheTwoLeft) {
    ui::Program program;
    HWND form2 = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenReportForm(program, form2));

    ASSERT_TRUE(ui::ChooseMenu(form2, ids::kReportMenuCheck));
    HWND findings = ui::WaitForWindow(launched, L"Kestrine Findings", 120000);
    ASSERT_NE(findings, nullptr) << "no findings window: " << Narrow(ui::ControlText(form2, ids::kReportText2));
    HWND list = ui::Control(findings, ids::kFindingsList);
    ASSERT_TRUE(ui::PressKey(list, VK_ESCAPE));
    EXPECT_TRUE(ui::WaitForWindowGone(findings)) << "Esc left the findings window open";
    ASSERT_TRUE(ui::ChooseMenu(form2, ids::kReportMenuCheck));
    findings = ui::WaitForWindow(launched, L"Kestrine Findings", 120000);
    ASSERT_NE(findings, nullptr) << "no findings window after the second check";
    list = ui::Control(findings, ids::kFindingsList);

    const std::vector<ui::ListViewRow> rows = ui::ListViewRows(list, 2);
    // A heading has no box; every finding is ticked.
    std::size_t ticked = 0;
    std::vector<std::wstring> headings;
    for (const ui::ListViewRow& row : rows) {
        ASSERT_EQ(row.columns.size(), 2u);
        if (row.stateImage == 0) headings.push_back(row.columns[0]);
        else {
            EXPECT_EQ(row.stateImage, 2) << Narrow(row.columns[1]);
            ++ticked;
        }
    }
    ASSERT_FALSE(headings.empty());
    EXPECT_EQ(headings.front().rfind(L"Random key entries (", 0), 0u) << Narrow(headings.front());
    EXPECT_EQ(headings.back().rfind(L"Browser pages (", 0), 0u) << Narrow(headings.back());
    // One row per device entry, the rest one per trace, and the pages to reset.
    EXPECT_EQ(ticked, planter::DeviceEntries().size() + planter::FakeServiceNames().size() +
                          2 * planter::ControlSets().size() + planter::ProgramFiles().size() + 2 +
                          planter::HostsFilePaths(planter::MachineFolders()).size() + 1 + 2 + 6 +
                          planter::PageValues().size());

    const std::wstring keptFile = L"C:\\windows\\nsscfg.dat";
    const std::wstring keptKey = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\SE";
    int unticked = 0;
    for (int row = 0; row < static_cast<int>(rows.size()); ++row)
        if (rows[static_cast<std::size_t>(row)].columns[1] == keptFile ||
            rows[static_cast<std::size_t>(row)].columns[1] == keptKey) {
            ASSERT_TRUE(ui::SetListViewStateImage(list, row, 1));
            ++unticked;
        }
    ASSERT_EQ(unticked, 2) << "the two rows to untick are not there";
    ui::WindowScreenshot(KESTRINE_BUILD_DIR, L"findings-window", findings);

    ASSERT_TRUE(ui::Click(findings, ids::kFindingsCommand1));
    EXPECT_TRUE(ui::WaitForWindowGone(findings));
    auto box = ui::WaitForMessageBox(launched, L"Kestrine");
    ASSERT_TRUE(box) << "no shell question";
    ASSERT_TRUE(ui::Answer(box, IDYES));
    const auto notification = ui::WaitForMessageBox(launched, L"Notification", 180000);
    ASSERT_TRUE(notification) << "scan 1 did not end: " << Narrow(ui::ControlText(form2, ids::kReportText2));
    std::vector<BackupFolderInfo> passFolders = ListBackupFolders(ProgramBackupsFolder());
    ASSERT_EQ(passFolders.size(), 1u);
    // Scan 1: the whole planted run's lines but the two unticked ones.
    const int services = static_cast<int>(planter::FakeServiceNames().size());
    const std::wstring scan1 =
        Without(Without(kScan1UpToTheKeys, L"Removed! : " + keptFile + L"\r\n"), L"Removed Uninstall Key (SE)\r\n") +
        L"Backups saved in " + passFolders[0].path + L"\r\nPages Reset... Done!\r\nResult : " +
        std::to_wstring(PlantedTraceCount() - services - 2) + L" removed, " + std::to_wstring(services) +
        L" left, 0 errors";
    const std::wstring report1 = ui::ControlText(form2, ids::kReportText2);
    const std::size_t at = report1.find(L"-- Scan 1 ");
    ASSERT_NE(at, std::wstring::npos) << Narrow(report1);
    EXPECT_EQ(report1.substr(at), scan1) << Narrow(report1.substr(at));

    ASSERT_TRUE(ui::Answer(notification, IDOK));
    box = ui::WaitForMessageBox(launched, L"Scan Again?");
    ASSERT_TRUE(box) << "no rescan question";
    ASSERT_TRUE(ui::Answer(box, IDYES));
    ASSERT_TRUE(testing::WaitUntil([&] { return ui::ControlShown(form2, ids::kReportCommand1); }, 180000))
        << "scan 2 did not end";
    passFolders = ListBackupFolders(ProgramBackupsFolder());
    ASSERT_EQ(passFolders.size(), 2u);
    // Scan 2 finds and removes the two, and nothing else.
    const std::wstring scan2 = Lines({L"-- Scan 2 ---------------------------"}) + kHeader + StopLines() +
                               L"Removed! : " + keptFile + L"\r\n" +
                               Lines({L"Attempted Clean Of Temp folder.", L"Removed Uninstall Key (SE)"}) +
                               L"Backups saved in " + passFolders[0].path +
                               L"\r\nPages Reset... Done!\r\nResult : 2 removed, 0 left, 0 errors";
    std::wstring report;
    testing::WaitUntil([&] { return (report = ui::ControlText(form2, ids::kReportText2)) == report1 + L"\r\n\r\n" + scan2; },
                       5000);
    EXPECT_EQ(report, report1 + L"\r\n\r\n" + scan2) << Narrow(report);
    ui::EndChildProcesses(launched, L"explorer.exe");

    ASSERT_TRUE(ui::Click(form2, ids::kReportCommand2));
    HWND form3 = ui::WaitForWindow(launched, L"About the Kestrine");
    ASSERT_NE(form3, nullptr);
    ASSERT_TRUE(ui::Click(form3, ids::kAboutCommand1));
    EXPECT_TRUE(program.WaitForExit(10000));
    const planter::PlanterRun verify = RunPlanter(L"verify");
    EXPECT_EQ(planter::Joined(verify.lines), kExpectedVerify);
}

}  // namespace
}  // namespace kestrine
