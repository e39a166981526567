// The stream listing's records, read from hand-built buffers: what a sound
// chain gives, and that a broken one ends the listing inside the buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../fixtures/stream_fixture/stream_record_bytes.h"
#include "streams/stream_records.h"

namespace kestrine {
namespace {

using testing::RawStreamRecord;
using testing::StreamRecordBytes;

std::vector<StreamRecord> Parse(const std::vector<unsigned char>& bytes) {
    return ParseStreamRecords(bytes.data(), bytes.size());
}

// Sizes are dropped here, so the tests that compare through this helper check which records were
// read and in what order, not their lengths.
std::vector<std::wstring> Names(const std::vector<StreamRecord>& records) {
    std::vector<std::wstring> names;
    for (const auto& r : records) names.push_back(r.name);
    return names;
}

TEST(StreamRecords, SoundChainsAreReadWhole) {
    // The whole name is 307 code units: the colon, 300 letters and the six of the suffix.
    const std::wstring longName = L":" + std::wstring(300, L'n') + L":$DATA";  // beyond 130 code units
    // The low 32 bits of this value are 100, so a reader that kept only those would report 100 and
    // fail the row.
    const std::uint64_t big = (std::uint64_t{1} << 32) + 100;
    struct Case {
        const char* what;
        std::vector<RawStreamRecord> records;
    };
    const std::vector<Case> cases = {
        {"main stream only", {{L"::$DATA", 1234}}},
        {"one named stream", {{L"::$DATA", 10}, {L":x.exe:$DATA", 0}}},
        {"several, the system's own among them",
         {{L"::$DATA", 10}, {L":encryptable:$DATA", 0}, {L":a:$DATA", 7}, {L":\u0142\u00e9:$DATA", 99}}},
        {"a size beyond 32 bits", {{L":big:$DATA", big}}},
        {"a long name", {{L"::$DATA", 1}, {longName, 5}}},
    };
    for (const auto& c : cases) {
        const auto parsed = Parse(StreamRecordBytes(c.records));
        // This has to stop the test on a mismatch, since the loop below uses one index for both
        // lists.
        ASSERT_EQ(parsed.size(), c.records.size()) << c.what;
        for (std::size_t i = 0; i < parsed.size(); ++i) {
            EXPECT_EQ(parsed[i].name, c.records[i].name) << c.what;
            EXPECT_EQ(parsed[i].size, c.records[i].size) << c.what;
        }
    }
}

// The query buffer is larger than the listing, so the chain has to end at its last record. Reading
// on into the zeros would add a record with an empty name.
TEST(StreamRecords, ZeroFilledTailOfTheQueryBufferIsNotARecord) {
    auto bytes = StreamRecordBytes({{L"::$DATA", 3}, {L":s:$DATA", 4}});
    bytes.resize(4096, 0);
    EXPECT_EQ(Names(Parse(bytes)), (std::vector<std::wstring>{L"::$DATA", L":s:$DATA"}));
}

// A record is kept when its own fixed part and name lie inside the buffer, even if its link to the
// next one is bad. A record whose own name or fixed part does not fit is dropped, and the listing
// ends there with what was read before it.
TEST(StreamRecords, BrokenChainsEndTheListingWithoutReadingPastTheBuffer) {
    struct Case {
        const char* what;
        std::vector<RawStreamRecord> records;
        std::size_t cutTo;  // bytes kept of the laid-out buffer; 0 keeps all
        std::vector<std::wstring> expected;
    };
    // The fixed part is 24 bytes. A link of 24 + 8 = 32 lands inside the name ":a:$DATA", which
    // fills bytes 24 to 39. The length 0xFFFFFFF0 added to 24 in 32 bits would wrap to 8 and seem
    // to fit. A name length of 24 needs 48 bytes, one more than the 47 kept. Cutting at 40 + 10
    // leaves ten bytes of the second record's fixed part. An odd length of 3 holds one whole code
    // unit, the colon.
    const std::vector<Case> cases = {
        {"next offset beyond the buffer", {{L"::$DATA", 1, 4096u}, {L":b:$DATA", 2}}, 0, {L"::$DATA"}},
        {"next offset shorter than a record's fixed part", {{L":a:$DATA", 1, 8u}, {L":b:$DATA", 2}}, 0, {L":a:$DATA"}},
        {"next offset just inside the fixed part", {{L":a:$DATA", 1, 23u}, {L":b:$DATA", 2}}, 0, {L":a:$DATA"}},
        {"next record starting inside this one's name", {{L":a:$DATA", 1, 24u + 8u}, {L":b:$DATA", 2}}, 0,
         {L":a:$DATA"}},
        {"name length beyond the buffer", {{L":a:$DATA", 1, std::nullopt, 0xFFFFFFF0u}}, 0, {}},
        {"name length one byte too long", {{L":abc:$DATA", 1, std::nullopt, 24u}}, 47, {}},
        {"second record's name past the end", {{L"::$DATA", 1}, {L":b:$DATA", 2, std::nullopt, 200u}}, 0,
         {L"::$DATA"}},
        {"fixed part cut short", {{L"::$DATA", 1}, {L":b:$DATA", 2}}, 40 + 10, {L"::$DATA"}},
        {"buffer shorter than one fixed part", {{L"::$DATA", 1}}, 23, {}},
        {"an odd name length drops its last byte", {{L":ab:$DATA", 1, std::nullopt, 3u}}, 0, {L":"}},
    };
    for (const auto& c : cases) {
        auto bytes = StreamRecordBytes(c.records);
        if (c.cutTo != 0) bytes.resize(c.cutTo);
        // A buffer of exactly that size on the heap, so the sanitizer sees any read past it.
        const std::vector<unsigned char> exact(bytes.begin(), bytes.end());
        EXPECT_EQ(Names(Parse(exact)), c.expected) << c.what;
    }
    // A null buffer gives an empty listing even when the size passed with it is not zero.
    EXPECT_TRUE(ParseStreamRecords(nullptr, 100).empty());
}

TEST(StreamRecords, ListingGrowsByStepsWhileTheBufferOverflows) {
    // The long name alone takes 10014 bytes, so the listing overflows buffers of 4096 and 8192
    // bytes and fits the third, of 12288.
    const auto listing = StreamRecordBytes({{L"::$DATA", 5}, {L":" + std::wstring(5000, L'z') + L":$DATA", 9}});
    std::vector<std::size_t> sizes;
    auto query = [&](std::vector<unsigned char>& buffer) {
        sizes.push_back(buffer.size());
        for (unsigned char b : buffer) EXPECT_EQ(b, 0) << "every buffer starts zero-filled";
        if (buffer.size() < listing.size()) {
            std::fill(buffer.begin(), buffer.end(), 0xAB);  // a partial write the next buffer must not keep
            return kStatusBufferOverflow;
        }
        // The bytes after the copied listing stay zero, so the record count below also shows that
        // the tail was not read as records.
        std::copy(listing.begin(), listing.end(), buffer.begin());
        return kStatusSuccess;
    };
    const auto records = ReadStreamListing(query);
    ASSERT_TRUE(records.has_value());
    EXPECT_EQ(records->size(), 2u);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{4096, 8192, 12288}));
}

