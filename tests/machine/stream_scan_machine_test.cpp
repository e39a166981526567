// The stream scan's real file-system side under Wine: the folder walk over a
// real folder, and what the stream listing and the fresh check do on a file
// system without named streams.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../unit/stream_scan_fakes.h"
#include "platform/named_streams.h"
#include "streams/stream_scan.h"
#include "streams/system_folder_lister.h"
#include "streams/system_named_streams.h"
#include "test_support.h"

namespace kestrine {
namespace {

TEST(StreamWalk, ExaminesEveryFileDirectlyInTheFolderWhateverItsAttributes) {
    testing::ScratchFolder folder{L"streamwalk"};
    const std::vector<std::pair<std::wstring, DWORD>> files = {
        {L"plain.dll", FILE_ATTRIBUTE_NORMAL},
        {L"hidden.exe", FILE_ATTRIBUTE_HIDDEN},
        {L"system.sys", FILE_ATTRIBUTE_SYSTEM},
        {L"readonly.ini", FILE_ATTRIBUTE_READONLY},
        {L"\u0142\u4e2d.dll", FILE_ATTRIBUTE_NORMAL},  // outside every 8-bit code page
        {L".dotted.dll", FILE_ATTRIBUTE_NORMAL},
    };
    for (const auto& [name, attributes] : files) {
        testing::WriteFileBytes(folder / name, "x");
        ASSERT_TRUE(::SetFileAttributesW((folder / name).c_str(), attributes));
    }
    ASSERT_TRUE(::CreateDirectoryW((folder / L"sub").c_str(), nullptr));
    testing::WriteFileBytes(folder / L"sub\\inner.dll", "x");

    ScanState state;
    testing::FakeNamedStreams streams;
    testing::FakeScanWindow window;
    SystemFolderLister lister;
    const StreamSizeList sizes({"1"});
    StreamScanParts parts{state, sizes, streams, lister, window};
    ASSERT_TRUE(ScanFolderStreams(folder.path() + L"\\", parts));

    std::vector<std::wstring> expected;
    for (const auto* name : {L"plain.dll", L"hidden.exe", L"system.sys", L"readonly.ini", L"\u0142\u4e2d.dll"})
        expected.push_back(folder / name);
    std::vector<std::wstring> examined = streams.listed;
    std::sort(examined.begin(), examined.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(examined, expected);
    EXPECT_EQ(CountScannedEntries(folder.path() + L"\\", lister), 5);
    for (const auto& [name, attributes] : files) ::SetFileAttributesW((folder / name).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(StreamWalk, FolderThatCannotBeListedExaminesNothing) {
    ScanState state;
    testing::FakeNamedStreams streams;
    testing::FakeScanWindow window;
    SystemFolderLister lister;
    const StreamSizeList sizes({"1"});
    StreamScanParts parts{state, sizes, streams, lister, window};
    EXPECT_FALSE(ScanFolderStreams(L"C:\\no-such-folder-" + testing::UniqueName(L"x") + L"\\", parts));
    EXPECT_TRUE(streams.listed.empty());
}

TEST(SystemNamedStreams, WineOpensFilesButHasNoStreamListing) {
    testing::ScratchFolder folder{L"streamlist"};
    const std::wstring file = folder / L"a.dll";
    testing::WriteFileBytes(file, "data");
    SystemNamedStreams streams;

    // The query itself: Wine 8 does not implement FileStreamInformation.
    platform::KernelHandle handle = platform::OpenForStreamListing(file, platform::StreamOpen::Exclusive);
    ASSERT_TRUE(handle);
    std::vector<unsigned char> buffer(4096, 0);
    EXPECT_EQ(static_cast<std::uint32_t>(platform::QueryStreamInformation(handle, buffer)), 0xC0000002u);
    handle.reset();

    // An open that asks for no access meets no sharing check: a file another
    // program holds with no sharing still opens for the scan.
    HANDLE held = ::CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(streams.ListStreams(file).has_value());
    ::CloseHandle(held);

    // Opened, with a failed query: an empty listing, so the file yields no streams.
    const auto listing = streams.ListStreams(file);
    ASSERT_TRUE(listing.has_value());
    EXPECT_TRUE(listing->empty());
    EXPECT_FALSE(streams.ListStreams(folder / L"missing.dll").has_value());
    // With no listing to look at, nothing is ever shown gone.
    EXPECT_FALSE(streams.StreamIsGone(file, L"x.exe"));
    EXPECT_FALSE(streams.StreamIsGone(folder / L"missing.dll", L"x.exe"));
}

}  // namespace
}  // namespace kestrine
