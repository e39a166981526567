// The infection planter, as the demo and the end-to-end tests use it: what it
// plants is really there and really what the program must remove, verify
// tells present from gone and from what the program leaves on purpose, and
// clean-by-hand gives the prefix back as it was.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_service.h"
#include "hijacker_traces.h"
#include "planter_run.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "removal/registry_helpers.h"
#include "services/key_access_grant.h"
#include "test_support.h"

namespace {

using kestrine::platform::RegistryRoot;
namespace testing_support = kestrine::testing;

std::wstring PlanterExe() {
    return std::wstring(KESTRINE_BUILD_DIR) + L"\\tests\\fixtures\\infection_planter\\infection_planter.exe";
}

planter::PlanterRun RunPlanter(const std::wstring& arguments) { return planter::RunPlanter(PlanterExe(), arguments); }

using planter::Joined;
using planter::PlanterRun;

bool StartsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

void StopService(const std::wstring& name) {
    SC_HANDLE manager = ::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    ASSERT_NE(manager, nullptr);
    SC_HANDLE service = ::OpenServiceW(manager, name.c_str(), SERVICE_STOP | SERVICE_QUERY_STATUS);
    EXPECT_NE(service, nullptr);
    if (service) {
        SERVICE_STATUS status{};
        EXPECT_TRUE(::ControlService(service, SERVICE_CONTROL_STOP, &status));
        EXPECT_TRUE(testing_support::WaitUntil([&] {
            return ::QueryServiceStatus(service, &status) && status.dwCurrentState == SERVICE_STOPPED;
        }));
        ::CloseServiceHandle(service);
    }
    ::CloseServiceHandle(manager);
}

// Deletes the key as the program's fixed-key step does: parent opened with
// the six key rights, the subkey deleted with everything below it.
bool DeleteUnderParent(const std::wstring& path) {
    const auto cut = path.rfind(L'\\');
    auto parent = kestrine::platform::OpenKeyWithAccess(RegistryRoot::LocalMachine, path.substr(0, cut),
                                                        kestrine::platform::key_access::AllKeyRights);
    if (!parent.key) return false;
    return kestrine::platform::DeleteKeyTree(parent.key, path.substr(cut + 1)).ok;
}

class InfectionPlanterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kestrine::platform::FileExists(PlanterExe())) << "build the infection_planter fixture first";
        RunPlanter(L"clean-by-hand");  // a run that died half way must not spoil this one
        folders = planter::MachineFolders();
    }
    void TearDown() override { RunPlanter(L"clean-by-hand"); }

    planter::Folders folders;
};

