/*
 * Answers each prompt at once by its text or title, passing unrecognised ones to writeLines_
 * first.
 */
#include "shell/unattended_prompter.h"

#include "pass/cleaning_pass.h"
#include "shell/scan_controller.h"

namespace kestrine {

PromptAnswer UnattendedPrompter::Ask(const Prompt& prompt) {
    // The title here is only the application's, so the text identifies the question; the rescan
    // text varies with the ordinal, so there the title does.
    if (prompt.text == scan_texts::kShellQuestion)
        return allowShellShutdown_ ? PromptAnswer::Yes : PromptAnswer::No;
    if (prompt.title == scan_texts::kRescanTitle) return PromptAnswer::Yes;
    if (prompt.title == kNotificationTitle) return PromptAnswer::Ok;
    if (writeLines_) writeLines_(prompt.text + L"\r\n");
    // A question nobody answers is declined.
    return prompt.buttons == PromptButtons::Ok ? PromptAnswer::Ok : PromptAnswer::No;
}

}  // namespace kestrine
