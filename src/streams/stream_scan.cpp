/*
 * Walks the files of one folder, lists each file's named streams and records those whose size the
 * size list makes suspect. The list's text entries are turned into sorted numbers once, so that
 * testing a stream costs one binary search. For a file, the listing comes first, then the system's
 * own streams are dropped, and the rest are tested by size and by bare name. Findings are appended
 * as text to the shared ScanState, while the window shows the progress and gets its events between
 * the steps.
 */
#include "streams/stream_scan.h"

#include <algorithm>
#include <limits>

namespace kestrine {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Folds A to Z only, whatever the locale; letters outside ASCII stay as they are.
wchar_t AsciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

std::wstring Lowered(std::wstring text) {
    for (wchar_t& c : text) c = AsciiLower(c);
    return text;
}

// Names of the streams in which the system keeps file properties.
constexpr const wchar_t* kPropertyStreamTexts[] = {L"Q30lsldxJoudresxAaaqpcawXc",
                                                   L"4c8cc155-6c1e-11d1-8e41-00c04fb9386d"};

// Both sides are lowered, so case does not matter, and a text found anywhere in the name is
// enough: braces or a prefix around it do not prevent the match.
bool IsPropertyStream(const std::wstring& bareName) {
    const std::wstring lowered = Lowered(bareName);
    for (const wchar_t* text : kPropertyStreamTexts)
        if (lowered.find(Lowered(text)) != std::wstring::npos) return true;
    return false;
}

// Compares the whole listed name, type suffix included and case significant, so it has to see the
// name before BareStreamName is applied. ::$DATA is the file's unnamed main content.
bool IsSystemStream(const std::wstring& listedName) {
    return listedName == L"::$DATA" || listedName == L":encryptable:$DATA";
}

}  // namespace

// Examples: "1 024" gives 1024, "12abc" and "12.0" give 12, and "12.5" gives nothing.
std::optional<std::uint64_t> SizeEntryNumber(std::string_view text) {
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && IsBlank(text[i])) ++i;
    };
    skipBlanks();
    if (i < text.size() && text[i] == '+') {
        ++i;
    } else if (i < text.size() && text[i] == '-') {
        ++i;
        skipBlanks();
        // "-0" is still nought bytes; any other negative number is no size.
        bool nonZero = false;
        while (i < text.size() && (IsDigit(text[i]) || IsBlank(text[i]))) {
            if (text[i] > '0') nonZero = true;
            ++i;
        }
        if (nonZero) return std::nullopt;
        return 0;
    }
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsBlank(c)) continue;
        if (!IsDigit(c)) break;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, since unsigned arithmetic would wrap silently. With value
        // 1844674407370955161 the digit 5 still fits, as the result is exactly the 64-bit maximum,
        // but the digit 6 is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    // A fraction with any digit but 0 is no whole number of bytes.
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size(); ++i) {
            if (IsBlank(text[i]) || text[i] == '0') continue;
            if (IsDigit(text[i])) return std::nullopt;
            break;
        }
    }
    return value;
}

StreamSizeList::StreamSizeList(const std::vector<std::string>& entries) : entryCount_(entries.size()) {
    numbers_.reserve(entries.size());
    // An entry that gives no number is left out of numbers_ but still counts in entryCount_.
    for (const std::string& entry : entries)
        if (const auto number = SizeEntryNumber(entry)) numbers_.push_back(*number);
    // IsCandidateSize searches by halves, which needs this order; duplicates do no harm.
    std::sort(numbers_.begin(), numbers_.end());
}

bool StreamSizeList::IsCandidateSize(std::uint64_t size) const {
    if (entryCount_ == 0) return false;
    // This holds even when no entry reads as 0: with "12.5" as the only entry numbers_ is empty,
    // yet an empty stream is a candidate.
    if (size == 0) return true;
    return std::binary_search(numbers_.begin(), numbers_.end(), size);
}

void AddStreamFinding(ScanState& state, const std::wstring& entry) { state.StreamFindings.push_back(entry); }

void ScanFileStreams(const std::wstring& path, StreamScanParts& parts) {
    const std::optional<std::vector<StreamRecord>> listing = parts.streams.ListStreams(path);
    if (!listing) return;  // a file that does not open leaves no trace
    parts.window.ShowScanning(path);
    struct ListedStream {
        std::wstring bareName;
        std::uint64_t size;
    };
    std::vector<ListedStream> streams;
    for (const StreamRecord& record : *listing) {
        if (IsSystemStream(record.name)) continue;
        streams.push_back(ListedStream{BareStreamName(record.name), record.size});
    }
    parts.window.Pause(kStreamScanPauseMs);
    // One step for each file that could be listed, however many streams it has; a file that did
    // not open takes no step.
    parts.window.StepProgress();
    for (const ListedStream& stream : streams) {
        const bool candidate = parts.sizes.IsCandidateSize(stream.size);
        parts.window.LetEventsRun();
        // An empty bare name would turn into the file's own name, and its
        // removal into the removal of the whole file.
        if (candidate && !stream.bareName.empty() && !IsPropertyStream(stream.bareName)) {
            // The "()" parts path from stream name, as in C:\WINDOWS\a.txt()extra.
            AddStreamFinding(parts.state, path + L"()" + stream.bareName);
            parts.window.ShowLastFound(stream.bareName);
        }
        parts.window.LetEventsRun();
    }
}

bool IsScannedEntry(const FolderEntry& entry) {
    return !entry.name.empty() && entry.name[0] != L'.' && !entry.directory;
}

bool ScanFolderStreams(const std::wstring& folder, StreamScanParts& parts) {
    // The pattern is joined without a separator, so a folder lacking its final backslash would
    // list the wrong place.
    return parts.folders.ForEachEntry(folder + L"*.*", [&](const FolderEntry& entry) {
        if (IsScannedEntry(entry)) ScanFileStreams(folder + entry.name, parts);
        parts.window.LetEventsRun();
    });
}

int CountScannedEntries(const std::wstring& folder, FolderLister& folders) {
    // Stays 0 when the listing cannot start, and stops at the largest int instead of overflowing.
    int count = 0;
    folders.ForEachEntry(folder + L"*.*", [&](const FolderEntry& entry) {
        if (IsScannedEntry(entry) && count < std::numeric_limits<int>::max()) ++count;
    });
    return count;
}

}  // namespace kestrine
