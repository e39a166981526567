/*
 * Puts the error text together and wraps it in an OK prompt; showing it is left to the caller.
 */
#include "core/procedure_error.h"

#include "core/settings.h"

namespace kestrine {

std::wstring ProcedureErrorText(const std::wstring& procedureLine, std::uint32_t number,
                                const std::wstring& description) {
    // The parts go in unchanged, so a description that ends in a line break keeps it.
    return L"An error occured\r\n" + procedureLine + L"\r\nNumber: " + std::to_wstring(number) +
           L"\r\nDescription: " + description;
}

Prompt ProcedureErrorPrompt(const std::wstring& procedureLine, std::uint32_t number,
                            const std::wstring& description) {
    // No icon is set, and OK is the only button, so the answer tells the caller nothing.
    return Prompt{ProcedureErrorText(procedureLine, number, description), settings::ApplicationTitle,
                  PromptButtons::Ok, PromptIcon::None};
}

}  // namespace kestrine
