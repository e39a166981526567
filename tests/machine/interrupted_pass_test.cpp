// A pass ended at any moment: the device-key step and the fixed keys' run in
// a child process that ends itself (TerminateProcess) before or after its
// Nth call to the backups, which come between the steps' changes (the
// backup, the journal line, the grant, the deletion), for every N up to the
// end. Then the
// machine holds no key opened up that a backup or the next start does not
// account for: every key gone has its backup listed, and the next start's
// repair gives every key still there the access list it had, with a line
// for each. The entries are planted under a key of this test's own, so the
// prefix's own Enum\Root is never walked.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "backup/backup_session.h"
#include "backup/backup_text.h"
#include "backup/interrupted_pass_repair.h"
#include "ending_backups.h"
#include "../fixtures/test_service/planted_service.h"
#include "registry_test_keys.h"
#include "pass/hijacker_keys.h"
#include "services/random_device_keys.h"
#include "test_support.h"

namespace kestrine {
namespace {

using platform::RegistryRoot;

using testing::kEndedExitCode;
constexpr const wchar_t* kEndAtVariable = L"KESTRINE_TEST_END_AT";
constexpr const wchar_t* kRootVariable = L"KESTRINE_TEST_ROOT";
constexpr const wchar_t* kBackupsVariable = L"KESTRINE_TEST_BACKUPS";
// A fixed key of the hijacker's, locked, planted below the test's root.
constexpr const wchar_t* kFixedKey = L"LEGACY___NS_Service_3";

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (const wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Gives everyone every right on the folder.
void OpenToEveryone(const std::wstring& folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;WD)(A;OICI;FA;;;SY)",
                                                                       SDDL_REVISION_1, &descriptor, nullptr));
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    EXPECT_EQ(::SetNamedSecurityInfoW(const_cast<wchar_t*>(folder.c_str()), SE_FILE_OBJECT,
                                      DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                      nullptr, dacl, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    ::LocalFree(descriptor);
}

std::wstring Variable(const wchar_t* name) {
    wchar_t value[1024] = {};
    const DWORD length = ::GetEnvironmentVariableW(name, value, 1024);
    return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring();
}

// Run only as the child the test below starts.
TEST(InterruptedPass, DISABLED_ChildRunsTheStepsAndEndsAtItsMoment) {
    const std::wstring root = Variable(kRootVariable);
    ASSERT_FALSE(root.empty());
    BackupSession session(Variable(kBackupsVariable));
    session.BeginPass();
    testing::EndingBackups ending(session, std::atoi(Narrow(Variable(kEndAtVariable)).c_str()), true);
    RemoveRandomKeyEntries(FindRootDeviceKeys(root), ending);
    const std::wstring fixedParent = root + L"\\Fixed";
    const HijackerKey fixed{fixedParent.c_str(), kFixedKey, true, L"LEGACY___NS_Service_3 Key"};
    RemoveHijackerKeys(FindHijackerKey(RegistryRoot::LocalMachine, fixed, 1), ending);
}

DWORD RunChild(int endAt, const std::wstring& root, const std::wstring& backups) {
    ::SetEnvironmentVariableW(kEndAtVariable, std::to_wstring(endAt).c_str());
    ::SetEnvironmentVariableW(kRootVariable, root.c_str());
    ::SetEnvironmentVariableW(kBackupsVariable, backups.c_str());
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) +
                        L"\" --gtest_filter=InterruptedPass.DISABLED_ChildRunsTheStepsAndEndsAtItsMoment"
                        L" --gtest_also_run_disabled_tests";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                          &started))
        return 1000;
    ::CloseHandle(started.hThread);
    if (::WaitForSingleObject(started.hProcess, 60000) != WAIT_OBJECT_0) ::TerminateProcess(started.hProcess, 1001);
    ::WaitForSingleObject(started.hProcess, 10000);
    DWORD exitCode = 0;
    ::GetExitCodeProcess(started.hProcess, &exitCode);
    ::CloseHandle(started.hProcess);
    return exitCode;
}

// The names in the folder, without "." and "..".
std::vector<std::wstring> NamesIn(const std::wstring& folder) {
    std::vector<std::wstring> names = testing::NamesMatching(folder + L"\\*");
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::wstring& name) { return name == L"." || name == L".."; }),
                names.end());
    return names;
}

