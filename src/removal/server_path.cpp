#include "removal/server_path.h"

namespace kestrine {

std::vector<std::wstring> ServerTextPaths(const std::wstring& expandedText) {
    const std::size_t start = expandedText.find_first_not_of(L" \t");
    if (start == std::wstring::npos) return {};
    const std::size_t end = expandedText.find_last_not_of(L" \t");
    const std::wstring text = expandedText.substr(start, end - start + 1);
    if (text[0] == L'"') {
        const std::size_t close = text.find(L'"', 1);
        const std::wstring inside = text.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
        if (inside.empty()) return {};
        return {inside};
    }
    std::vector<std::wstring> paths;
    for (std::size_t blank = text.find(L' '); blank != std::wstring::npos; blank = text.find(L' ', blank + 1))
        if (text[blank - 1] != L' ') paths.push_back(text.substr(0, blank));
    paths.push_back(text);
    return paths;
}

}  // namespace kestrine
