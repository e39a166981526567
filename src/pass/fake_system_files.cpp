#include "pass/fake_system_files.h"

#include "platform/files.h"
#include "removal/restart_removal.h"

namespace kestrine {

// Only the System folder is looked at: the 32-bit System folder (SysWOW64)
// of 64-bit Windows holds a genuine explorer.exe. A 32-bit build would be
// redirected from System32 to SysWOW64 and delete that genuine shell.
static_assert(sizeof(void*) == 8, "Kestrine must be built as a 64-bit program");

namespace {
constexpr const wchar_t* kBanner = L"********************************\r\n";
}  // namespace

void RemoveFakeSystemFile(const std::wstring& sysDir, const FakeSystemFileTarget& target, bool& fakeFileFound,
                          ReportSink& report, Backups& backups) {
    // Without a System folder the name alone would point at the current drive's root.
    if (sysDir.empty()) return;
    const std::wstring path = sysDir + target.name;
    if (!platform::FileExists(path)) return;
    fakeFileFound = true;
    const bool saved = backups.SaveFile(path);
    platform::DeleteFilePath(path);
    const bool gone = platform::PathIsGone(path);
    report.AppendReport(kBanner);
    report.AppendReport(gone ? target.removedLine : target.errorLine);
    report.AppendReport(L"\r\n");
    if (!gone) MarkForRemovalAtRestart(path, report);
    ReportBackupOutcome(saved, path, report);
    report.AppendReport(kBanner);
}

}  // namespace kestrine
