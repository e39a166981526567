#include "shell/log_place.h"

#include <cwctype>

namespace kestrine {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool StartsWithIgnoringCase(const std::wstring& text, const std::wstring& start) {
    if (text.size() < start.size()) return false;
    for (std::size_t i = 0; i < start.size(); ++i)
        if (std::towlower(static_cast<std::wint_t>(text[i])) != std::towlower(static_cast<std::wint_t>(start[i])))
            return false;
    return true;
}

// The end of the next part after at (the position of its separator, or the end).
std::size_t PartEnd(const std::wstring& path, std::size_t at) {
    while (at < path.size() && !IsSeparator(path[at])) ++at;
    return at;
}

// How much of the path is its root, which is never made.
std::size_t RootLength(const std::wstring& path) {
    std::size_t at = 0;
    bool share = false;
    if (StartsWithIgnoringCase(path, L"\\\\?\\UNC\\")) {
        at = 8;
        share = true;
    } else if (StartsWithIgnoringCase(path, L"\\\\?\\") || StartsWithIgnoringCase(path, L"\\\\.\\")) {
        at = 4;
    } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        at = 2;
        share = true;
    }
    if (share) {
        // The server and the share name.
        at = PartEnd(path, at);
        if (at < path.size()) at = PartEnd(path, at + 1);
    } else if (path.size() >= at + 2 && path[at + 1] == L':') {
        at += 2;
    }
    if (at < path.size() && IsSeparator(path[at])) ++at;
    return at;
}

}  // namespace

std::vector<std::wstring> FoldersHoldingFile(const std::wstring& filePath) {
    std::vector<std::wstring> folders;
    const std::size_t root = RootLength(filePath);
    std::size_t at = root;
    for (;;) {
        const std::size_t end = PartEnd(filePath, at);
        if (end >= filePath.size()) break;  // the last part is the file itself
        if (end > at) folders.push_back(filePath.substr(0, end));
        at = end + 1;
    }
    return folders;
}

}  // namespace kestrine
