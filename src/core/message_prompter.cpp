/*
 * Shows a Prompt as a platform message box and turns the button pressed back into a PromptAnswer.
 * The beforeShow_ callback runs first, and the owner window is asked for only when the box is
 * about to open.
 */
#include "core/message_prompter.h"

#include "platform/message_box.h"

namespace kestrine {

PromptAnswer MessagePrompter::Ask(const Prompt& prompt) {
    if (beforeShow_) beforeShow_();
    platform::MessageButtons buttons =
        prompt.buttons == PromptButtons::YesNo ? platform::MessageButtons::YesNo : platform::MessageButtons::Ok;
    platform::MessageIcon icon = platform::MessageIcon::None;
    switch (prompt.icon) {
        case PromptIcon::None: icon = platform::MessageIcon::None; break;
        case PromptIcon::Information: icon = platform::MessageIcon::Information; break;
        case PromptIcon::Exclamation: icon = platform::MessageIcon::Exclamation; break;
        case PromptIcon::Critical: icon = platform::MessageIcon::Critical; break;
    }
    switch (platform::ShowMessage(owner_ ? owner_() : nullptr, prompt.text, prompt.title, buttons, icon)) {
        case platform::MessageAnswer::Yes: return PromptAnswer::Yes;
        case platform::MessageAnswer::No: return PromptAnswer::No;
        // Whatever is neither Yes nor No counts as OK, so a caller that asked a Yes or No question
        // must test for Yes.
        default: return PromptAnswer::Ok;
    }
}

}  // namespace kestrine
