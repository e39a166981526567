#include "backup/journal_text.h"

#include <iterator>
#include <optional>

namespace kestrine {
namespace {

constexpr const wchar_t* kAccess = L"Access";
constexpr const wchar_t* kDone = L"Done";

std::wstring Escaped(const std::wstring& name) {
    std::wstring out;
    for (const wchar_t c : name) {
        switch (c) {
            case L'%': out += L"%25"; break;
            case L'\t': out += L"%09"; break;
            case L'\r': out += L"%0D"; break;
            case L'\n': out += L"%0A"; break;
            case L'\0': out += L"%00"; break;
            default: out += c;
        }
    }
    return out;
}

// Nothing when an escape is not one the writer makes.
std::optional<std::wstring> Unescaped(const std::wstring& field) {
    std::wstring out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != L'%') {
            out += field[i];
            continue;
        }
        const std::wstring code = field.substr(i + 1, 2);
        if (code == L"25") out += L'%';
        else if (code == L"09") out += L'\t';
        else if (code == L"0D") out += L'\r';
        else if (code == L"0A") out += L'\n';
        else if (code == L"00") out += L'\0';
        else return std::nullopt;
        i += 2;
    }
    return out;
}

std::vector<std::wstring> SplitAt(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::wstring::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace

std::wstring JournalAccessLine(const std::wstring& keyPlace, const std::wstring& accessListBefore) {
    return std::wstring(kAccess) + L"\t" + Escaped(keyPlace) + L"\t" + Escaped(accessListBefore) + L"\r\n";
}

std::wstring JournalDoneLine(const std::wstring& keyPlace) {
    return std::wstring(kDone) + L"\t" + Escaped(keyPlace) + L"\r\n";
}

JournalReading ReadJournal(const std::wstring& text) {
    JournalReading reading;
    std::vector<std::wstring> lines = SplitAt(text, L'\n');
    lines.pop_back();  // what follows the last line break was never finished
    for (std::wstring line : lines) {
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        if (line.empty()) continue;
        const std::vector<std::wstring> parts = SplitAt(line, L'\t');
        const auto place = parts.size() >= 2 ? Unescaped(parts[1]) : std::nullopt;
        if (parts[0] == kAccess && parts.size() == 3 && place && !place->empty()) {
            const auto before = Unescaped(parts[2]);
            if (before) {
                reading.unfinished.push_back(JournalStep{*place, *before});
                continue;
            }
        } else if (parts[0] == kDone && parts.size() == 2 && place) {
            bool ended = false;
            for (auto step = reading.unfinished.rbegin(); step != reading.unfinished.rend() && !ended; ++step) {
                if (step->keyPlace != *place) continue;
                reading.unfinished.erase(std::next(step).base());
                ended = true;
            }
            if (ended) continue;
        }
        reading.unknown.push_back(line);
    }
    return reading;
}

}  // namespace kestrine
