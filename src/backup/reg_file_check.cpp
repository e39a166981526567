#include "backup/reg_file_check.h"

#include <cwctype>
#include <optional>
#include <vector>

namespace kestrine {
namespace {

constexpr const wchar_t* kFormatLine = L"Windows Registry Editor Version 5.00";

// CR LF, a lone CR and a lone LF each end a line: the importer takes a lone
// CR as a line break too.
std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' || text[i] == L'\n') {
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

// The importer skips leading blanks, so a header may start after them.
std::wstring Trimmed(const std::wstring& line) {
    const std::size_t first = line.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return std::wstring();
    const std::size_t last = line.find_last_not_of(L" \t");
    return line.substr(first, last - first + 1);
}

bool SameText(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towupper(a[i]) != std::towupper(b[i])) return false;
    return true;
}

bool AtOrUnder(const std::wstring& key, const std::wstring& place) {
    if (key.size() < place.size() || !SameText(key.substr(0, place.size()), place)) return false;
    return key.size() == place.size() || key[place.size()] == L'\\';
}

// A value line's name: "@" for the default value, else the quoted name with
// its escapes undone; nothing when the line is no value line.
std::optional<std::wstring> ValueName(const std::wstring& line) {
    if (line.size() >= 2 && line[0] == L'@' && line[1] == L'=') return std::wstring();
    if (line.empty() || line[0] != L'"') return std::nullopt;
    std::wstring name;
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == L'\\' && i + 1 < line.size()) {
            name += line[++i];
        } else if (line[i] == L'"') {
            if (i + 1 < line.size() && line[i + 1] == L'=') return name;
            return std::nullopt;
        } else {
            name += line[i];
        }
    }
    return std::nullopt;
}

}  // namespace

std::wstring FirstSection(const std::wstring& text) {
    for (const std::wstring& raw : Lines(text)) {
        const std::wstring line = Trimmed(raw);
        const std::size_t close = line.rfind(L']');
        if (!line.empty() && line[0] == L'[' && close != std::wstring::npos) return line.substr(1, close - 1);
    }
    return std::wstring();
}

bool RegFileStaysInPlace(const std::wstring& text, BackupKind kind, const std::wstring& place) {
    const std::vector<std::wstring> lines = Lines(text);
    if (lines.empty() || lines[0] != kFormatLine) return false;
    std::vector<std::wstring> sections;
    std::vector<std::wstring> valueNames;
    bool continued = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::wstring line = Trimmed(lines[i]);
        const bool wasContinued = continued;
        continued = !line.empty() && line.back() == L'\\';
        if (line.empty()) continue;
        // A header counts wherever it stands, also where a value line seems
        // to go on: a byte list never starts with "[".
        if (line[0] == L'[') {
            // Whatever follows the last "]" the importer ignores.
            const std::size_t close = line.rfind(L']');
            if (close == std::wstring::npos) return false;
            sections.push_back(line.substr(1, close - 1));
            continue;
        }
        if (wasContinued || line[0] == L';') continue;
        // Values before any section would go nowhere; anything else is not
        // what a backup holds.
        const auto name = ValueName(line);
        if (!name || sections.empty()) return false;
        valueNames.push_back(*name);
    }
    if (kind == BackupKind::Key) {
        if (sections.empty()) return false;
        for (const std::wstring& section : sections)
            if (!AtOrUnder(section, place)) return false;
        return true;
    }
    return sections.size() == 1 && valueNames.size() == 1 && SameText(sections[0], place.substr(0, sections[0].size())) &&
           place.size() == sections[0].size() + 1 + valueNames[0].size() && place[sections[0].size()] == L'\\' &&
           place.compare(sections[0].size() + 1, std::wstring::npos, valueNames[0]) == 0;
}

}  // namespace kestrine
