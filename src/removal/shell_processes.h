#pragma once
// Which running processes are the shell the program may end: the Windows
// folder's explorer.exe in the program's own session. Another user's shell on
// a terminal server, and a program of another folder that is only named
// explorer.exe, are never the program's to end. Pure.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrine {

// What the process list says of one process.
struct ProcessFacts {
    std::uint32_t id = 0;
    std::wstring imagePath;                // empty when it could not be read
    std::optional<std::uint32_t> session;  // nothing when it could not be read
};

// The Windows folder's explorer.exe; empty without a Windows folder.
std::wstring ShellImagePath(const std::wstring& winDir);

// The ids of the processes that run the Windows folder's explorer.exe (the
// path compared ignoring case) in the session given, in list order; never
// the program itself, nor one whose image or session is unknown.
std::vector<std::uint32_t> OwnSessionShells(const std::vector<ProcessFacts>& processes, const std::wstring& winDir,
                                            std::uint32_t ownSession, std::uint32_t self);

}  // namespace kestrine