// Only an overflow leads to another query. A different failure status gives no listing after a
// single call, and overflow after overflow gives none once the cap is reached.
TEST(StreamRecords, ListingEndsOnOtherStatusesAndAtTheBufferCap) {
    int calls = 0;
    EXPECT_FALSE(ReadStreamListing([&](std::vector<unsigned char>&) {
                     ++calls;
                     return static_cast<std::int32_t>(0xC0000002u);  // STATUS_NOT_IMPLEMENTED, as Wine answers
                 }).has_value());
    EXPECT_EQ(calls, 1);

    std::size_t largest = 0;
    calls = 0;
    // With a cap of 5 * 4096 the buffers grow from 4096 to 20480 in five queries. A buffer of
    // exactly the cap is still tried, and none is larger.
    EXPECT_FALSE(ReadStreamListing(
                     [&](std::vector<unsigned char>& buffer) {
                         ++calls;
                         largest = std::max(largest, buffer.size());
                         return kStatusBufferOverflow;
                     },
                     5 * 4096)
                     .has_value());
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(largest, 5u * 4096u);
    EXPECT_EQ(kMaxQueryBufferBytes, 64u * 1024u * 1024u);
}

// The main stream has an empty bare name. In ":$DATA" one colon serves as both the leading colon
// and the start of the suffix, and the result is empty too.
TEST(StreamRecords, BareNameDropsTheColonAndTheDataSuffix) {
    const std::vector<std::pair<std::wstring, std::wstring>> table = {
        {L":x.exe:$DATA", L"x.exe"}, {L":a:$DATA", L"a"}, {L"::$DATA", L""}, {L":$DATA", L""}, {L"", L""},
        {L":\u4e2d:$DATA", L"\u4e2d"},
    };
    for (const auto& [listed, bare] : table) EXPECT_EQ(BareStreamName(listed), bare);
}

}  // namespace
}  // namespace kestrine
