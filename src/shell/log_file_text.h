#pragma once
// The text of the log file "KS LogFile.txt".
#include <cstdint>
#include <string>

#include "core/prompts.h"

namespace kestrine {

// The program's folder followed by "\KS LogFile.txt": a folder at a drive
// root ("C:\") gives two backslashes in a row.
std::wstring LogFilePath(const std::wstring& programFolder);

// One entry: "Scanned at: " time "   on: " date, CR LF; two empty lines;
// the report and CR LF; six CR LF.
std::wstring LogEntryText(const std::wstring& timeText, const std::wstring& dateText, const std::wstring& report);

// "Logfile saved at ", an empty line and the path: information icon, OK.
Prompt LogSavedPrompt(const std::wstring& path);
// The file could not be opened or fully written: critical icon, OK; names
// the path and the system's reason.
Prompt LogNotSavedPrompt(const std::wstring& path, std::uint32_t error, const std::wstring& reason);

}  // namespace kestrine
