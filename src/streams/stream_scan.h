#pragma once
// The stream scan: ScanFileStreams examines the named streams of one file
// and records the foreign ones in StreamFindings; ScanFolderStreams runs it
// over the files that lie directly in a folder. Nothing is deleted here: the
// cleaning pass removes what was recorded. Pure: the file system, the window
// and the pace come through the interfaces below.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/scan_state.h"
#include "streams/named_streams.h"

namespace kestrine {

// The number a size entry stands for: its leading decimal digits, blanks and
// tabs skipped wherever they stand, read in full 64 bits; a text that does
// not begin with a digit reads as 0. Nothing when the number is no byte count
// (a minus sign, a fraction, more than 64 bits), so it matches no stream.
std::optional<std::uint64_t> SizeEntryNumber(std::string_view text);

// The size list's numbers, read once for a scan.
class StreamSizeList {
public:
    explicit StreamSizeList(const std::vector<std::string>& entries);
    bool Empty() const { return entryCount_ == 0; }
    // A stream is a candidate when the list has any entry and its size is 0 or one of the numbers.
    bool IsCandidateSize(std::uint64_t size) const;

private:
    std::size_t entryCount_ = 0;
    std::vector<std::uint64_t> numbers_;  // sorted
};

// The stream scan window's elements and the scan's pace.
class StreamScanWindow {
public:
    virtual ~StreamScanWindow() = default;
    virtual void ShowScanning(const std::wstring& path) = 0;         // picScanning, cleared first
    virtual void ShowLastFound(const std::wstring& bareName) = 0;    // Label3, in red
    virtual void StepProgress() = 0;                                 // ProgressBar1, one up
    virtual void LetEventsRun() = 0;
    virtual void Pause(std::uint32_t milliseconds) = 0;
};

struct FolderEntry {
    std::wstring name;
    bool directory = false;
};

class FolderLister {
public:
    virtual ~FolderLister() = default;
    // Calls each for every entry that the pattern ("C:\WINDOWS\*.*") lists, in
    // listing order; false when the listing cannot start.
    virtual bool ForEachEntry(const std::wstring& pattern, const std::function<void(const FolderEntry&)>& each) = 0;
};

inline constexpr std::uint32_t kStreamScanPauseMs = 55;

struct StreamScanParts {
    ScanState& state;
    const StreamSizeList& sizes;
    NamedStreamSystem& streams;
    FolderLister& folders;
    StreamScanWindow& window;
};

// Appends one entry after the current last one.
void AddStreamFinding(ScanState& state, const std::wstring& entry);

// Examines the streams of the file at path (a full path, UTF-16).
void ScanFileStreams(const std::wstring& path, StreamScanParts& parts);

// True when the walk examines an entry of that name: not empty, not
// beginning with ".", not a directory.
bool IsScannedEntry(const FolderEntry& entry);

// Runs ScanFileStreams on every file directly in the folder (ending in "\").
// False when the folder's listing could not start, so nothing was examined.
bool ScanFolderStreams(const std::wstring& folder, StreamScanParts& parts);

// How many entries of the folder the walk would examine (for the bar's scale).
int CountScannedEntries(const std::wstring& folder, FolderLister& folders);

}  // namespace kestrine
