// "kestrine.exe /scan" on the test prefix: exit codes for a clean machine, a
// trace that resists removal and runs that cannot start; a file squatting
// ProgramData\Kestrine moved aside, with its line in the report; the log entry
// beside the program or in a new folder named by /log; /update against the
// loopback server with a list signed by the maker's key and with a refused
// one. While each run lasts, the driver lists the program's top-level
// windows: there must never be one.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "../machine/registry_test_keys.h"
#include "list_signer.h"
#include "loopback_update_server.h"
#include <nlohmann/json.hpp>

#include "platform/folders.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "sweep/file_fingerprint.h"
#include "test_support.h"
#include "ui_driver.h"

namespace kestrine {
namespace {

namespace ui = ui_driver;
using platform::RegistryRoot;

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

std::wstring Joined(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const auto& line : lines) text += line + L"; ";
    return text;
}

using testing::LogFileReports;

class UnattendedRunTest : public ::testing::Test {
protected:
    testing::ScratchFolder folder{L"unattended"};
    // The pass empties the temporary folder: the program gets a session folder of its own.
    testing::SessionTempFolder temp;
    std::wstring exe = folder / L"kestrine.exe";
    std::wstring listPath = folder / L"reflist.dll";
    std::wstring besideLog = folder / L"KS LogFile.txt";
    const std::string list = testing::ScrambledList({"/57", "*1024", "~0123456789abcdef0123456789abcdef"});
    std::optional<testing::PutAside> prefixShell;

    void SetUp() override {
        // Wine's desktop runs from system32\explorer.exe, which the pass takes
        // for a fake shell file: the desktop is brought up, then the file put aside.
        ASSERT_NE(::GetDesktopWindow(), nullptr);
        prefixShell.emplace(platform::SystemFolder() + L"\\explorer.exe");
        UseProgram(L"kestrine.exe");
        testing::WriteFileBytes(listPath, list);
    }

    void UseProgram(const wchar_t* name) {
        ASSERT_TRUE(testing::CopyFileTo(std::wstring(KESTRINE_BUILD_DIR) + L"\\" + name, exe));
    }

