/*
 * Appends report entries to the log file and tells the user how it went. SaveLogFile goes through
 * AppendLogEntry, which can also be used alone, without messages. The stamp is a set of functions
 * called at each append, so an entry carries the time of its saving and not that of the LogFile's
 * creation.
 */
#include "shell/log_file.h"

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "shell/log_file_text.h"

namespace kestrine {

std::wstring CurrentSystemLine() {
    return SystemLine(platform::WindowsVersionText(), platform::WindowsIs64Bit(), platform::RunsElevated());
}

// Fills only the empty functions, so a caller can fix the date, say, and leave the rest to the
// machine. Applying it twice changes nothing more.
LogFile::EntryStamp MachineStamp(LogFile::EntryStamp stamp) {
    if (!stamp.time) stamp.time = [] { return platform::CurrentTimeText(); };
    if (!stamp.date) stamp.date = [] { return platform::CurrentShortDateText(); };
    if (!stamp.system) stamp.system = [] { return CurrentSystemLine(); };
    return stamp;
}

LogFile::LogFile(Prompter& prompts, std::wstring programFolder, EntryStamp stamp)
    : prompts_(prompts), stamp_(MachineStamp(std::move(stamp))) {
    if (programFolder.empty()) programFolder = platform::ProgramFolder();
    path_ = LogFilePath(programFolder);
}

platform::Win32Result AppendLogEntry(const std::wstring& path, const std::wstring& reportText, LogFile::EntryStamp stamp) {
    // Needed for direct callers, who may give no stamp; the one from a LogFile is already
    // complete.
    stamp = MachineStamp(std::move(stamp));
    return platform::AppendToPlainFile(
        path, platform::WideToAnsi(LogEntryText(stamp.time(), stamp.date(), stamp.system(), reportText)));
}

bool LogFile::SaveLogFile(const std::wstring& reportText) {
    const platform::Win32Result written = AppendLogEntry(path_, reportText, stamp_);
    if (!written.ok) {
        prompts_.Ask(LogNotSavedPrompt(path_, written.error, platform::SystemErrorText(written.error)));
        return false;
    }
    prompts_.Ask(LogSavedPrompt(path_));
    return true;
}

}  // namespace kestrine
