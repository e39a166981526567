#pragma once
// Reading a file's stream listing: the chain of FILE_STREAM_INFORMATION
// records that the native query fills in, and the query's buffer growth.
// Pure: the records are bytes that come from the file system, so every
// record is checked against the buffer before it is read.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrine {

struct StreamRecord {
    std::wstring name;        // as listed: ":x.exe:$DATA", "::$DATA" for the main stream
    std::uint64_t size = 0;   // StreamSize, all 64 bits
};

// Fixed part of one record: NextEntryOffset, StreamNameLength, StreamSize,
// StreamAllocationSize; the name's UTF-16 code units follow it.
inline constexpr std::size_t kStreamRecordHeaderBytes = 24;

// The records of a listing, in order. The walk ends, keeping what it read,
// at the first record that does not lie wholly inside the buffer, or whose
// next offset points outside it or back into the record itself. An odd
// trailing name byte is not part of any code unit.
std::vector<StreamRecord> ParseStreamRecords(const unsigned char* data, std::size_t size);

// The query's statuses that matter here (NTSTATUS values).
inline constexpr std::int32_t kStatusSuccess = 0;
inline constexpr std::int32_t kStatusBufferOverflow = static_cast<std::int32_t>(0x80000005u);

inline constexpr std::size_t kFirstQueryBufferBytes = 4096;
inline constexpr std::size_t kQueryBufferStep = 4096;
// A listing that does not fit in this many bytes is not read at all.
inline constexpr std::size_t kMaxQueryBufferBytes = 64u * 1024u * 1024u;

// Runs the query into a zero-filled buffer of 4096 bytes, then into one 4096
// bytes larger each time it answers STATUS_BUFFER_OVERFLOW, up to
// kMaxQueryBufferBytes. The records on success; nothing on any other status
// or when the listing would need a larger buffer.
using StreamQuery = std::function<std::int32_t(std::vector<unsigned char>& buffer)>;
std::optional<std::vector<StreamRecord>> ReadStreamListing(const StreamQuery& query,
                                                           std::size_t maxBufferBytes = kMaxQueryBufferBytes);

// The bare name of a listed stream: from its second character, without its
// last six (":$DATA"); empty when the name is shorter than that.
std::wstring BareStreamName(const std::wstring& listedName);

}  // namespace kestrine
