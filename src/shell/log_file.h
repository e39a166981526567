#pragma once
// SaveLogFile: the whole report appended to "KS LogFile.txt"
// beside the program, in the ANSI code page.
#include <functional>
#include <string>

#include "core/prompts.h"
#include "platform/errors.h"
#include "shell/report_log.h"

namespace kestrine {

class LogFile final : public ReportLog {
public:
    // What heads an entry: time, date and system line, each read from this
    // computer unless given.
    struct EntryStamp {
        std::function<std::wstring()> time;    // the system's time format
        std::function<std::wstring()> date;    // the system's short date format
        std::function<std::wstring()> system;  // SystemLine of the running Windows and process
    };
    // The program's own folder and the machine's stamp unless given.
    explicit LogFile(Prompter& prompts, std::wstring programFolder = {}, EntryStamp stamp = {});

    // Appends one entry and shows where it is. When the file cannot be opened
    // or fully written, nothing is left of the entry, a critical message names
    // the path and the system's reason, and false is returned.
    bool SaveLogFile(const std::wstring& reportText) override;

    const std::wstring& Path() const { return path_; }

private:
    Prompter& prompts_;
    std::wstring path_;
    EntryStamp stamp_;
};

// Appends one entry with the report to the file at the path (created when
// missing), as Save Log... does but without a message; all or nothing. Only
// to a plain file with one link (platform::AppendToPlainFile): a log name
// planted as a link fails like any unwritable place. The machine's stamp
// unless given.
platform::Win32Result AppendLogEntry(const std::wstring& path, const std::wstring& reportText,
                                     LogFile::EntryStamp stamp = {});
// The stamp with whatever is not given read from this computer.
LogFile::EntryStamp MachineStamp(LogFile::EntryStamp stamp = {});
// SystemLine of this Windows and this process.
std::wstring CurrentSystemLine();

}  // namespace kestrine
