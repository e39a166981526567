#pragma once
// Modal message boxes.
#include <string>

namespace kestrine::platform {

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Information, Exclamation, Critical };
enum class MessageAnswer { Ok, Yes, No };

// Shows a modal message box owned by the given window (may be null) and
// returns the button chosen; closing an OK box counts as OK.
MessageAnswer ShowMessage(void* owner, const std::wstring& text, const std::wstring& title,
                          MessageButtons buttons, MessageIcon icon);

}  // namespace kestrine::platform
