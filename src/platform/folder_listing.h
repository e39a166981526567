#pragma once
// Listing the entries of one folder (FindFirstFile / FindNextFile), one entry
// at a time, so the caller can stop or let events run between entries.
#include <cstdint>
#include <string>

#include "platform/errors.h"
#include "platform/handles.h"

namespace kestrine::platform {

class FolderListing {
public:
    // Starts the listing of a pattern such as "C:\windows\*.*". When it fails,
    // result() tells why and there is no entry.
    explicit FolderListing(const std::wstring& pattern);

    bool HasEntry() const { return hasEntry_; }
    // The current entry's name, cut at its first NUL.
    const std::wstring& Name() const { return name_; }
    bool IsFolder() const { return folder_; }
    // Moves to the next entry; false at the end of the listing or on an error,
    // which result() then holds (ERROR_NO_MORE_FILES at the end).
    bool Next();
    const Win32Result& result() const { return result_; }
    // True when the last step failed for another reason than the end of the listing.
    bool Interrupted() const { return !result_.ok && result_.error != kNoMoreEntries; }
    static constexpr std::uint32_t kNoMoreEntries = 18;  // ERROR_NO_MORE_FILES

private:
    void Take(const void* findData);
    FindHandle find_;
    bool hasEntry_ = false;
    std::wstring name_;
    bool folder_ = false;
    Win32Result result_;
};

}  // namespace kestrine::platform
