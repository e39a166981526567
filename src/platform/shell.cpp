/*
 * Starts things in two ways and reports only whether the start succeeded. ShellExecuteItem lets
 * the shell pick the handler for a file or address, while StartCommandLine runs a program
 * directly.
 */
#include "platform/shell.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/handles.h"

namespace kestrine::platform {
namespace {

const wchar_t* OrNull(const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

Win32Result ShellExecuteItem(const ShellRequest& request) {
    const HINSTANCE result =
        ::ShellExecuteW(static_cast<HWND>(request.owner), OrNull(request.verb), request.file.c_str(),
                        OrNull(request.parameters), OrNull(request.folder), static_cast<int>(request.show));
    const auto code = reinterpret_cast<INT_PTR>(result);
    // The returned HINSTANCE is not a real handle, only a number to compare with 32: 42 is a
    // success, while 2 (file not found) becomes Failure(2).
    if (code > 32) return Win32Result::Success();
    return Win32Result::Failure(static_cast<std::uint32_t>(code));
}

Win32Result StartCommandLine(const std::wstring& commandLine, WindowShow show) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Without this flag Windows ignores wShowWindow.
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(show);
    PROCESS_INFORMATION started{};
    std::wstring line = commandLine;  // CreateProcessW may write into it
    // With no application name given, the program is taken from the start of the line, so a path
    // with spaces needs quotes.
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return Win32Result::Failure(::GetLastError());
    // The owners release both handles on return; that does not end the started program.
    KernelHandle process(started.hProcess);
    KernelHandle thread(started.hThread);
    return Win32Result::Success();
}

}  // namespace kestrine::platform
