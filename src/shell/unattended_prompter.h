#pragma once
// The answers of an unattended run, which nobody watches: the shell
// question as the command line says, the rescan question Yes, the
// notification OK. Any other message is written into the report instead of
// shown, so nothing waits for a click and nothing it says is lost. Pure.
#include <functional>
#include <string>

#include "core/prompts.h"

namespace kestrine {

class UnattendedPrompter final : public Prompter {
public:
    // writeLines gets a message's text as report lines, each ended by CR LF.
    UnattendedPrompter(bool allowShellShutdown, std::function<void(const std::wstring&)> writeLines)
        : allowShellShutdown_(allowShellShutdown), writeLines_(std::move(writeLines)) {}
    PromptAnswer Ask(const Prompt& prompt) override;

private:
    bool allowShellShutdown_;
    std::function<void(const std::wstring&)> writeLines_;
};

}  // namespace kestrine
