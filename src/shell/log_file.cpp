#include "shell/log_file.h"

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/text.h"
#include "shell/log_file_text.h"

namespace kestrine {

LogFile::LogFile(Prompter& prompts, std::wstring programFolder, Clock clock)
    : prompts_(prompts), clock_(std::move(clock)) {
    if (programFolder.empty()) programFolder = platform::ProgramFolder();
    path_ = LogFilePath(programFolder);
    if (!clock_.time) clock_.time = [] { return platform::CurrentTimeText(); };
    if (!clock_.date) clock_.date = [] { return platform::CurrentShortDateText(); };
}

platform::Win32Result AppendLogEntry(const std::wstring& path, const std::wstring& reportText, LogFile::Clock clock) {
    const std::wstring time = clock.time ? clock.time() : platform::CurrentTimeText();
    const std::wstring date = clock.date ? clock.date() : platform::CurrentShortDateText();
    return platform::AppendToPlainFile(path, platform::WideToAnsi(LogEntryText(time, date, reportText)));
}

bool LogFile::SaveLogFile(const std::wstring& reportText) {
    const platform::Win32Result written = AppendLogEntry(path_, reportText, clock_);
    if (!written.ok) {
        prompts_.Ask(LogNotSavedPrompt(path_, written.error, platform::SystemErrorText(written.error)));
        return false;
    }
    prompts_.Ask(LogSavedPrompt(path_));
    return true;
}

}  // namespace kestrine
