#pragma once
// The real folder listing of the stream scan's walk.
#include "streams/stream_scan.h"

namespace kestrine {

class SystemFolderLister final : public FolderLister {
public:
    bool ForEachEntry(const std::wstring& pattern, const std::function<void(const FolderEntry&)>& each) override;
};

}  // namespace kestrine
