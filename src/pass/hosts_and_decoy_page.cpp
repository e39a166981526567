#include "pass/hosts_and_decoy_page.h"

#include "platform/files.h"

namespace kestrine {

namespace {
constexpr const wchar_t* kSeparator = L"-----------------------------\r\n";
}  // namespace

void CleanHostsAndDecoyPage(const std::wstring& winDir, bool fakeFileFound, ReportSink& report, Backups& backups) {
    // Without a Windows folder the names alone would point at the current drive's root.
    if (winDir.empty()) return;
    if (fakeFileFound) {
        report.AppendReport(kSeparator);
        const std::wstring hosts[] = {winDir + L"\\SYSTEM32\\DRIVERS\\ETC\\hosts", winDir + L"\\hosts"};
        bool saved[2] = {true, true};
        for (int i = 0; i < 2; ++i) {
            if (!platform::FileExists(hosts[i])) continue;
            saved[i] = backups.SaveFile(hosts[i]);
            if (saved[i]) platform::DeleteFilePath(hosts[i]);
        }
        const bool gone = platform::PathIsGone(hosts[0]) && platform::PathIsGone(hosts[1]);
        report.AppendReport(gone ? L"Removed! infected hosts file.\r\n" : L"Error Removing! infected hosts file.\r\n");
        for (int i = 0; i < 2; ++i) ReportBackupOutcome(saved[i], hosts[i], report);
    }
    const std::wstring decoy = winDir + L"\\secure.html";
    if (!platform::FileExists(decoy)) return;
    report.AppendReport(kSeparator);
    const bool saved = backups.SaveFile(decoy);
    platform::DeleteFilePath(decoy);
    report.AppendReport(platform::PathIsGone(decoy) ? L"Removed! secure.html\r\n" : L"Error Removing! secure.html\r\n");
    ReportBackupOutcome(saved, decoy, report);
    report.AppendReport(kSeparator);
}

}  // namespace kestrine
