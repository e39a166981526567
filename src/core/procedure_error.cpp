/*
 * Builds the message for a Win32 error and shows it through the given prompter, or through a local
 * message box without an owner window, and drops the answer.
 */
#include "core/procedure_error.h"

#include "platform/errors.h"
#include "core/message_prompter.h"

namespace kestrine {

void ReportProcedureError(const std::wstring& procedureLine, std::uint32_t win32Error, Prompter* prompts) {
    const Prompt prompt = ProcedureErrorPrompt(procedureLine, win32Error, platform::SystemErrorText(win32Error));
    if (prompts != nullptr) {
        prompts->Ask(prompt);
        return;
    }
    MessagePrompter prompter;
    prompter.Ask(prompt);
}

}  // namespace kestrine
