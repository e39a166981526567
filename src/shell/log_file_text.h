#pragma once
// The text of the log file "KS LogFile.txt".
#include <cstdint>
#include <string>

#include "core/prompts.h"

namespace kestrine {

// The program's folder followed by "\KS LogFile.txt": a folder at a drive
// root ("C:\") gives two backslashes in a row.
std::wstring LogFilePath(const std::wstring& programFolder);

// One entry: "Scanned at: " time "   on: " date, CR LF; the system line and
// CR LF; two empty lines; the report and CR LF; six CR LF.
std::wstring LogEntryText(const std::wstring& timeText, const std::wstring& dateText, const std::wstring& systemLine,
                          const std::wstring& report);

// What a helper reading a pasted log asks first: "Windows 10.0.19045, 64-bit,
// run as administrator", or "..., 32-bit, run without administrator rights";
// "Windows (version unknown)" when the system did not say.
std::wstring SystemLine(const std::wstring& windowsVersion, bool windows64Bit, bool elevated);

// "Logfile saved at ", an empty line and the path: information icon, OK.
Prompt LogSavedPrompt(const std::wstring& path);
// The file could not be opened or fully written: critical icon, OK; names
// the path and the system's reason.
Prompt LogNotSavedPrompt(const std::wstring& path, std::uint32_t error, const std::wstring& reason);

}  // namespace kestrine
