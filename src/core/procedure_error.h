#pragma once
// ReportProcedureError: the message a procedure that traps its errors shows.
#include <cstdint>
#include <string>

#include "core/prompts.h"

namespace kestrine {

// Four lines joined by CR LF: "An error occured", the procedure line,
// "Number: " and the number, "Description: " and the description.
std::wstring ProcedureErrorText(const std::wstring& procedureLine, std::uint32_t number,
                                const std::wstring& description);
// The message box: OK, no icon, the application's title.
Prompt ProcedureErrorPrompt(const std::wstring& procedureLine, std::uint32_t number,
                            const std::wstring& description);

// Tells the message for a Win32 error code, with the system's text for it,
// through prompts; a message box of its own when none is given.
void ReportProcedureError(const std::wstring& procedureLine, std::uint32_t win32Error, Prompter* prompts = nullptr);

}  // namespace kestrine
