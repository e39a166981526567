#pragma once
// Named streams: opening a file for its stream listing and the native query
// (NtQueryInformationFile, FileStreamInformation).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/handles.h"

namespace kestrine::platform {

enum class StreamOpen {
    // No access, no sharing, no flags: the stream scan's own open.
    Exclusive,
    // No access, every share mode and backup semantics: a look at a file
    // that something else holds open.
    Shared,
};

// CreateFileW with OPEN_EXISTING; an invalid handle when it does not open.
KernelHandle OpenForStreamListing(const std::wstring& path, StreamOpen mode);

// One FileStreamInformation query into the whole buffer; the NTSTATUS.
std::int32_t QueryStreamInformation(const KernelHandle& file, std::vector<unsigned char>& buffer);

}  // namespace kestrine::platform
