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
#include "registry_test_keys.h"
#include "pass/hijacker_keys.h"
#include "services/random_device_keys.h"
#include "test_support.h"

namespace kestrine {
namespace {

using platform::RegistryRoot;

constexpr DWORD kEndedExitCode = 99;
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

// The real backups of a pass, and a process that ends at its Nth moment:
// moment 2k-1 is just before the kth call, 2k just after it.
class EndingBackups final : public Backups {
public:
    EndingBackups(Backups& inner, int endAt) : inner_(inner), endAt_(endAt) {}
    void BeginPass() override { inner_.BeginPass(); }
    bool SaveFile(const std::wstring& path) override { return Around([&] { return inner_.SaveFile(path); }); }
    bool SaveKey(RegistryRoot root, const std::wstring& path) override {
        return Around([&] { return inner_.SaveKey(root, path); });
    }
    bool SaveOpenedUpKey(RegistryRoot root, const std::wstring& path, const std::wstring& before) override {
        return Around([&] { return inner_.SaveOpenedUpKey(root, path, before); });
    }
    bool SaveValue(RegistryRoot root, const std::wstring& keyPath, const std::wstring& name) override {
        return Around([&] { return inner_.SaveValue(root, keyPath, name); });
    }
    std::wstring Folder() const override { return inner_.Folder(); }
    void JournalOpeningUp(RegistryRoot root, const std::wstring& path, const std::wstring& before) override {
        Around([&] {
            inner_.JournalOpeningUp(root, path, before);
            return true;
        });
    }
    void JournalDone(RegistryRoot root, const std::wstring& path) override {
        Around([&] {
            inner_.JournalDone(root, path);
            return true;
        });
    }

private:
    template <typename Call>
    bool Around(Call call) {
        Moment();
        const bool result = call();
        Moment();
        return result;
    }
    void Moment() {
        if (++moment_ == endAt_) ::TerminateProcess(::GetCurrentProcess(), kEndedExitCode);
    }
    Backups& inner_;
    int endAt_;
    int moment_ = 0;
};

// Run only as the child the test below starts.
TEST(InterruptedPass, DISABLED_ChildRunsTheStepsAndEndsAtItsMoment) {
    const std::wstring root = Variable(kRootVariable);
    ASSERT_FALSE(root.empty());
    BackupSession session(Variable(kBackupsVariable));
    session.BeginPass();
    EndingBackups ending(session, std::atoi(Narrow(Variable(kEndAtVariable)).c_str()));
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
    const std::wstring opened = L"D:P(A;CI;GA;;;BA)";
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
            EXPECT_TRUE(now == before[i] || now == opened) << Narrow(keys[i]) << ": " << Narrow(now);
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