    // Runs with the arguments; expects it to end, with no window, with this code.
    void ExpectRun(const std::wstring& arguments, DWORD exitCode) {
        const ui::WatchedRun run = ui::RunWatchingWindows(exe, arguments);
        ASSERT_TRUE(run.ended) << "the run did not end: " << Narrow(arguments);
        EXPECT_TRUE(run.windows.empty()) << Narrow(arguments) << " made windows: " << Narrow(Joined(run.windows));
        EXPECT_EQ(run.exitCode, exitCode) << Narrow(arguments) << "; its log:\n"
                                          << testing::ReadFileBytes(besideLog);
    }
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The kept reports' files, sorted.
std::vector<std::wstring> KeptReportFiles() {
    return testing::NamesMatching(platform::ProgramDataFolder() + L"\\Kestrine\\Logs\\KS *.txt");
}

TEST_F(UnattendedRunTest, ACleanMachineGivesZeroAndOneEntryBesideTheProgram) {
    const std::vector<std::wstring> keptBefore = KeptReportFiles();
    ExpectRun(L"/scan", 0);
    const std::vector<std::string> reports = LogFileReports(testing::ReadFileBytes(besideLog));
    ASSERT_EQ(reports.size(), 1u) << testing::ReadFileBytes(besideLog);
    // The run's report is kept too, as every run's is.
    std::vector<std::wstring> keptNew;
    for (const std::wstring& name : KeptReportFiles())
        if (std::find(keptBefore.begin(), keptBefore.end(), name) == keptBefore.end()) keptNew.push_back(name);
    ASSERT_EQ(keptNew.size(), 1u);
    EXPECT_EQ(LogFileReports(testing::ReadFileBytes(platform::ProgramDataFolder() + L"\\Kestrine\\Logs\\" + keptNew[0])),
              reports);
    EXPECT_EQ(reports[0].rfind("-- Scan 1 ---------------------------\r\nKestrine Version 3.0\r\nReference List : 57\r\n", 0),
              0u) << reports[0];
    EXPECT_TRUE(Contains(reports[0], "Pages Reset... Done!\r\nResult : Nothing found\r\n\r\n-- Scan 2 ---------------------------\r\n"))
        << reports[0];
    EXPECT_TRUE(EndsWith(reports[0], "Pages Reset... Done!\r\nResult : Nothing found")) << reports[0];
}

TEST_F(UnattendedRunTest, ATraceThatResistsRemovalGivesTwo) {
    // An Uninstall key nobody may delete: both scans report the error.
    const std::wstring key = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\HSA";
    testing::UnlockAndDelete(RegistryRoot::LocalMachine, key);
    testing::CreateKeyAt(RegistryRoot::LocalMachine, key);
    ASSERT_TRUE(testing::SetDaclText(RegistryRoot::LocalMachine, key, L"D:P"));
    ExpectRun(L"-SCAN", 2);
    testing::UnlockAndDelete(RegistryRoot::LocalMachine, key);
    const std::vector<std::string> reports = LogFileReports(testing::ReadFileBytes(besideLog));
    ASSERT_EQ(reports.size(), 1u);
    const std::string scan2 = reports[0].substr(reports[0].find("-- Scan 2 "));
    EXPECT_TRUE(Contains(scan2, "\r\nError Removing Uninstall Key (HSA)\r\n")) << reports[0];
}

// ProgramData\Kestrine planted as a file by someone else: the run moves it
// aside as it is, saves its backups in a fresh Kestrine, and its report says
// where the squatter went, before the lines of the step that saved.
TEST_F(UnattendedRunTest, AFileSquattingKestrineIsMovedAsideAndTheReportSaysSo) {
    const std::wstring programData = platform::ProgramDataFolder();
    const std::wstring kestrine = programData + L"\\Kestrine";
    testing::PutAside own(kestrine);
    ASSERT_TRUE(own.clear());
    // Gone before the program's own Kestrine is put back.
    struct Leftovers {
        std::wstring programData, kestrine;
        ~Leftovers() {
            testing::RemoveTree(kestrine);
            for (const std::wstring& name : testing::NamesMatching(programData + L"\\Kestrine.untrusted-*"))
                ::DeleteFileW((programData + L"\\" + name).c_str());
        }
    } leftovers{programData, kestrine};
    testing::WriteFileBytes(kestrine, "in the way");
    const std::wstring key = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\SE";
    testing::CreateKeyAt(RegistryRoot::LocalMachine, key);

    ExpectRun(L"/scan", 1);
    testing::UnlockAndDelete(RegistryRoot::LocalMachine, key);
    const std::vector<std::wstring> moved = testing::NamesMatching(programData + L"\\Kestrine.untrusted-*");
    ASSERT_EQ(moved.size(), 1u);
    const std::wstring movedTo = programData + L"\\" + moved[0];
    EXPECT_EQ(testing::ReadFileBytes(movedTo), "in the way");
    const std::vector<std::string> reports = LogFileReports(testing::ReadFileBytes(besideLog));
    ASSERT_EQ(reports.size(), 1u);
    const std::string scan1 = reports[0].substr(0, reports[0].find("-- Scan 2 "));
    // The journal's first line, written before the temp folder is emptied, is
    // the first thing the pass puts into Kestrine.
    EXPECT_TRUE(Contains(scan1, "Moved Aside (not Kestrine's own) : " + Narrow(kestrine) + " to " + Narrow(movedTo) +
                                    "\r\nAttempted Clean Of Temp folder.\r\n"))
        << scan1;
    EXPECT_TRUE(Contains(scan1, "Backups saved in " + Narrow(kestrine) + "\\Backups\\")) << scan1;
    EXPECT_EQ(KeptReportFiles().size(), 1u) << "the run's report is kept in the fresh Kestrine";
}

TEST_F(UnattendedRunTest, ACheckOfACleanMachineSaysNothingFoundAndGivesZero) {
    ExpectRun(L"/check", 0);
    const std::vector<std::string> reports = LogFileReports(testing::ReadFileBytes(besideLog));
    ASSERT_EQ(reports.size(), 1u);
    // Page values the scan would write over may follow: they are no finding.
    EXPECT_EQ(reports[0].rfind("-- Check ---------------------------\r\nKestrine Version 3.0\r\nReference List : 57\r\n"
                               "\r\nADS not scanned System(FAT)\r\nNothing found\r\n",
                               0),
              0u)
        << reports[0];
}

// A key under CLSID whose name holds line breaks and a pass's last line and
// scan separator, naming a matched file that stays: no class id, so not the
// pass's to remove or name; the log must show the two scans the program ran,
// and the run must say that something was left.
TEST_F(UnattendedRunTest, ANameFromTheMachineCannotForgeAScanOrTheExitCode) {
    const std::string content(1024, 'k');
    testing::WriteFileBytes(listPath, testing::ScrambledList({"/57", "*1024", "~" + HashBytes(content)}));
    const std::wstring file = platform::SystemFolder() + L"\\" + testing::UniqueName(L"forged") + L".dll";
    testing::WriteFileBytes(file, content);
    const std::wstring classKey = L"SOFTWARE\\Classes\\CLSID\\{F0F0}\r\nPages Reset... Done!\r\n\r\n"
                                  L"-- Scan 2 ---------------------------\r\nKestrine Version 3.0";
    testing::CreateKeyAt(RegistryRoot::LocalMachine, classKey + L"\\InprocServer32");
    testing::PlantValue(RegistryRoot::LocalMachine, classKey + L"\\InprocServer32", L"", REG_SZ, file.c_str(),
                        static_cast<DWORD>((file.size() + 1) * sizeof(wchar_t)));
    {
        testing::HeldOpenFile held(file);
        ASSERT_TRUE(held.held());
        ExpectRun(L"/scan", 2);
    }
    testing::ForgetRestartDeletion(file);
    ::DeleteFileW(file.c_str());
    EXPECT_TRUE(testing::KeyIsThere(RegistryRoot::LocalMachine, classKey)) << "a key that is no class was deleted";
    testing::UnlockAndDelete(RegistryRoot::LocalMachine, classKey);

    const std::vector<std::string> reports = LogFileReports(testing::ReadFileBytes(besideLog));
    ASSERT_EQ(reports.size(), 1u);
    int scans = 0, ends = 0;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = reports[0].find("\r\n", at);
        const std::string line = reports[0].substr(at, end == std::string::npos ? std::string::npos : end - at);
        scans += line.rfind("-- Scan ", 0) == 0;
        ends += line == "Pages Reset... Done!";
        if (end == std::string::npos) break;
        at = end + 2;
    }
    EXPECT_EQ(scans, 2) << reports[0];
    EXPECT_EQ(ends, 2) << reports[0];
    EXPECT_FALSE(Contains(reports[0], "Server Registration")) << reports[0];
}

// The result file of "/json": each name exactly as the machine holds it,
// each item's line one of the log's, and the run's exit code. The document
// is kept for the schema check that follows the GUI tests.
TEST_F(UnattendedRunTest, TheJsonResultTellsEachNameExactly) {
    const std::string content(1024, 'j');
    testing::WriteFileBytes(listPath, testing::ScrambledList({"/57", "*1024", "~" + HashBytes(content)}));
    const std::wstring file = platform::SystemFolder() + L"\\" + testing::UniqueName(L"named") + L".dll";
    testing::WriteFileBytes(file, content);
    // A device entry the hijacker's way, under a name no one would type.
    const std::wstring device = L"SYSTEM\\CurrentControlSet\\Enum\\Root\\LEGACY_\"quoted\" caf\u00e9\r\nline";
    const std::wstring description = L"Network Security Service";
    testing::CreateKeyAt(RegistryRoot::LocalMachine, device + L"\\0000");
    testing::PlantValue(RegistryRoot::LocalMachine, device + L"\\0000", L"DeviceDesc", REG_SZ, description.c_str(),
                        static_cast<DWORD>((description.size() + 1) * sizeof(wchar_t)));
    const std::wstring json = folder / L"results\\pc1.json";
    {
        testing::HeldOpenFile held(file);
        ASSERT_TRUE(held.held());
        ExpectRun(L"/scan /json \"" + json + L"\"", 2);
    }
    testing::ForgetRestartDeletion(file);
    ::DeleteFileW(file.c_str());
    testing::UnlockAndDelete(RegistryRoot::LocalMachine, device);

    const std::string text = testing::ReadFileBytes(json);
    testing::SaveResultDocument(L"unattended-scan", text);
    const nlohmann::json result = nlohmann::json::parse(text, nullptr, false);
    ASSERT_FALSE(result.is_discarded()) << text;
    EXPECT_EQ(result["mode"], "scan");
    EXPECT_EQ(result["exitCode"], 2);
    ASSERT_EQ(result["scans"].size(), 2u) << text;
    const std::vector<std::string> reports = LogFileReports(testing::ReadFileBytes(besideLog));
    ASSERT_EQ(reports.size(), 1u);
    // The log is in the ANSI code page, the document in UTF-8.
    const std::vector<std::string> logLines = testing::LinesOf(platform::WideToUtf8(platform::AnsiToWide(reports[0])));
    bool fileSeen = false, deviceSeen = false;
    for (const auto& item : result["scans"][0]["items"]) {
        const std::string line = item["line"];
        if (!line.empty()) {
            EXPECT_NE(std::find(logLines.begin(), logLines.end(), line), logLines.end()) << line;
        }
        if (item["kind"] == "matchedFile" && item["place"]["path"] == platform::WideToUtf8(file)) fileSeen = true;
        if (item["kind"] == "deviceKey" && item["place"]["key"] == platform::WideToUtf8(device)) {
            EXPECT_EQ(item["outcome"], "removed");
            deviceSeen = true;
        }
    }
    EXPECT_TRUE(fileSeen) << text;
    EXPECT_TRUE(deviceSeen) << text;

    ExpectRun(L"/check /json \"" + json + L"\"", 0);
    const std::string check = testing::ReadFileBytes(json);
    testing::SaveResultDocument(L"unattended-check", check);
    const nlohmann::json checked = nlohmann::json::parse(check, nullptr, false);
    ASSERT_FALSE(checked.is_discarded()) << check;
    EXPECT_EQ(checked["mode"], "check");
    EXPECT_EQ(checked["exitCode"], 0);
    EXPECT_EQ(checked["scans"].size(), 1u);
}

// The machine's Group Policy values for the program, deleted when the test ends.
class PlantedPolicies {
public:
    PlantedPolicies() { testing::UnlockAndDelete(RegistryRoot::LocalMachine, kPolicyKeyPath); }
    ~PlantedPolicies() { testing::UnlockAndDelete(RegistryRoot::LocalMachine, kPolicyKeyPath); }
    void Text(const wchar_t* name, const std::wstring& text) const {
        testing::CreateKeyAt(RegistryRoot::LocalMachine, kPolicyKeyPath);
        testing::PlantValue(RegistryRoot::LocalMachine, kPolicyKeyPath, name, REG_SZ, text.c_str(),
                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }

private:
    static constexpr const wchar_t* kPolicyKeyPath = L"SOFTWARE\\Policies\\Kestrine";
};

TEST_F(UnattendedRunTest, ThePolicysFolderTakesTheLogAndTheResultAndASwitchWins) {
    PlantedPolicies policies;
    policies.Text(L"LogFolder", folder / L"logs\\%COMPUTERNAME%");
    policies.Text(L"KeepLogs", L"fifty");  // not a number: ignored, and said
    const std::wstring place = folder / L"logs\\" + platform::ComputerName();
    ExpectRun(L"/scan", 0);
    const std::vector<std::string> reports = LogFileReports(testing::ReadFileBytes(place + L"\\KS LogFile.txt"));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("Policy ignored : KeepLogs (not a number from 1 to 1000)\r\n-- Scan 1 ---", 0), 0u)
        << reports[0];
    EXPECT_TRUE(nlohmann::json::accept(testing::ReadFileBytes(place + L"\\result.json")));
    EXPECT_EQ(::GetFileAttributesW(besideLog.c_str()), INVALID_FILE_ATTRIBUTES) << "an entry went beside the program";

