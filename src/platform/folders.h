#pragma once
// The folders the program works in, as the system reports them.
#include <string>

namespace kestrine::platform {

// Each returns what the system call wrote, cut to the length it returned;
// empty when the call fails. A path longer than the first buffer is read
// again with a buffer of the length the system asks for.
std::wstring WindowsFolder();  // no trailing backslash
std::wstring SystemFolder();   // no trailing backslash
std::wstring TempFolder();     // ends with a backslash
// The 32-bit System folder of 64-bit Windows (SysWOW64); empty on 32-bit
// Windows, which has none.
std::wstring SystemWow64Folder();
// The folder for all users' program data (C:\ProgramData); empty when the
// shell cannot tell.
std::wstring ProgramDataFolder();
// The folder that holds the users' profiles (C:\Users), and the two Program
// Files folders of 64-bit Windows; empty when the shell cannot tell.
std::wstring UsersFolder();
std::wstring ProgramFilesFolder();
std::wstring ProgramFilesX86Folder();
// The running account's local application data (FOLDERID_LocalAppData),
// whose Temp is that account's own temporary folder; empty when the shell
// cannot tell.
std::wstring LocalAppDataFolder();
// The logged-on user's profile folder, as the shell reports it; empty when
// the call fails.
std::wstring UserProfileFolder();
// The folder that holds the running program, without a trailing backslash
// except at a drive root ("C:\").
std::wstring ProgramFolder();

}  // namespace kestrine::platform
