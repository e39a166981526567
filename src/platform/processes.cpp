/*
 * Finds, lists, ends and starts processes through Toolhelp snapshots and process handles. A
 * snapshot yields ids and image names only, so the listing opens each process for its path and
 * asks for the session by id. An id can pass to another process once its owner is gone, which is
 * why EndProcessAndWait makes its checks while it holds the handle it will terminate. Failures
 * come back as a Win32Result, or as 0, empty or nothing from the lookups.
 */
#include "platform/processes.h"

#include <windows.h>
#include <tlhelp32.h>

#include "platform/handles.h"
#include "platform/paths.h"

namespace kestrine::platform {
namespace {

// The name field must hold the whole name and nothing after it.
bool SameImageName(const wchar_t* field, const std::wstring& name) {
    // The count stops at the field's capacity, so a field without a NUL is not read past its end.
    const size_t length = ::wcsnlen(field, MAX_PATH);
    if (length != name.size() || length == 0) return false;
    return ::CompareStringOrdinal(field, static_cast<int>(length), name.c_str(), static_cast<int>(name.size()),
                                  TRUE) == CSTR_EQUAL;
}

std::wstring ImagePath(void* process) {
    // Windows paths stay within 32767 characters, so one buffer is enough and no retry is needed.
    // The size goes in as the capacity and comes back as the length without the NUL.
    std::wstring path(32768, L'\0');
    DWORD size = static_cast<DWORD>(path.size());
    if (!::QueryFullProcessImageNameW(process, 0, path.data(), &size)) return std::wstring();
    path.resize(size);
    return path;
}

}  // namespace

std::uint32_t FindProcessByImageName(const std::wstring& imageName) {
    KernelHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return 0;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the structure's size is set first.
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry)) {
        if (SameImageName(entry.szExeFile, imageName)) return entry.th32ProcessID;
    }
    // Id 0 belongs to the system's idle process, so it can stand for "none".
    return 0;
}

Win32Result TerminateProcessById(std::uint32_t processId, std::uint32_t exitCode) {
    KernelHandle process(::OpenProcess(PROCESS_TERMINATE, FALSE, processId));
    if (!process) return Win32Result::Failure(::GetLastError());
    if (!::TerminateProcess(process.get(), exitCode)) return Win32Result::Failure(::GetLastError());
    return Win32Result::Success();
}

namespace {

std::optional<std::uint32_t> SessionOf(DWORD processId) {
    DWORD session = 0;
    if (!::ProcessIdToSessionId(processId, &session)) return std::nullopt;
    return session;
}

}  // namespace

std::vector<RunningProcess> ListRunningProcesses() {
    std::vector<RunningProcess> processes;
    KernelHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return processes;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry)) {
        RunningProcess process;
        process.id = entry.th32ProcessID;
        process.imageName.assign(entry.szExeFile, ::wcsnlen(entry.szExeFile, MAX_PATH));
        // The limited right is granted for many processes that refuse the full query right. When
        // even this open fails, the process stays in the list with an empty path.
        KernelHandle opened(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        if (opened) process.imagePath = ImagePath(opened.get());
        process.session = SessionOf(entry.th32ProcessID);
        processes.push_back(std::move(process));
    }
    return processes;
}

Win32Result EndProcessAndWait(std::uint32_t processId, std::uint32_t exitCode, std::uint32_t timeoutMs,
                              const std::wstring& expectedImagePath, std::optional<std::uint32_t> expectedSession) {
    // SYNCHRONIZE is for the wait below. The query right is added only when there is a path to
    // check, so that a call without one cannot fail for lack of it.
    DWORD access = PROCESS_TERMINATE | SYNCHRONIZE;
    if (!expectedImagePath.empty()) access |= PROCESS_QUERY_LIMITED_INFORMATION;
    KernelHandle process(::OpenProcess(access, FALSE, processId));
    if (!process) return Win32Result::Failure(::GetLastError());
    // ImagePath gives an empty string when it fails, which never equals a non-empty expected path,
    // so an unreadable image also stops the termination.
    if (!expectedImagePath.empty() && !SameTextIgnoringCase(ImagePath(process.get()), expectedImagePath))
        return Win32Result::Failure(ERROR_INVALID_HANDLE);
    // The open handle keeps the id this process's own, so the id's session is its session.
    if (expectedSession && SessionOf(processId) != expectedSession) return Win32Result::Failure(ERROR_INVALID_HANDLE);
    if (!::TerminateProcess(process.get(), exitCode)) return Win32Result::Failure(::GetLastError());
    // TerminateProcess only starts the ending and returns; the handle is signalled once the
    // process has really gone.
    const DWORD waited = ::WaitForSingleObject(process.get(), timeoutMs);
    if (waited == WAIT_OBJECT_0) return Win32Result::Success();
    // A timeout is the wait's return value and sets no last error, so it is passed on itself.
    return Win32Result::Failure(waited == WAIT_TIMEOUT ? WAIT_TIMEOUT : ::GetLastError());
}

std::uint32_t CurrentProcessId() { return ::GetCurrentProcessId(); }

std::optional<std::uint32_t> CurrentSessionId() { return SessionOf(::GetCurrentProcessId()); }

ProgramRun RunProgramAndWait(const std::wstring& programPath, const std::wstring& commandLine,
                             std::uint32_t timeoutMs) {
    ProgramRun out;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    std::wstring line = commandLine;  // CreateProcessW may write into it
    if (!::CreateProcessW(programPath.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                          nullptr, &startup, &started)) {
        out.result = Win32Result::Failure(::GetLastError());
        return out;
    }
    // CreateProcessW hands over two handles. The thread's is not used here, but it needs an owner
    // as well.
    KernelHandle process(started.hProcess);
    KernelHandle thread(started.hThread);
    const DWORD waited = ::WaitForSingleObject(process.get(), timeoutMs);
    // A program that outlasts the timeout is not ended: it goes on running after this returns.
    if (waited != WAIT_OBJECT_0) {
        out.result = Win32Result::Failure(waited == WAIT_TIMEOUT ? WAIT_TIMEOUT : ::GetLastError());
        return out;
    }
    DWORD code = 0;
    // Read only after the wait has succeeded, since a running process reports STILL_ACTIVE (259)
    // as its code.
    if (!::GetExitCodeProcess(process.get(), &code)) {
        out.result = Win32Result::Failure(::GetLastError());
        return out;
    }
    out.result = Win32Result::Success();
    out.exitCode = code;
    return out;
}

}  // namespace kestrine::platform
