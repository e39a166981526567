/*
 * Puts together the path, the entry text and the messages of the log file from values passed in,
 * without reading the system or writing anything. The callers supply time, version and error, and
 * show the prompts themselves.
 */
#include "shell/log_file_text.h"

#include "core/settings.h"

namespace kestrine {

std::wstring LogFilePath(const std::wstring& programFolder) { return programFolder + L"\\KS LogFile.txt"; }

std::wstring SystemLine(const std::wstring& windowsVersion, bool windows64Bit, bool elevated) {
    return L"Windows " + (windowsVersion.empty() ? std::wstring(L"(version unknown)") : windowsVersion) +
           (windows64Bit ? L", 64-bit" : L", 32-bit") +
           (elevated ? L", run as administrator" : L", run without administrator rights");
}

std::wstring LogEntryText(const std::wstring& timeText, const std::wstring& dateText, const std::wstring& systemLine,
                          const std::wstring& report) {
    std::wstring entry;
    // Room for the texts and roughly the fixed words and line ends, to spare repeated growing; the
    // string may still become longer.
    entry.reserve(report.size() + timeText.size() + dateText.size() + systemLine.size() + 40);
    entry += L"Scanned at: ";
    entry += timeText;
    entry += L"   on: ";
    entry += dateText;
    entry += L"\r\n";
    entry += systemLine;
    entry += L"\r\n";
    // The system line has already ended, so these two line ends make two empty lines before the
    // report.
    entry += L"\r\n\r\n";
    entry += report;
    entry += L"\r\n";
    // Sets this entry apart from the next one appended to the same file.
    entry += L"\r\n\r\n\r\n\r\n\r\n\r\n";
    return entry;
}

Prompt LogSavedPrompt(const std::wstring& path) {
    return Prompt{L"Logfile saved at \r\n\r\n" + path, settings::ApplicationTitle, PromptButtons::Ok,
                  PromptIcon::Information};
}

// The text says that nothing was written, so it suits only a write that leaves no partial entry
// behind. The error number is shown too, which still identifies the failure when the reason is
// empty.
Prompt LogNotSavedPrompt(const std::wstring& path, std::uint32_t error, const std::wstring& reason) {
    return Prompt{L"The log file could not be saved at \r\n\r\n" + path + L"\r\n\r\n" + reason + L" (error " +
                      std::to_wstring(error) + L")\r\n\r\nNothing was written. The report is still in the window.",
                  settings::ApplicationTitle, PromptButtons::Ok, PromptIcon::Critical};
}

}  // namespace kestrine
