/*
 * Opens a file without asking for data access and makes one native query that fills the caller's
 * buffer with its stream records; choosing the buffer's size and reading the records is left to
 * the caller.
 */
#include "platform/named_streams.h"

#include <windows.h>
#include <winternl.h>

#include <limits>

namespace kestrine::platform {

namespace {
constexpr int kFileStreamInformation = 22;
constexpr std::int32_t kStatusInvalidParameter = static_cast<std::int32_t>(0xC000000Du);
}  // namespace

KernelHandle OpenForStreamListing(const std::wstring& path, StreamOpen mode) {
    const DWORD share = mode == StreamOpen::Shared ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0;
    // CreateFileW opens a directory only with backup semantics, so Exclusive mode fails on
    // folders.
    const DWORD flags = mode == StreamOpen::Shared ? FILE_FLAG_BACKUP_SEMANTICS : 0;
    return KernelHandle(::CreateFileW(path.c_str(), 0, share, nullptr, OPEN_EXISTING, flags, nullptr));
}

std::int32_t QueryStreamInformation(const KernelHandle& file, std::vector<unsigned char>& buffer) {
    // The native call takes a ULONG length, and a larger size would be cut down by the cast below.
    if (!file || buffer.size() > std::numeric_limits<ULONG>::max()) return kStatusInvalidParameter;
    IO_STATUS_BLOCK status{};
    return static_cast<std::int32_t>(::NtQueryInformationFile(file.get(), &status, buffer.data(),
                                                              static_cast<ULONG>(buffer.size()),
                                                              static_cast<FILE_INFORMATION_CLASS>(
                                                                  kFileStreamInformation)));
}

}  // namespace kestrine::platform
