/*
 * Turns a class server's text into paths that can be compared, by string work alone.
 * ServerTextPaths gives the candidates as written, FileSystemSpelling brings one into a uniform
 * spelling, and IsSearchedPath tells whether it still needs a folder search. That last test knows
 * only backslashes, so it belongs after FileSystemSpelling.
 */
#include "removal/server_path.h"

namespace kestrine {

std::vector<std::wstring> ServerTextPaths(const std::wstring& expandedText) {
    const std::size_t start = expandedText.find_first_not_of(L" \t");
    if (start == std::wstring::npos) return {};
    const std::size_t end = expandedText.find_last_not_of(L" \t");
    const std::wstring text = expandedText.substr(start, end - start + 1);
    if (text[0] == L'"') {
        const std::size_t close = text.find(L'"', 1);
        // What follows the closing quote is dropped as arguments. Without a closing quote the rest
        // of the text is taken.
        const std::wstring inside = text.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
        if (inside.empty()) return {};
        return {inside};
    }
    std::vector<std::wstring> paths;
    // "C:\a b.exe /s" gives "C:\a", "C:\a b.exe" and then the whole text. A run of blanks gives
    // one path, and the trimming above keeps blank - 1 in range.
    for (std::size_t blank = text.find(L' '); blank != std::wstring::npos; blank = text.find(L' ', blank + 1))
        if (text[blank - 1] != L' ') paths.push_back(text.substr(0, blank));
    paths.push_back(text);
    return paths;
}

namespace {

bool StartsWith(const std::wstring& text, const wchar_t* start) { return text.rfind(start, 0) == 0; }

// A name of dots alone is "." or ".." (or what the system makes of more):
// its dots are not trailing ones.
std::wstring WithoutTrailingDotsAndBlanks(const std::wstring& name) {
    if (name.find_first_not_of(L'.') == std::wstring::npos) return name;
    const std::size_t last = name.find_last_not_of(L". ");
    return last == std::wstring::npos ? std::wstring() : name.substr(0, last + 1);
}

}  // namespace

std::wstring FileSystemSpelling(const std::wstring& path) {
    std::wstring text = path;
    for (wchar_t& c : text)
        if (c == L'/') c = L'\\';
    // The longer prefix is tested first: the shorter one matches it too and would leave
    // "UNC\server\share".
    if (StartsWith(text, L"\\\\?\\UNC\\") || StartsWith(text, L"\\??\\UNC\\")) {
        text = L"\\\\" + text.substr(8);
    } else if (StartsWith(text, L"\\\\?\\") || StartsWith(text, L"\\??\\")) {
        text = text.substr(4);
    }
    // A network path keeps the two separators it starts with.
    const bool network = StartsWith(text, L"\\\\");
    std::wstring out = network ? L"\\\\" : L"";
    std::wstring name;
    const auto endName = [&] {
        out += WithoutTrailingDotsAndBlanks(name);
        name.clear();
    };
    for (std::size_t i = network ? 2 : 0; i < text.size(); ++i) {
        if (text[i] != L'\\') {
            name += text[i];
            continue;
        }
        endName();
        // An empty name adds nothing, so its separator is folded: "C:\\a.\b." becomes "C:\a\b".
        if (out.empty() || out.back() != L'\\') out += L'\\';
    }
    // The last name has no separator after it to end it.
    endName();
    return out;
}

bool IsSearchedPath(const std::wstring& path) {
    if (path.empty()) return false;
    if (path[0] == L'\\') return false;
    // A drive without a root, as in "C:x.dll", is not searched for either.
    return !(path.size() >= 2 && path[1] == L':');
}

bool IsClassId(const std::wstring& name) {
    if (name.size() != 38 || name.front() != L'{' || name.back() != L'}') return false;
    for (std::size_t i = 1; i < 37; ++i) {
        // Eight digits after the brace put the first dash at 9; the last twelve digits fill 25 to
        // 36.
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        const wchar_t c = name[i];
        const bool hex = (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
        if (dash ? c != L'-' : !hex) return false;
    }
    return true;
}

}  // namespace kestrine