    const std::wstring named = folder / L"named.txt";
    ExpectRun(L"/scan /log \"" + named + L"\"", 0);
    EXPECT_EQ(LogFileReports(testing::ReadFileBytes(named)).size(), 1u) << "the switch did not win";
    EXPECT_EQ(LogFileReports(testing::ReadFileBytes(place + L"\\KS LogFile.txt")).size(), 1u);
}

TEST_F(UnattendedRunTest, RunsThatCannotStartGiveThreeAndSayWhy) {
    struct Case {
        const char* what;
        std::optional<std::string> list;  // nothing: no list beside the program
        std::wstring arguments;
        std::string line;
    };
    const std::string listPlace = Narrow(listPath);
    std::wstring longPlace = folder / L"long";
    while (longPlace.size() <= 1024) longPlace += L"\\abcdefgh";
    const Case cases[] = {
        {"missing list", std::nullopt, L"/scan", "Not started : reference list missing : " + listPlace},
        {"damaged list", std::string("\r\n\r\n"), L"/scan", "Not started : reference list damaged : " + listPlace},
        {"unknown argument", list, L"/scan /scna", "Not started : unknown argument : /scna"},
        {"no /scan", list, L"/update", "Not started : the arguments have no /scan"},
        {"a check that would remove", list, L"/check /scan", "Not started : /check cannot be combined with /scan"},
        {"a check that would end the shell", list, L"/check /restart-shell",
         "Not started : /check cannot be combined with /restart-shell"},
        {"a forgotten log path", list, L"/log /scan", "Not started : /log needs a path"},
        {"a log path too long", list, L"/scan /log \"" + longPlace + L"\"",
         "Not started : /log path longer than 1024 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::DeleteFileW(besideLog.c_str());
        ::DeleteFileW(listPath.c_str());
        if (c.list) testing::WriteFileBytes(listPath, *c.list);
        ExpectRun(c.arguments, 3);
        EXPECT_EQ(LogFileReports(testing::ReadFileBytes(besideLog)), std::vector<std::string>{c.line});
    }
    EXPECT_EQ(::GetFileAttributesW(L"C:\\scan"), INVALID_FILE_ATTRIBUTES) << "/scan was taken for the log's path";
    EXPECT_EQ(::GetFileAttributesW((folder / L"long").c_str()), INVALID_FILE_ATTRIBUTES)
        << "folders were made for a log path that was refused";
}

TEST_F(UnattendedRunTest, FoldersMadeForALogThatFailsAreRemovedAgain) {
    // The folders can be made, the file cannot: its name is not a valid one.
    ExpectRun(L"/scan /log \"" + (folder / L"made\\deeper\\bad*name.txt") + L"\"", 2);
    EXPECT_EQ(::GetFileAttributesW((folder / L"made").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(LogFileReports(testing::ReadFileBytes(besideLog)).size(), 1u) << "the entry went beside the program";
}

TEST_F(UnattendedRunTest, UsageShowsEverySwitchAndTheExitCodesAndGivesZero) {
    for (const wchar_t* arguments : {L"/?", L"-?", L"/HELP", L"/scan /?"}) {
        SCOPED_TRACE(Narrow(arguments));
        ui::Program program = ui::Program::Start(exe, arguments);
        ASSERT_TRUE(program.started());
        const ui::MessageBoxInfo box = ui::WaitForMessageBox(program.pid(), L"Kestrine");
        ASSERT_TRUE(box) << "no usage box";
        for (const char* part : {"/scan", "/restart-shell", "/check", "/log PATH", "/update", "Exit codes:",
                                 "\r\n3 : "})
            EXPECT_TRUE(Contains(Narrow(box.text), part)) << part << " is missing from:\n" << Narrow(box.text);
        EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
        ASSERT_TRUE(ui::Answer(box, IDOK));
        DWORD code = 99;
        ASSERT_TRUE(program.WaitForExit(15000, &code));
        EXPECT_EQ(code, 0u);
    }
    // Nothing ran: no log entry.
    EXPECT_EQ(::GetFileAttributesW(besideLog.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(UnattendedRunTest, LogGoesToTheNamedFileInAFolderMadeForIt) {
    const std::wstring place = folder / L"logs\\pcs\\pc1.txt";
    ExpectRun(L"/scan /Log \"" + place + L"\"", 0);
    const std::vector<std::string> reports = LogFileReports(testing::ReadFileBytes(place));
    ASSERT_EQ(reports.size(), 1u) << testing::ReadFileBytes(place);
    EXPECT_TRUE(EndsWith(reports[0], "Result : Nothing found"));
    EXPECT_EQ(::GetFileAttributesW(besideLog.c_str()), INVALID_FILE_ATTRIBUTES) << "an entry went beside the program too";
    // A second run appends its entry.
    ExpectRun(L"/scan /log \"" + place + L"\"", 0);
    EXPECT_EQ(LogFileReports(testing::ReadFileBytes(place)).size(), 2u);
}

class UnattendedUpdateTest : public UnattendedRunTest {
protected:
    static constexpr const char* kCase = "unattended";
    std::optional<testing::LoopbackUpdateServer> server;
    const std::string newList = testing::ScrambledList({"/58", "*2048", "~00112233445566778899aabbccddeeff"});

    void SetUp() override {
        UnattendedRunTest::SetUp();
        // The loopback build asks a fixed port, for the case given here.
        server.emplace(KESTRINE_LOOPBACK_UPDATE_PORT, kCase);
        ASSERT_TRUE(server->started()) << "no update server on port " << KESTRINE_LOOPBACK_UPDATE_PORT;
        UseProgram(L"kestrine_loopback.exe");
    }
    static std::optional<testing::ListSigner> LoopbackSigner() {
        const std::wstring keyFile = KESTRINE_LOOPBACK_LIST_PRIVATE_KEY;
        if (keyFile.empty()) return std::nullopt;
        return testing::ListSigner::FromPrivateKeyFile(keyFile);
    }
};

TEST_F(UnattendedUpdateTest, AListSignedByTheMakerIsTakenBeforeTheScan) {
    const auto signer = LoopbackSigner();
    if (!signer) GTEST_SKIP() << "the loopback build has no test key: configure with KESTRINE_NATIVE_REFLIST";
    server->Serve(kCase, "/58", newList);
    server->ServeSignature(kCase, signer->SigFile(newList));
    ExpectRun(L"/scan /update", 0);
    const std::vector<std::string> reports = LogFileReports(testing::ReadFileBytes(besideLog));
    ASSERT_EQ(reports.size(), 1u) << server->Log();
    EXPECT_EQ(reports[0].rfind("-- Scan 1 ---------------------------\r\nKestrine Version 3.0\r\nReference List : 58\r\n", 0),
              0u) << reports[0];
    EXPECT_EQ(testing::ReadFileBytes(listPath), newList);
}

// A mirror named by policy is asked instead of the built-in server; its
// list is taken only with the maker's signature, as any other.
TEST_F(UnattendedUpdateTest, AMirrorNamedByPolicyServesTheMakersList) {
    const auto signer = LoopbackSigner();
    if (!signer) GTEST_SKIP() << "the loopback build has no test key: configure with KESTRINE_NATIVE_REFLIST";
    server->Serve("mirror", "/58", newList);
    server->ServeSignature("mirror", signer->SigFile(newList));
    PlantedPolicies policies;
    const std::string base = server->BaseUrl("mirror");
    policies.Text(L"UpdateUrl", std::wstring(base.begin(), base.end()));
    ExpectRun(L"/scan /update", 0);
    const std::vector<std::string> reports = LogFileReports(testing::ReadFileBytes(besideLog));
    ASSERT_EQ(reports.size(), 1u) << server->Log();
    EXPECT_EQ(reports[0].rfind("-- Scan 1 ---------------------------\r\nKestrine Version 3.0\r\nReference List : 58\r\n", 0),
              0u) << reports[0] << server->Log();
}

TEST_F(UnattendedUpdateTest, ARefusedListKeepsTheOldOneAndTheLogSaysSo) {
    server->Serve(kCase, "/58", newList);
    server->ServeSignature(kCase, testing::ListSigner::Fresh().SigFile(newList));
    ExpectRun(L"/scan /update", 0);
    const std::vector<std::string> reports = LogFileReports(testing::ReadFileBytes(besideLog));
    ASSERT_EQ(reports.size(), 1u) << server->Log();
    EXPECT_EQ(reports[0].rfind("Update failed : The downloaded reference list is not signed by the Kestrine maker. "
                               "The current list was kept. Reason: signature not the maker's. Scanning still works "
                               "with the reference list in place (number 57).\r\n"
                               "-- Scan 1 ---------------------------\r\n"
                               "Kestrine Version 3.0\r\nReference List : 57\r\n", 0),
              0u) << reports[0];
    EXPECT_EQ(testing::ReadFileBytes(listPath), list);
}

}  // namespace
}  // namespace kestrine
