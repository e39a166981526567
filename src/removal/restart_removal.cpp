#include "removal/restart_removal.h"

#include "platform/files.h"

namespace kestrine {

void MarkForRemovalAtRestart(const std::wstring& path, ReportSink& report) {
    if (!platform::MarkForDeletionAtRestart(path).ok) return;
    report.AppendReport(L"Will be removed at restart : " + path + L"\r\n");
}

}  // namespace kestrine
