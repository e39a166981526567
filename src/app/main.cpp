#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "app/unattended_run.h"
#include "core/policy_reader.h"
#include "core/settings.h"
#include "shell/command_line.h"
#include "streams/system_named_streams.h"

namespace {

// The arguments after the program's name, split as the C runtime splits them.
std::vector<std::wstring> Arguments() {
    int count = 0;
    LPWSTR* split = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::wstring> arguments;
    if (split == nullptr) return arguments;
    for (int i = 1; i < count; ++i) arguments.emplace_back(split[i]);
    ::LocalFree(split);
    return arguments;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Before anything else: never load a DLL planted beside the program.
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);

    kestrine::SystemNamedStreams streams;
    const kestrine::CommandLine commandLine = kestrine::ReadCommandLine(Arguments());
    // An administrator's mirror of the maker's lists; the signature check stays as it is.
    const kestrine::Policies policies = kestrine::ReadMachinePolicies();
    const std::string updateBaseUrl =
        policies.updateUrl.empty() ? std::string(kestrine::settings::UpdateBaseUrl) : policies.updateUrl;
    if (commandLine.unattended) {
        kestrine::UnattendedRun run(streams, updateBaseUrl, kestrine::settings::ListPublicKey, commandLine, policies);
        return run.Run();
    }

    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    kestrine::Application application(streams, updateBaseUrl, kestrine::settings::ListPublicKey, policies);
    return application.Run();
}
