#pragma once
// The program-wide state of one run: one instance, owned by the application.
#include <cstdint>
#include <string>
#include <vector>

#include "core/prompts.h"

namespace kestrine {

struct ScanState {
    std::wstring WinDir;   // no trailing backslash
    std::wstring SysDir;   // no trailing backslash
    // The 32-bit System folder of 64-bit Windows (SysWOW64), no trailing
    // backslash; empty where there is none.
    std::wstring SysWow64Dir;
    std::wstring TempDir;  // ends with a backslash
    bool NamedStreamsSupported = false;
    bool AbortRequested = false;
    bool ExplorerShutdownAllowed = false;
    bool ScanStarted = false;
    // Entry 0 is always empty; every further entry is a file path, "()" and a stream name.
    std::vector<std::wstring> StreamFindings{std::wstring()};
    // Set only when the stream scan really listed the Windows folder, so an
    // empty StreamFindings means "nothing found", not "nothing looked at".
    bool StreamScanRan = false;
    // Where a procedure that traps its errors tells them; null: a message box.
    // An unattended run shows no box and writes them into its report.
    Prompter* ProcedureErrors = nullptr;
};

}  // namespace kestrine
