#pragma once
// Starting programs and opening documents through the shell. Nothing here
// waits for what it starts.
#include <string>

#include "platform/errors.h"

namespace kestrine::platform {

enum class WindowShow { Normal = 1, MinimizedActive = 2 };

struct ShellRequest {
    void* owner = nullptr;      // a window, or null
    std::wstring verb;          // empty: the item's default action
    std::wstring file;          // a program, a document or a web address
    std::wstring parameters;    // empty: none
    std::wstring folder;        // the working folder; empty: none
    WindowShow show = WindowShow::Normal;
};

// ShellExecute. A failure carries the shell's own code (32 or below).
Win32Result ShellExecuteItem(const ShellRequest& request);

// Starts a program by its command line (CreateProcess). A bare program name
// is searched for in the running program's own folder first, then the
// current, system and Windows folders and PATH: give a full path where a
// planted copy must not win.
Win32Result StartCommandLine(const std::wstring& commandLine, WindowShow show);

}  // namespace kestrine::platform
