#pragma once
// The hijacker's fake shell files in the System folder.
#include <string>

#include "core/backups.h"
#include "core/report_sink.h"

namespace kestrine {

struct FakeSystemFileTarget {
    const wchar_t* name;  // appended to SysDir
    const wchar_t* removedLine;
    const wchar_t* errorLine;
};

inline constexpr FakeSystemFileTarget kFakeExplorer{L"\\explorer.exe", L"Removed sys\\explorer.exe (fake)",
                                                    L"Error Removing sys\\explorer.exe (fake)"};
// The error line has no blank before "(fake)": forum helpers know it so.
inline constexpr FakeSystemFileTarget kFakeSystem32Dll{L"\\system32.dll", L"Removed Sys\\system32.dll (fake)",
                                                       L"Error Removing Sys\\system32.dll(fake)"};

// When the file is in the System folder: sets fakeFileFound, deletes the file
// and writes its outcome between two banner lines, "Removed" only when the
// file is gone afterwards; a survivor is marked for deletion at restart.
// Writes nothing when the file is not there. The file is backed up first and
// deleted even when its backup fails, which the report then says.
void RemoveFakeSystemFile(const std::wstring& sysDir, const FakeSystemFileTarget& target, bool& fakeFileFound,
                          ReportSink& report, Backups& backups);

}  // namespace kestrine