TEST(InterruptedPass, EndedAtAnyMomentOfTheKeyStepsNothingIsLostOrLeftOpenedUp) {
    const std::wstring description = L"Network Security Service";
    bool finished = false;
    for (int endAt = 1; !finished && endAt < 100; ++endAt) {
        SCOPED_TRACE("ended at moment " + std::to_string(endAt));
        testing::ScratchFolder scratch(L"ended");
        const std::wstring own = scratch / L"Kestrine";
        testing::TestKey enumRoot(RegistryRoot::LocalMachine, L"ended-root");
        const std::wstring device = enumRoot / L"entry";
        const std::wstring fixed = enumRoot / L"Fixed\\" + kFixedKey;
        const std::vector<std::wstring> keys = {device + L"\\0000\\Control", device + L"\\0000", device, fixed};
        testing::CreateKeyAt(RegistryRoot::LocalMachine, keys[0]);
        testing::CreateKeyAt(RegistryRoot::LocalMachine, fixed + L"\\Below");
        testing::PlantValue(RegistryRoot::LocalMachine, keys[1], L"DeviceDesc", REG_SZ, description.c_str(),
                            static_cast<DWORD>((description.size() + 1) * sizeof(wchar_t)));
        // Locked as the hijacker locks its keys; the instance key stays
        // readable, or its description could not be found.
        ASSERT_TRUE(testing::SetDaclText(RegistryRoot::LocalMachine, keys[0], L"D:P"));
        ASSERT_TRUE(testing::SetDaclText(RegistryRoot::LocalMachine, keys[2], L"D:P"));
        ASSERT_TRUE(testing::SetDaclText(RegistryRoot::LocalMachine, fixed, L"D:P"));
        std::vector<std::wstring> before;
        for (const std::wstring& key : keys) before.push_back(testing::DaclText(RegistryRoot::LocalMachine, key));

        const DWORD exitCode = RunChild(endAt, enumRoot.path(), own + L"\\Backups");
        ASSERT_TRUE(exitCode == kEndedExitCode || exitCode == 0) << "the child ended with " << exitCode;
        finished = exitCode == 0;

        // What the child left: each key gone, as it was, or opened up for the
        // Administrators alone.
        std::vector<std::wstring> openedUp;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (!testing::KeyIsThere(RegistryRoot::LocalMachine, keys[i])) continue;
            const std::wstring now = testing::DaclText(RegistryRoot::LocalMachine, keys[i]);
            EXPECT_TRUE(now == before[i] || testing::OpenedForAdministratorsAlone(now))
                << Narrow(keys[i]) << ": " << Narrow(now) << " was " << Narrow(before[i]);
            if (now != before[i]) openedUp.push_back(keys[i]);
        }
        // Every key gone is listed in the manifest, with its saved file.
        std::vector<std::wstring> listed;
        for (const std::wstring& pass : NamesIn(own + L"\\Backups")) {
            const std::wstring folder = own + L"\\Backups\\" + pass;
            const auto text = TextOfUtf16File(testing::ReadFileBytes(folder + L"\\backup.txt"));
            if (!text) continue;
            for (const ManifestEntry& entry : ParseManifest(*text)) {
                listed.push_back(entry.place);
                const auto saved = TextOfUtf16File(testing::ReadFileBytes(folder + L"\\" + entry.name));
                ASSERT_TRUE(saved.has_value()) << Narrow(entry.name);
                EXPECT_NE(saved->find(L"[" + entry.place + L"]"), std::wstring::npos) << Narrow(entry.place);
            }
        }
        for (const std::wstring& key : keys) {
            if (testing::KeyIsThere(RegistryRoot::LocalMachine, key)) continue;
            const std::wstring place = KeyPlace(RegistryRoot::LocalMachine, key);
            EXPECT_NE(std::find(listed.begin(), listed.end(), place), listed.end()) << "not saved: " << Narrow(key);
        }

        // The next start puts back every list still opened up, with a line.
        const std::vector<std::wstring> lines = RepairInterruptedPasses(own + L"\\Journal", own);
        for (const std::wstring& key : openedUp) {
            const std::wstring line =
                L"Repaired after an interrupted run : access list of " + KeyPlace(RegistryRoot::LocalMachine, key) + L"\r\n";
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << Narrow(key);
        }
        for (const std::wstring& line : lines)
            EXPECT_EQ(line.rfind(L"Repaired after an interrupted run : access list of " +
                                     KeyPlace(RegistryRoot::LocalMachine, enumRoot.path()), 0),
                      0u)
                << Narrow(line);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (!testing::KeyIsThere(RegistryRoot::LocalMachine, keys[i])) continue;
            EXPECT_EQ(testing::DaclText(RegistryRoot::LocalMachine, keys[i]), before[i]) << Narrow(keys[i]);
        }
        EXPECT_TRUE(NamesIn(own + L"\\Journal").empty()) << "the journals are removed";
        EXPECT_TRUE(RepairInterruptedPasses(own + L"\\Journal", own).empty()) << "and repaired once";
        if (finished) {
            EXPECT_FALSE(testing::KeyIsThere(RegistryRoot::LocalMachine, device)) << "the whole step ran";
            EXPECT_FALSE(testing::KeyIsThere(RegistryRoot::LocalMachine, fixed)) << "and the fixed key's";
        }
    }
    EXPECT_TRUE(finished) << "the steps never ran to their end";
}

DWORD StartTypeOf(const std::wstring& name) {
    SC_HANDLE manager = ::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = ::OpenServiceW(manager, name.c_str(), SERVICE_QUERY_CONFIG);
    std::vector<unsigned char> buffer(8192);
    DWORD needed = 0, startType = 0xFFFFFFFF;
    if (::QueryServiceConfigW(service, reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data()), 8192, &needed))
        startType = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data())->dwStartType;
    ::CloseServiceHandle(service);
    ::CloseServiceHandle(manager);
    return startType;
}

