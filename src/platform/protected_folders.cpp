/*
 * Creates folders whose access list comes from a fixed SDDL string and is handed to
 * CreateDirectoryW, so a new folder never exists without it. CreateProtectedFolder walks down a
 * whole path, while MakeProtectedFolder makes a single folder and passes on any failure.
 */
#include "platform/protected_folders.h"

#include <windows.h>
#include <sddl.h>

#include "platform/handles.h"

namespace kestrine::platform {
namespace {

// SYSTEM and Administrators full control, for the folder and all below it;
// "P" keeps the parent's entries out.
constexpr const wchar_t* kProtectedFolderSddl = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it must be ruled out
    // first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

Win32Result CreateProtectedFolder(const std::wstring& path) {
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kProtectedFolderSddl, SDDL_REVISION_1, &raw, nullptr))
        return Win32Result::Failure(::GetLastError());
    const LocalMemory descriptor(raw);
    // This points into the descriptor, which must therefore live until the last CreateDirectoryW
    // call.
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), raw, FALSE};

    // Trailing separators go, but three characters stay so that "C:\" remains a root.
    std::wstring folder = path;
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    // Each folder from the top down; those that exist are passed over.
    for (std::size_t end = folder.find_first_of(L"\\/", 3);; end = folder.find_first_of(L"\\/", end + 1)) {
        // For "C:\a\b" the search starts behind the root and gives "C:\a", then npos, where substr
        // takes the whole path.
        const std::wstring part = folder.substr(0, end);
        if (!IsFolder(part) && !::CreateDirectoryW(part.c_str(), &attributes)) {
            const DWORD error = ::GetLastError();
            // Something else may have made the folder since the check, which is fine; a file of
            // that name gives the same error and is a failure.
            if (error != ERROR_ALREADY_EXISTS || !IsFolder(part)) return Win32Result::Failure(error);
        }
        if (end == std::wstring::npos) break;
    }
    return IsFolder(folder) ? Win32Result::Success() : Win32Result::Failure(ERROR_PATH_NOT_FOUND);
}

Win32Result MakeProtectedFolder(const std::wstring& path) {
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kProtectedFolderSddl, SDDL_REVISION_1, &raw, nullptr))
        return Win32Result::Failure(::GetLastError());
    const LocalMemory descriptor(raw);
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), raw, FALSE};
    if (!::CreateDirectoryW(path.c_str(), &attributes)) return Win32Result::Failure(::GetLastError());
    return Win32Result::Success();
}

}  // namespace kestrine::platform
