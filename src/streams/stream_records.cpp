/*
 * Turns the raw bytes of a stream query into StreamRecords. ReadStreamListing repeats the query
 * with a growing buffer until the listing fits, then ParseStreamRecords walks the records by their
 * next offsets. BareStreamName cuts a listed name down to the part that callers compare.
 */
#include "streams/stream_records.h"

namespace kestrine {

namespace {

std::uint32_t ReadU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t ReadU64(const unsigned char* p) {
    return static_cast<std::uint64_t>(ReadU32(p)) | static_cast<std::uint64_t>(ReadU32(p + 4)) << 32;
}

}  // namespace

std::vector<StreamRecord> ParseStreamRecords(const unsigned char* data, std::size_t size) {
    std::vector<StreamRecord> records;
    if (data == nullptr) return records;
    std::size_t offset = 0;
    // Testing offset first keeps size - offset from wrapping around.
    while (offset <= size && size - offset >= kStreamRecordHeaderBytes) {
        const unsigned char* record = data + offset;
        const std::uint32_t next = ReadU32(record);
        const std::uint32_t nameBytes = ReadU32(record + 4);
        const std::size_t room = size - offset - kStreamRecordHeaderBytes;
        // The length is itself data from the buffer: in 4096 bytes at offset 0, a name may take at
        // most 4072.
        if (nameBytes > room) break;
        StreamRecord out;
        out.size = ReadU64(record + 8);
        const unsigned char* name = record + kStreamRecordHeaderBytes;
        out.name.reserve(nameBytes / 2);
        for (std::size_t i = 0; i + 1 < nameBytes; i += 2)
            out.name.push_back(static_cast<wchar_t>(name[i] | name[i + 1] << 8));
        records.push_back(std::move(out));
        // 0 marks the last record. After ":x.exe:$DATA", 24 bytes of name, any other value must be
        // at least 48, so the walk always moves forward.
        if (next == 0) break;
        // The next record may neither start inside this one nor lie past the buffer.
        if (next < kStreamRecordHeaderBytes + nameBytes || next > size - offset) break;
        offset += next;
    }
    return records;
}

std::optional<std::vector<StreamRecord>> ReadStreamListing(const StreamQuery& query, std::size_t maxBufferBytes) {
    std::size_t bytes = kFirstQueryBufferBytes;
    for (;;) {
        std::vector<unsigned char> buffer(bytes, 0);
        const std::int32_t status = query(buffer);
        if (status == kStatusSuccess) return ParseStreamRecords(buffer.data(), buffer.size());
        if (status != kStatusBufferOverflow) return std::nullopt;
        // With a limit of 10000 the query gets 4096, then 8192 bytes; 12288 would exceed it, so
        // the listing is given up.
        if (bytes + kQueryBufferStep > maxBufferBytes) return std::nullopt;
        bytes += kQueryBufferStep;
    }
}

std::wstring BareStreamName(const std::wstring& listedName) {
    if (listedName.size() <= 7) return std::wstring();
    // ":x.exe:$DATA" has 12 characters, so 5 are kept from the second on: "x.exe".
    return listedName.substr(1, listedName.size() - 7);
}

}  // namespace kestrine
