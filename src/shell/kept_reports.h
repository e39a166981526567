#pragma once
// Every run's report, kept without a click: one file per run in
// <ProgramData>\Kestrine\Logs, in the format of a Save Log... entry, the 50
// newest kept. The folder gets the protected access list of the program's
// own folders, since what is there was written by an administrator's run.
#include <optional>
#include <string>
#include <vector>

#include "backup/own_folders.h"
#include "shell/log_file.h"
#include "shell/report_log.h"

namespace kestrine {

// <ProgramData>\Kestrine\Logs; empty when the system names no ProgramData.
std::wstring KeptReportsFolder();
// Opens that folder in the shell, for File > "Open Logs Folder"; owner: the
// window the shell may answer to. It is held as the program's own first
// (made when missing, a squatter moved aside); what was found in its place,
// for the report, is returned.
std::vector<OwnFolderNote> OpenKeptReportsFolder(void* owner, OwnFolders& owners);

class KeptReports final : public ReportKeeper {
public:
    // folder: where the reports go (made when needed, with the folder above
    // it, both held as the program's own by owners: one of its own, for the
    // folder two levels up, unless given); the machine's stamp unless given;
    // limit: how many stay (0: the 50 newest).
    explicit KeptReports(std::wstring folder, LogFile::EntryStamp stamp = {}, std::size_t limit = 0,
                         OwnFolders* owners = nullptr);
    // Holds a pointer to its own OwnFolders: neither copied nor moved.
    KeptReports(const KeptReports&) = delete;
    KeptReports& operator=(const KeptReports&) = delete;
    // Writes the report as a new file and removes the oldest beyond the
    // limit, each a plain file of the folder with one name. A squatter moved
    // aside first is named in a last line of the kept report. A report that
    // cannot be kept (the folder cannot be had as the program's own) is
    // passed over: nothing is shown.
    void KeepReport(const std::wstring& reportText) override;
    // The file the last report went to; empty when none was written.
    const std::wstring& LastWritten() const { return lastWritten_; }

private:
    std::wstring folder_;
    LogFile::EntryStamp stamp_;
    std::size_t limit_;
    std::optional<OwnFolders> ownOwners_;  // when none was given
    OwnFolders* owners_;
    std::wstring lastWritten_;
};

}  // namespace kestrine
