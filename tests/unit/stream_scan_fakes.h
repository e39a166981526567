#pragma once
// Stand-ins for the stream scan's file system and window: listings by path,
// a folder's entries, and a log of what the window was told.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "streams/stream_scan_load.h"

namespace kestrine::testing {

class FakeNamedStreams final : public NamedStreamSystem {
public:
    std::uint32_t flags = kFileNamedStreams;
    std::map<std::wstring, std::vector<StreamRecord>> files;  // a file missing here does not open
    std::vector<std::wstring> listed;                         // the paths asked for, in order
    std::uint32_t FileSystemFlags(const std::wstring&) override { return flags; }
    std::optional<std::vector<StreamRecord>> ListStreams(const std::wstring& path) override {
        listed.push_back(path);
        const auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
    bool StreamIsGone(const std::wstring& path, const std::wstring& bareName) override {
        const auto it = files.find(path);
        return it != files.end() && !ListingHoldsStream(it->second, bareName);
    }
};

class FakeFolder final : public FolderLister {
public:
    bool starts = true;
    std::vector<FolderEntry> entries;
    std::vector<std::wstring> patterns;
    bool ForEachEntry(const std::wstring& pattern, const std::function<void(const FolderEntry&)>& each) override {
        patterns.push_back(pattern);
        if (!starts) return false;
        for (const auto& e : entries) each(e);
        return true;
    }
};

// Every call in one log, so tests can check the order of what the window shows.
class FakeScanWindow final : public StreamScanFormView {
public:
    std::vector<std::wstring> log;
    int progress = 0;
    int events = 0;
    std::wstring scanning;
    std::wstring lastFound = L"None";
    bool red = false;
    std::function<void()> onEvents;  // what the user does while events run
    void ShowScanning(const std::wstring& path) override {
        scanning = path;
        log.push_back(L"scanning " + path);
    }
    void ShowLastFound(const std::wstring& name) override {
        lastFound = name;
        red = true;
        log.push_back(L"found " + name);
    }
    void StepProgress() override {
        ++progress;
        log.push_back(L"step");
    }
    void LetEventsRun() override {
        ++events;
        if (onEvents) onEvents();
    }
    void Pause(std::uint32_t ms) override { log.push_back(L"pause " + std::to_wstring(ms)); }
    void SetLastFoundBlack() override {
        red = false;
        log.push_back(L"black");
    }
    void ShowModeless() override { log.push_back(L"show"); }
    void SetProgressMaximum(int maximum) override { log.push_back(L"maximum " + std::to_wstring(maximum)); }
};

}  // namespace kestrine::testing