bool SetStartType(const std::wstring& name, DWORD startType) {
    SC_HANDLE manager = ::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = ::OpenServiceW(manager, name.c_str(), SERVICE_CHANGE_CONFIG);
    const bool set = ::ChangeServiceConfigW(service, SERVICE_NO_CHANGE, startType, SERVICE_NO_CHANGE, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, nullptr, nullptr) != FALSE;
    ::CloseServiceHandle(service);
    ::CloseServiceHandle(manager);
    return set;
}

// A journal a run left with a change of each kind begun: the service's start
// type comes back, the half-emptied temp folder is named, a hosts file gone
// with its copy saved stays gone (a restore puts it back), one that is still
// there is left as it is; each change that needed nothing has no line.
TEST(InterruptedPass, TheNextStartPutsBackWhatEachKindOfChangeLeftHalfDone) {
    testing::ScratchFolder scratch(L"kinds");
    const std::wstring own = scratch / L"Kestrine";
    const std::wstring changedService = testing::UniqueName(L"journal-changed");
    const std::wstring keptService = testing::UniqueName(L"journal-kept");
    testing::PlantedService changed(changedService, L"stops");
    testing::PlantedService kept(keptService, L"stops");
    const std::wstring gone = scratch / L"hosts", there = scratch / L"hosts.sam";
    testing::WriteFileBytes(gone, "127.0.0.1 update.example\r\n");
    testing::WriteFileBytes(there, "127.0.0.1 other.example\r\n");
    {
        BackupSession session(own + L"\\Backups");
        session.BeginPass();
        session.JournalBegin({JournalKind::Service, changedService, L"3"});
        session.JournalBegin({JournalKind::Service, keptService, L"3"});
        session.JournalBegin({JournalKind::TempFolder, scratch / L"Temp\\", L""});
        ASSERT_TRUE(session.SaveFile(gone));
        session.JournalBegin({JournalKind::HostsFile, gone, session.Folder()});
        ASSERT_TRUE(::DeleteFileW(gone.c_str()));
        ASSERT_TRUE(session.SaveFile(there));
        session.JournalBegin({JournalKind::HostsFile, there, session.Folder()});
    }
    ASSERT_TRUE(SetStartType(changedService, SERVICE_DISABLED));

    EXPECT_EQ(RepairInterruptedPasses(own + L"\\Journal", own),
              (std::vector<std::wstring>{
                  L"Repaired after an interrupted run : start type of service " + changedService + L"\r\n",
                  L"Not Repaired after an interrupted run (its files have no backups; the next scan empties it) : "
                  L"temp folder " + scratch / L"Temp\\\r\n"}));
    EXPECT_EQ(StartTypeOf(changedService), static_cast<DWORD>(SERVICE_DEMAND_START));
    EXPECT_EQ(StartTypeOf(keptService), static_cast<DWORD>(SERVICE_DEMAND_START));
    EXPECT_EQ(::GetFileAttributesW(gone.c_str()), INVALID_FILE_ATTRIBUTES) << "a hosts file the pass deleted is not put back by the repair";
    EXPECT_EQ(testing::ReadFileBytes(there), "127.0.0.1 other.example\r\n");
    EXPECT_TRUE(NamesIn(own + L"\\Journal").empty());
}

TEST(InterruptedPass, AJournalInAFolderOthersMayChangeIsIgnoredWithALine) {
    testing::ScratchFolder scratch(L"foreign");
    const std::wstring own = scratch / L"Kestrine";
    testing::TestKey key(RegistryRoot::LocalMachine, L"foreign");
    const std::wstring target = key.Plant(L"target");
    ASSERT_TRUE(testing::SetDaclText(RegistryRoot::LocalMachine, target, L"D:P(A;;KA;;;SY)"));
    // A journal that would open the key up to everyone, in a folder made by hand.
    ASSERT_TRUE(::CreateDirectoryW(own.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((own + L"\\Journal").c_str(), nullptr));
    testing::WriteFileBytes(own + L"\\Journal\\forged.txt",
                            Utf16FileBytes(L"Access\t" + KeyPlace(RegistryRoot::LocalMachine, target) +
                                           L"\tD:(A;;KA;;;WD)\r\n"));
    OpenToEveryone(own + L"\\Journal");
    EXPECT_EQ(RepairInterruptedPasses(own + L"\\Journal", own),
              (std::vector<std::wstring>{L"Journal of an interrupted run ignored (its folder can be changed by other "
                                         L"users) : " + own + L"\\Journal\r\n"}));
    EXPECT_EQ(testing::DaclText(RegistryRoot::LocalMachine, target), L"D:P(A;;KA;;;SY)");
    EXPECT_EQ(NamesIn(own + L"\\Journal"), (std::vector<std::wstring>{L"forged.txt"})) << "left as it is";
}

}  // namespace
}  // namespace kestrine