TEST_F(InfectionPlanterTest, PlantsEveryTraceAndCleaningByHandGivesThePrefixBack) {
    const std::wstring shell = folders.sys + L"\\explorer.exe";
    const std::wstring hosts = planter::HostsFilePaths(folders)[0];
    const std::string shellBefore = testing_support::ReadFileBytes(shell);
    const std::string hostsBefore = testing_support::ReadFileBytes(hosts);
    ASSERT_FALSE(shellBefore.empty());

    testing_support::ScratchFolder samples(L"planter-samples");
    const PlanterRun plant = RunPlanter(L"plant \"" + samples.path() + L"\"");
    ASSERT_EQ(plant.exitCode, 0u) << Joined(plant.lines);

    // Every trace it knows is there, and verify names each one.
    const PlanterRun list = RunPlanter(L"list");
    ASSERT_EQ(list.exitCode, 0u);
    std::vector<std::string> expected;
    for (const auto& line : list.lines) {
        if (StartsWith(line, "not planted: ")) continue;
        // The genuine 32-bit shell's stand-in is planted to be kept.
        if (StartsWith(line, "left on purpose: genuine 32-bit shell ")) {
            expected.push_back(line);
            continue;
        }
        EXPECT_TRUE(StartsWith(line, "present: ")) << line;
        expected.push_back(line.substr(9));
    }
    EXPECT_GE(expected.size(), 50u);
    PlanterRun verify = RunPlanter(L"verify");
    EXPECT_EQ(verify.exitCode, 1u);
    EXPECT_EQ(Joined(verify.lines), Joined(expected));

    // The samples are the planted program files byte for byte, so a list made
    // from them matches each one by length and digest.
    int programFiles = 0;
    for (const auto& line : expected) {
        if (!StartsWith(line, "file ")) continue;
        ++programFiles;
        const std::wstring path(line.begin() + 5, line.end());
        const std::wstring name = path.substr(path.rfind(L'\\') + 1);
        EXPECT_EQ(testing_support::ReadFileBytes(samples / name), testing_support::ReadFileBytes(path)) << line;
    }
    EXPECT_EQ(programFiles, static_cast<int>(planter::ProgramFiles().size()));

    // The locked fixed keys refuse a deletion until the Administrators are granted them.
    for (const planter::FixedKey& key : planter::FixedKeys()) {
        if (!key.locked) continue;
        SCOPED_TRACE(Narrow(key.path));
        EXPECT_FALSE(DeleteUnderParent(key.path));
        EXPECT_FALSE(kestrine::KeyIsGone(RegistryRoot::LocalMachine, key.path));
        kestrine::GrantAdministratorsAccess(RegistryRoot::LocalMachine, key.path);
        EXPECT_TRUE(DeleteUnderParent(key.path));
        EXPECT_TRUE(kestrine::KeyIsGone(RegistryRoot::LocalMachine, key.path));
    }
    // The fake services stop when asked, as the program asks them; stopped,
    // they are what the program leaves on purpose.
    for (const std::wstring& name : planter::FakeServiceNames()) StopService(name);

    verify = RunPlanter(L"verify");
    EXPECT_EQ(verify.exitCode, 1u);
    const std::string after = Joined(verify.lines);
    for (const planter::FixedKey& key : planter::FixedKeys())
        EXPECT_EQ(after.find("key HKLM\\" + Narrow(key.path) + "\n") == std::string::npos, key.locked) << after;
    for (const std::wstring& name : planter::FakeServiceNames()) {
        EXPECT_EQ(after.find("service \"" + Narrow(name) + "\" (running)"), std::string::npos) << after;
        EXPECT_NE(after.find("left on purpose: service \"" + Narrow(name) + "\""), std::string::npos) << after;
    }

    const PlanterRun clean = RunPlanter(L"clean-by-hand");
    EXPECT_EQ(clean.exitCode, 0u) << Joined(clean.lines);
    verify = RunPlanter(L"verify");
    EXPECT_EQ(verify.exitCode, 0u);
    EXPECT_EQ(Joined(verify.lines), "");
    for (const auto& line : RunPlanter(L"list").lines)
        EXPECT_TRUE(StartsWith(line, "absent: ") || StartsWith(line, "not planted: ")) << line;
    EXPECT_EQ(testing_support::ReadFileBytes(shell), shellBefore) << "Wine's own explorer.exe is not back";
    EXPECT_EQ(testing_support::ReadFileBytes(hosts), hostsBefore);
}

// A fake service decides verify's verdict by its state alone.
TEST_F(InfectionPlanterTest, AFakeServiceCountsAsLeftOnPurposeOnlyOnceStopped) {
    const std::wstring name = planter::FakeServiceNames()[0];
    ASSERT_TRUE(planter::InstallAndStartFakeService(name, PlanterExe()));
    struct Case {
        const char* state;
        DWORD exitCode;
        std::string line;
    };
    const Case cases[] = {
        {"running", 1, "service \"Network Security Service\" (running)"},
        {"stopped", 0,
         "left on purpose: service \"Network Security Service\" (registered and stopped: the program stops the fake "
         "services and does not delete them)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        if (std::string(c.state) == "stopped") StopService(name);
        const PlanterRun verify = RunPlanter(L"verify");
        EXPECT_EQ(verify.exitCode, c.exitCode);
        EXPECT_EQ(Joined(verify.lines), c.line + "\n");
    }
    EXPECT_TRUE(planter::StopAndDeleteFakeService(name));
}

}  // namespace
