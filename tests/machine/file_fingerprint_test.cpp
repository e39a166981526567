// MD5 digests through the prefix's cryptographic provider: known digests of
// data, and files of every length around the hashing chunk against md5sum.
#include "sweep/file_fingerprint.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <string>

#include "platform/hashing.h"
#include "test_support.h"

namespace kestrine {
namespace {

using testing::ScratchFolder;

TEST(HashBytes, GivesKnownDigestsInCapitals) {
    struct Case { std::string data; std::string digest; };
    // The last case spells out its length of 3 because its first byte is zero: built from the
    // literal alone, the string would end there and be empty. Its other two bytes lie above 0x7F,
    // where a plain char may be negative.
    const Case cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"The quick brown fox jumps over the lazy dog", "9E107D9D372BB6826BD81D3542A419D6"},
        {std::string("\x00\xff\x80", 3), "4FD64CB80C3F86E1E9D0F559AF8B370F"},
    };
    for (const auto& c : cases) EXPECT_EQ(HashBytes(c.data), c.digest) << c.data;
}

// Bytes that differ from chunk to chunk, so a chunk fed twice or left out changes the digest.
std::string Pattern(size_t length) {
    std::string bytes(length, '\0');
    // The first term repeats every 256 bytes, so the second adds one for each 2048 bytes passed.
    // Byte 0 is 0, while byte 262144, the first of the second 256 KiB chunk, is 0 + 128 = 128.
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 7 + (i >> 11)) & 0xFF);
    return bytes;
}

TEST(FileMD5, EqualsMd5sumAtChunkEdges) {
    // The case lengths are built from kChunk, so another chunk size would change the files and
    // leave the recorded digests belonging to other data. The build stops here instead.
    static_assert(platform::kHashChunkBytes == 1 << 18, "the digests below were taken at 256 KiB chunk edges");
    constexpr size_t kChunk = platform::kHashChunkBytes;
    struct Case { size_t length; std::string md5sum; };  // printed by md5sum for Pattern(length)
    const Case cases[] = {
        {0, "d41d8cd98f00b204e9800998ecf8427e"},
        {1, "93b885adfe0da089cdf634904fd59f71"},
        {kChunk - 1, "cf385aa24472277e11c8beb282779b3a"},
        {kChunk, "2e8db32513ab3d6f7b8a01200f0a4e65"},
        {kChunk + 1, "437bd19badf1e31135f1cec4d8ecec18"},
        {3 * kChunk + 17, "c765547c9a9872853ff7f71681edc653"},
    };
    ScratchFolder scratch(L"md5");
    FileFingerprinter shared;  // one provider context for every file, as the sweep keeps it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::wstring path = scratch / (L"f" + std::to_wstring(c.length) + L".bin");
        const std::string bytes = Pattern(c.length);
        testing::WriteFileBytes(path, bytes);
        std::string upper = c.md5sum;
        // md5sum prints small letters and the code under test gives capitals. The inner cast
        // matters because toupper is undefined for a negative char.
        for (char& ch : upper) ch = static_cast<char>(::toupper(static_cast<unsigned char>(ch)));
        int chunks = 0;
        EXPECT_EQ(FileMD5(path, [&] { ++chunks; }), upper);
        // The callback runs once for each chunk begun, so the count rounds up: 0 bytes give 0
        // calls, 262144 give 1, 262145 give 2 and the longest case gives 4.
        EXPECT_EQ(chunks, static_cast<int>((c.length + kChunk - 1) / kChunk));
        EXPECT_EQ(HashBytes(bytes), upper);
        // Anything left in the shared object by the file before would show here as a wrong digest.
        EXPECT_EQ(shared.FileMD5(path), upper);
    }
}

TEST(FileMD5, HashesFilesWhateverTheirAttributes) {
    ScratchFolder scratch(L"md5attr");
    const DWORD attributes[] = {FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM,
                                FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM};
    for (const DWORD attribute : attributes) {
        SCOPED_TRACE(attribute);
        const std::wstring path = scratch / (L"a" + std::to_wstring(attribute) + L".dll");
        testing::WriteFileBytes(path, "abc");
        // Set only after the content is written, since a read-only file refuses to be opened for
        // writing. It is cleared again below because Windows does not delete read-only files
        // either.
        ASSERT_TRUE(::SetFileAttributesW(path.c_str(), attribute));
        EXPECT_EQ(FileMD5(path), "900150983CD24FB0D6963F7D28E17F72");
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST(FileMD5, GivesNoDigestWithoutAReadableFile) {
    ScratchFolder scratch(L"md5none");
    ASSERT_TRUE(::CreateDirectoryW((scratch / L"folder.dll").c_str(), nullptr));
    // No digest is an empty string, which differs from the D41D... digest of a file that exists
    // and is empty.
    EXPECT_EQ(FileMD5(scratch / L"missing.dll"), "");
    EXPECT_EQ(FileMD5(scratch / L"folder.dll"), "");
    EXPECT_EQ(FileMD5(scratch / L"no such folder\\x.dll"), "");

    // Held open by someone who shares nothing: it cannot be read.
    const std::wstring locked = scratch / L"locked.dll";
    testing::WriteFileBytes(locked, "abc");
    HANDLE holder = ::CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(FileMD5(locked), "");
    ::CloseHandle(holder);
    // The same file hashes once the handle is closed, so the empty result above came from the lock
    // and not from the content.
    EXPECT_EQ(FileMD5(locked), "900150983CD24FB0D6963F7D28E17F72");
}

}  // namespace
}  // namespace kestrine
