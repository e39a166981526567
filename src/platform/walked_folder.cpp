#include "platform/walked_folder.h"

#include <windows.h>
#include <winternl.h>

#include "platform/paths.h"

namespace kestrine::platform {

namespace {

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A reparse point where the walk may only meet real folders and files.
constexpr DWORD kLinkRefused = ERROR_REPARSE_ATTRIBUTE_CONFLICT;
// The name now leads to another object than the one listed.
constexpr DWORD kNotTheListedObject = ERROR_OBJECT_NOT_FOUND;

struct Opened {
    KernelHandle handle;
    DWORD error = 0;
};

// NtCreateFile relative to the folder's handle, never following a reparse
// point at the name itself (on Windows; Wine follows a Unix link whatever
// the flag, which the file id check below catches).
Opened OpenRelative(void* folder, const std::wstring& name, ACCESS_MASK access, ULONG options) {
    Opened out;
    UNICODE_STRING text;
    text.Buffer = const_cast<PWSTR>(name.c_str());
    text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    text.MaximumLength = text.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK status{};
    HANDLE handle = nullptr;
    const NTSTATUS opened =
        ::NtCreateFile(&handle, access | SYNCHRONIZE, &attributes, &status, nullptr, 0, kShareAll, FILE_OPEN,
                       options | FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT,
                       nullptr, 0);
    if (opened < 0) {
        out.error = ::RtlNtStatusToDosError(opened);
        return out;
    }
    out.handle.reset(handle);
    return out;
}

struct Facts {
    DWORD attributes = 0;
    std::uint64_t fileId = 0;
    DWORD links = 0;
};

bool ReadFacts(void* handle, Facts& facts) {
    // One call for the attributes (the reparse-point bit with them), the
    // link count and the file id; the name at its end is not needed, so a
    // buffer too small for it still serves.
    union {
        FILE_ALL_INFORMATION all;
        unsigned char bytes[sizeof(FILE_ALL_INFORMATION) + 512];
    } information{};
    IO_STATUS_BLOCK status{};
    const NTSTATUS queried =
        ::NtQueryInformationFile(handle, &status, &information, sizeof information, FileAllInformation);
    constexpr NTSTATUS kBufferOverflow = static_cast<NTSTATUS>(0x80000005L);
    if (queried < 0 && queried != kBufferOverflow) {
        ::SetLastError(::RtlNtStatusToDosError(queried));
        return false;
    }
    facts.attributes = information.all.BasicInformation.FileAttributes;
    facts.fileId = static_cast<std::uint64_t>(information.all.InternalInformation.IndexNumber.QuadPart);
    facts.links = information.all.StandardInformation.NumberOfLinks;
    return true;
}

bool IsListedObject(const Facts& facts, const WalkedEntry& entry) {
    return entry.fileId == 0 || facts.fileId == entry.fileId;
}

Win32Result MarkForDeletion(void* handle) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition))
        return Win32Result::Failure(::GetLastError());
    return Win32Result::Success();
}

}  // namespace

WalkedFolder::Opened WalkedFolder::Open(const std::wstring& path) {
    KernelHandle handle(::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                      nullptr));
    const DWORD error = handle ? 0 : ::GetLastError();
    return Checked(std::move(handle), error, 0);
}

