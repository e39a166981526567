#pragma once
// Modal questions and messages, as the scan control and the forms' logic ask
// them. The window code answers them with real message boxes; tests script
// the answers.
#include <string>

namespace kestrine {

enum class PromptButtons { Ok, YesNo };
enum class PromptIcon { None, Information, Exclamation, Critical };
enum class PromptAnswer { Ok, Yes, No };

struct Prompt {
    std::wstring text;  // lines joined by CR LF
    std::wstring title;
    PromptButtons buttons = PromptButtons::Ok;
    PromptIcon icon = PromptIcon::None;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // Shows the message and returns the button chosen; closing an OK box counts as OK.
    virtual PromptAnswer Ask(const Prompt& prompt) = 0;
};

}  // namespace kestrine
