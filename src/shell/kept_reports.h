#pragma once
// Every run's report, kept without a click: one file per run in
// <ProgramData>\Kestrine\Logs, in the format of a Save Log... entry, the 50
// newest kept. The folder gets the protected access list of the program's
// own folders, since what is there was written by an administrator's run.
#include <string>

#include "shell/log_file.h"
#include "shell/report_log.h"

namespace kestrine {

// <ProgramData>\Kestrine\Logs; empty when the system names no ProgramData.
std::wstring KeptReportsFolder();
// Opens that folder in the shell (made first, with its access list), for
// File > "Open Logs Folder"; owner: the window the shell may answer to.
void OpenKeptReportsFolder(void* owner);

class KeptReports final : public ReportKeeper {
public:
    // folder: where the reports go (made when needed); the system's clock
    // unless given; limit: how many stay (0: the 50 newest).
    explicit KeptReports(std::wstring folder, LogFile::Clock clock = {}, std::size_t limit = 0);
    // Writes the report as a new file and removes the oldest beyond the
    // limit. A report that cannot be kept is passed over: nothing is shown.
    void KeepReport(const std::wstring& reportText) override;
    // The file the last report went to; empty when none was written.
    const std::wstring& LastWritten() const { return lastWritten_; }

private:
    std::wstring folder_;
    LogFile::Clock clock_;
    std::size_t limit_;
    std::wstring lastWritten_;
};

}  // namespace kestrine
