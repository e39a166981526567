/*
 * Joins each step's find function to the function that acts on its findings, so that a test runs a
 * whole step in one call. The found items go straight on with the caller's backups, and most steps
 * render the outcome into the report. RemoveFakeSystemFile hands its finding to
 * CleanHostsAndDecoyPage through a flag the caller holds, so it has to run first for the flag to
 * count.
 */
#pragma once
// The fixed-target steps and the start-up values as a pass runs them: found,
// then acted on, and their lines appended to a recorded report.
#include <string>
#include <vector>

#include "core/backups.h"
#include "core/report_renderer.h"
#include "pass/browser_pages.h"
#include "pass/fake_system_files.h"
#include "pass/hijacker_keys.h"
#include "pass/hosts_and_decoy_page.h"
#include "recorded_report.h"
#include "removal/startup_values.h"

namespace kestrine::testing {

inline void RemoveFakeSystemFile(const std::wstring& sysDir, const FakeSystemFileTarget& target, bool& fakeFileFound,
                                 RecordedReport& report, Backups& backups) {
    const std::vector<ScanItem> found = FindFakeSystemFile(sysDir, target);
    // The flag is only ever raised: a later target that finds nothing keeps an earlier hit, so the
    // caller starts it at false and shares it between calls.
    fakeFileFound = fakeFileFound || !found.empty();
    report.text += Rendered(PassStep::FakeExplorer, RemoveFakeSystemFiles(found, backups));
}

inline void CleanHostsAndDecoyPage(const std::wstring& winDir, bool fakeFileFound, RecordedReport& report,
                                   Backups& backups) {
    // The qualified name picks the function in kestrine, not this wrapper of the same name.
    report.text += Rendered(PassStep::HostsAndDecoyPage,
                            kestrine::CleanHostsAndDecoyPage(FindHostsAndDecoyPage(winDir, fakeFileFound), backups));
}

inline void RemoveHijackerKey(platform::RegistryRoot root, const HijackerKey& key, ReportSink& report,
                              Backups& backups) {
    report.AppendReport(Rendered(PassStep::FixedKey1, RemoveHijackerKeys(FindHijackerKey(root, key, 1), backups)));
}

// With the pass's last lines, which follow the pages.
inline void ResetBrowserPages(const std::wstring& mainKey, ReportSink& report, StatusDisplay& status,
                              Backups& backups) {
    report.AppendReport(
        Rendered(PassStep::BrowserPages, kestrine::ResetBrowserPages(FindBrowserPages(mainKey), mainKey, status, backups)) +
        RenderPassEnd(backups.Folder()));
}

// The places deleted without a backup.
inline std::vector<std::wstring> RemoveStartupValues(const std::wstring& valueName, Backups& backups) {
    // Stays empty too when no value was found.
    std::vector<std::wstring> unsaved;
    for (const ScanItem& value : kestrine::RemoveStartupValues(FindStartupValues(valueName), backups))
        if (value.backup == BackupState::Failed) unsaved.push_back(PlaceText(value.place));
    return unsaved;
}

}  // namespace kestrine::testing
