/*
 * Builds one MessageBoxW style word from the button and icon choices, blocks until the box is
 * closed and maps the button id back to an answer.
 */
#include "platform/message_box.h"

#include <windows.h>

namespace kestrine::platform {

MessageAnswer ShowMessage(void* owner, const std::wstring& text, const std::wstring& title, MessageButtons buttons,
                          MessageIcon icon) {
    UINT style = buttons == MessageButtons::YesNo ? MB_YESNO : MB_OK;
    switch (icon) {
        case MessageIcon::None: break;
        case MessageIcon::Information: style |= MB_ICONINFORMATION; break;
        case MessageIcon::Exclamation: style |= MB_ICONEXCLAMATION; break;
        case MessageIcon::Critical: style |= MB_ICONSTOP; break;
    }
    // Without an owner the box must still come to the front.
    if (owner == nullptr) style |= MB_SETFOREGROUND | MB_TASKMODAL;
    const int answer = ::MessageBoxW(static_cast<HWND>(owner), text.c_str(), title.c_str(), style);
    switch (answer) {
        case IDYES: return MessageAnswer::Yes;
        case IDNO: return MessageAnswer::No;
        // IDOK lands here, and so does the 0 MessageBoxW returns when no box could be shown, so a
        // YesNo caller can also get Ok.
        default: return MessageAnswer::Ok;
    }
}

}  // namespace kestrine::platform
