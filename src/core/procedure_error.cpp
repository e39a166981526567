#include "core/procedure_error.h"

#include "platform/errors.h"
#include "core/message_prompter.h"

namespace kestrine {

void ReportProcedureError(const std::wstring& procedureLine, std::uint32_t win32Error) {
    MessagePrompter prompter;
    prompter.Ask(ProcedureErrorPrompt(procedureLine, win32Error, platform::SystemErrorText(win32Error)));
}

}  // namespace kestrine