Win32Result WalkedFolder::List(std::vector<WalkedEntry>& entries) const {
    // Large enough for a few hundred entries a call; the entries are 8-byte aligned in it.
    std::vector<unsigned long long> buffer(8192);
    const DWORD size = static_cast<DWORD>(buffer.size() * sizeof buffer[0]);
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    for (;;) {
        if (!::GetFileInformationByHandleEx(handle_.get(), kind, buffer.data(), size)) {
            const DWORD error = ::GetLastError();
            return error == ERROR_NO_MORE_FILES ? Win32Result::Success() : Win32Result::Failure(error);
        }
        kind = FileIdBothDirectoryInfo;
        const char* at = reinterpret_cast<const char*>(buffer.data());
        for (;;) {
            const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
            std::wstring name(info->FileName, info->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..")
                entries.push_back(WalkedEntry{std::move(name), info->FileAttributes,
                                            static_cast<std::uint64_t>(info->FileId.QuadPart)});
            if (info->NextEntryOffset == 0) break;
            at += info->NextEntryOffset;
        }
    }
}

WalkedFolder::Opened WalkedFolder::Checked(KernelHandle handle, DWORD openError, std::uint64_t listedId) {
    Opened out;
    if (!handle) {
        out.result = Win32Result::Failure(openError);
        return out;
    }
    Facts facts;
    if (!ReadFacts(handle.get(), facts)) {
        out.result = Win32Result::Failure(::GetLastError());
        return out;
    }
    if (facts.attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        out.result = Win32Result::Failure(kLinkRefused);
        return out;
    }
    if (!(facts.attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        out.result = Win32Result::Failure(ERROR_DIRECTORY);
        return out;
    }
    if (listedId != 0 && facts.fileId != listedId) {
        out.result = Win32Result::Failure(kNotTheListedObject);
        return out;
    }
    out.result = Win32Result::Success();
    out.folder = WalkedFolder(std::move(handle));
    return out;
}

WalkedFolder::Opened WalkedFolder::OpenAlong(const std::wstring& root, const std::vector<std::wstring>& names) {
    Opened at = Open(root);
    for (const std::wstring& name : names) {
        if (!at.result.ok) break;
        // The listing shows a link that Wine would follow on opening, and
        // the file id that catches a swap after it.
        std::vector<WalkedEntry> entries;
        at.folder.List(entries);
        const WalkedEntry* listed = nullptr;
        for (const WalkedEntry& entry : entries)
            if (SameTextIgnoringCase(entry.name, name)) listed = &entry;
        if (!listed) {
            at.result = Win32Result::Failure(ERROR_PATH_NOT_FOUND);
            break;
        }
        if (listed->IsLink()) {
            at.result = Win32Result::Failure(kLinkRefused);
            break;
        }
        auto opened = OpenRelative(at.folder.handle_.get(), listed->name, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                   FILE_DIRECTORY_FILE);
        at = Checked(std::move(opened.handle), opened.error, listed->fileId);
    }
    return at;
}

WalkedFolder::Opened WalkedFolder::OpenSubfolder(const WalkedEntry& entry) const {
    auto opened = OpenRelative(handle_.get(), entry.name, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | DELETE,
                               FILE_DIRECTORY_FILE);
    // A folder that cannot be removed now (another program's current folder,
    // say) is still emptied.
    if (!opened.handle && (opened.error == ERROR_SHARING_VIOLATION || opened.error == ERROR_ACCESS_DENIED))
        opened = OpenRelative(handle_.get(), entry.name, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                              FILE_DIRECTORY_FILE);
    return Checked(std::move(opened.handle), opened.error, entry.fileId);
}

Win32Result WalkedFolder::DeleteFileEntry(const WalkedEntry& entry) const {
    auto opened = OpenRelative(handle_.get(), entry.name, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                               FILE_NON_DIRECTORY_FILE);
    if (!opened.handle) return Win32Result::Failure(opened.error);
    Facts facts;
    if (!ReadFacts(opened.handle.get(), facts)) return Win32Result::Failure(::GetLastError());
    if (!IsListedObject(facts, entry)) return Win32Result::Failure(kNotTheListedObject);
    constexpr DWORD protecting = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    // The attributes of a link are its own; those of a file with other names are that file's.
    if (!(facts.attributes & FILE_ATTRIBUTE_REPARSE_POINT) && facts.links == 1 && (facts.attributes & protecting)) {
        FILE_BASIC_INFO basic{};  // zero times: left as they are
        basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        if (!::SetFileInformationByHandle(opened.handle.get(), FileBasicInfo, &basic, sizeof basic))
            return Win32Result::Failure(::GetLastError());
    }
    return MarkForDeletion(opened.handle.get());
}

Win32Result WalkedFolder::RemoveLinkEntry(const WalkedEntry& entry) const {
    auto opened = OpenRelative(handle_.get(), entry.name, DELETE | FILE_READ_ATTRIBUTES, 0);
    if (!opened.handle) return Win32Result::Failure(opened.error);
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(opened.handle.get(), FileAttributeTagInfo, &tag, sizeof tag))
        return Win32Result::Failure(::GetLastError());
    // What opened must be the link: under Wine it is what a Unix link points
    // to, and deleting through that handle would delete the target.
    if (!(tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return Win32Result::Failure(ERROR_NOT_A_REPARSE_POINT);
    return MarkForDeletion(opened.handle.get());
}

Win32Result WalkedFolder::RemoveSelf() {
    const Win32Result marked = MarkForDeletion(handle_.get());
    handle_.reset();
    return marked;
}

}  // namespace kestrine::platform
