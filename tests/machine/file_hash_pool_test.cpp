// Files hashed on the pool give the digests one file after another gives,
// in the order they were added, and a stop cuts a long file short.
#include "platform/file_hash_pool.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/hashing.h"
#include "reflist/digest_text.h"
#include "sweep/file_fingerprint.h"
#include "test_support.h"

namespace kestrine {
namespace {

using testing::ScratchFolder;

// Waits, however many rounds it takes, for the oldest result. A missing digest becomes an empty
// string, the same answer FileMD5 gives for an unreadable file, so both can be compared directly.
// Use it only where the result must not be a stopped one.
std::string Taken(platform::FileHashPool& pool) {
    std::optional<platform::PooledDigest> taken;
    while (!taken) taken = pool.TakeNext(1000);
    EXPECT_FALSE(taken->stopped);
    return taken->digest ? DigestText(*taken->digest) : std::string();
}

std::string Bytes(std::size_t count) {
    std::string bytes(count, '\0');
    // The i / 7 term keeps the bytes from repeating every 256: byte 0 is 0, but byte 256 is 0 + 36
    // = 36.
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
    return bytes;
}

TEST(FileHashPool, GivesTheSerialDigestsInTheOrderTheFilesWereAdded) {
    ScratchFolder scratch(L"hash-pool");
    constexpr std::size_t chunk = platform::kHashChunkBytes;
    // What happens to a file between its writing and its hashing. The last two leave a path that
    // yields no digest.
    enum class Then { Stays, HeldUnshared, Deleted };
    struct Case { const wchar_t* name; std::size_t length; Then then; };
    const Case cases[] = {
        {L"empty.dll", 0, Then::Stays},
        {L"one-byte.dll", 1, Then::Stays},
        {L"one-chunk.dll", chunk, Then::Stays},
        {L"one-chunk-and-one.dll", chunk + 1, Then::Stays},
        {L"three-chunks.dll", 3 * chunk, Then::Stays},
        {L"unreadable.dll", 100, Then::HeldUnshared},
        {L"deleted.dll", 100, Then::Deleted},
    };
    std::vector<std::wstring> paths;
    std::vector<std::string> serial;
    // Keeps the unshared handle open until the test ends, so the file is as unreadable to the pool
    // later as it is to FileMD5 in this loop.
    std::vector<platform::KernelHandle> held;
    for (const Case& c : cases) {
        const std::wstring path = scratch / c.name;
        testing::WriteFileBytes(path, Bytes(c.length));
        if (c.then == Then::HeldUnshared) {
            held.emplace_back(::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(held.back().valid());
        }
        if (c.then == Then::Deleted) {
            ASSERT_TRUE(::DeleteFileW(path.c_str()));
        }
        paths.push_back(path);
        serial.push_back(FileMD5(path));
    }
    // These three checks pin the serial side to known answers, since two equally wrong sides would
    // otherwise agree. The indexes follow the order of the cases above, so a case inserted among
    // them moves them.
    EXPECT_EQ(serial[0], "D41D8CD98F00B204E9800998ECF8427E");  // RFC 1321's empty input
    EXPECT_EQ(serial[5], "");
    EXPECT_EQ(serial[6], "");

    // More files than workers, each twice, the large ones first and last:
    // results must not come in the order the workers finish.
    for (const std::size_t workers : {std::size_t{1}, std::size_t{3}, std::size_t{8}}) {
        SCOPED_TRACE(workers);
        platform::FileHashPool pool(workers);
        EXPECT_EQ(pool.Workers(), workers);
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < paths.size(); ++i) order.push_back(i);
        // Seven files forward and then backward make 14 entries, 0 to 6 and 6 to 0. The index is
        // compared before it is lowered, so the unsigned value ends the loop after 0 has been
        // used.
        for (std::size_t i = paths.size(); i-- > 0;) order.push_back(i);
        for (const std::size_t i : order) pool.Add(paths[i]);
        // Waiting counts results not yet taken, not files not yet hashed: it must be 14 here even
        // if workers have already finished some.
        EXPECT_EQ(pool.Waiting(), order.size());
        for (const std::size_t i : order) EXPECT_EQ(Taken(pool), serial[i]) << i;
        EXPECT_EQ(pool.Waiting(), 0u);
        EXPECT_FALSE(pool.TakeNext(0).has_value());
    }
}

// A file added with a length test is looked at by the worker first and
// hashed only at a wanted length; the result tells the length it read.
TEST(FileHashPool, HashesAFileAddedWithALengthTestOnlyAtAWantedLength) {
    ScratchFolder scratch(L"hash-pool-length");
    const std::wstring wantedFile = scratch / L"wanted.dll", otherFile = scratch / L"other.dll";
    const std::wstring folder = scratch / L"folder.dll", missing = scratch / L"missing.dll";
    testing::WriteFileBytes(wantedFile, "MZ wanted");
    testing::WriteFileBytes(otherFile, "MZ other length");
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    // "MZ wanted" is 9 bytes long and passes, while "MZ other length" is 15 and does not.
    const platform::WantedLength wanted = [](std::uint64_t length) { return length == 9; };
    for (const std::size_t workers : {std::size_t{1}, std::size_t{3}}) {
        SCOPED_TRACE(workers);
        platform::FileHashPool pool(workers);
        for (const std::wstring& path : {wantedFile, otherFile, folder, missing}) pool.AddIfLength(path, wanted);
        // Returns the complete result rather than the digest text, because the checks below also
        // need the length and whether it was wanted. They rely on results coming in the order the
        // paths were added.
        const auto next = [&] {
            std::optional<platform::PooledDigest> taken;
            while (!taken) taken = pool.TakeNext(1000);
            EXPECT_FALSE(taken->stopped);
            return *taken;
        };
        const platform::PooledDigest hashed = next();
        EXPECT_TRUE(hashed.lengthWanted);
        EXPECT_EQ(hashed.length, std::optional<std::uint64_t>(9));
        ASSERT_TRUE(hashed.digest.has_value());
        EXPECT_EQ(DigestText(*hashed.digest), FileMD5(wantedFile));
        const platform::PooledDigest other = next();
        EXPECT_FALSE(other.lengthWanted);
        // The length is reported even though the file was not hashed, so a caller can tell an
        // unwanted length from a file that has none.
        EXPECT_EQ(other.length, std::optional<std::uint64_t>(15));
        EXPECT_FALSE(other.digest.has_value());
        // A folder and a missing file have no length to test, so all three fields stay empty or
        // false.
        for (const char* none : {"folder", "missing"}) {
            const platform::PooledDigest looked = next();
            EXPECT_FALSE(looked.length.has_value()) << none;
            EXPECT_FALSE(looked.lengthWanted) << none;
            EXPECT_FALSE(looked.digest.has_value()) << none;
        }
    }
}

TEST(FileHashPool, AStopCutsALongFileShortAndStillHashesAShortOne) {
    ScratchFolder scratch(L"hash-pool-stop");
    const std::wstring large = scratch / L"large.dat";
    const std::wstring small = scratch / L"small.dll";
    // 64 chunks of 256 KiB make 16 MiB, so there are many chunk boundaries at which the hash can
    // be stopped.
    testing::WriteFileBytes(large, Bytes(64 * platform::kHashChunkBytes));
    testing::WriteFileBytes(small, "MZ small");
    // With a single worker the small file has to wait behind the large one, so the stop also
    // reaches a file not yet finished.
    platform::FileHashPool pool(1);
    pool.Add(large);
    pool.Add(small);
    pool.Stop();

    std::optional<platform::PooledDigest> first;
    while (!first) first = pool.TakeNext(1000);
    EXPECT_TRUE(first->stopped);
    // A hash cut short gives no digest at all, so a partial one cannot be taken for the file's.
    EXPECT_FALSE(first->digest.has_value());
    // A file shorter than a chunk is hashed whole, even after the stop.
    EXPECT_EQ(Taken(pool), FileMD5(small));
}

// A stop that finishes only the oldest files leaves those behind unopened:
// their results say they stopped, however short they are.
TEST(FileHashPool, AStopThatFinishesTheOldestLeavesTheRestUnopened) {
    ScratchFolder scratch(L"hash-pool-stop-some");
    const std::wstring large = scratch / L"large.dat";
    testing::WriteFileBytes(large, Bytes(64 * platform::kHashChunkBytes));
    std::vector<std::wstring> small;
    for (int i = 0; i < 3; ++i) {
        small.push_back(scratch / (L"small" + std::to_wstring(i) + L".dll"));
        testing::WriteFileBytes(small.back(), "MZ small " + std::to_string(i));
    }
    platform::FileHashPool pool(1);
    pool.Add(large);
    for (const std::wstring& path : small) pool.Add(path);
    // The count covers the oldest files, here the large one and small0. The large one may be
    // opened but is still cut short, while small0 fits in one chunk and is hashed to its end. If
    // the later call could raise the count to 4, small1 and small2 would come back with digests
    // and fail the loop below.
    pool.Stop(2);
    pool.Stop(4);  // a later stop lets no more be opened

    std::optional<platform::PooledDigest> first;
    while (!first) first = pool.TakeNext(1000);
    EXPECT_TRUE(first->stopped);
    EXPECT_EQ(Taken(pool), FileMD5(small[0]));
    // Files left unopened still give one result each, in their turn, so a caller can take as many
    // results as it added files.
    for (int i = 1; i < 3; ++i) {
        std::optional<platform::PooledDigest> left;
        while (!left) left = pool.TakeNext(1000);
        EXPECT_TRUE(left->stopped) << i;
        EXPECT_FALSE(left->digest.has_value()) << i;
    }
    // All four results have been taken, so a call that does not wait finds nothing.
    EXPECT_FALSE(pool.TakeNext(0).has_value());
}

}  // namespace
}  // namespace kestrine
