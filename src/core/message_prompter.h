#pragma once
// The real prompter: modal message boxes.
#include <functional>

#include "core/prompts.h"

namespace kestrine {

class MessagePrompter final : public Prompter {
public:
    // owner: the window that owns the boxes (may give null); beforeShow runs
    // before every box (the report form shows its pending text then).
    explicit MessagePrompter(std::function<void*()> owner = {}, std::function<void()> beforeShow = {})
        : owner_(std::move(owner)), beforeShow_(std::move(beforeShow)) {}
    PromptAnswer Ask(const Prompt& prompt) override;

private:
    std::function<void*()> owner_;
    std::function<void()> beforeShow_;
};

}  // namespace kestrine
