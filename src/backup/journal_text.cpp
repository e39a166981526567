/*
 * Writes the steps of a pass as tab-separated lines ended by CR LF, and reads a whole journal back
 * into the steps that were begun but not finished. Both directions share one table of kind names
 * and one escape scheme, so the reader undoes what the writer made. Reading goes through the lines
 * in order: a begin line adds a step, a done line takes one away, and a line that fits neither is
 * kept whole for the caller to report.
 */
#include "backup/journal_text.h"

#include <iterator>
#include <optional>

namespace kestrine {
namespace {

constexpr const wchar_t* kDone = L"Done";

struct KindName {
    JournalKind kind;
    const wchar_t* name;
};
// A kind without a row here would be written with an empty first field, and ReadJournal would then
// put its line among the unknown ones.
constexpr KindName kKinds[] = {
    {JournalKind::AccessList, L"Access"},
    {JournalKind::HostsFile, L"Hosts"},
    {JournalKind::TempFolder, L"Temp"},
    {JournalKind::Service, L"Service"},
};

const wchar_t* NameOf(JournalKind kind) {
    for (const KindName& k : kKinds)
        if (k.kind == kind) return k.name;
    return L"";
}

std::optional<JournalKind> KindNamed(const std::wstring& name) {
    for (const KindName& k : kKinds)
        if (name == k.name) return k.kind;
    return std::nullopt;
}

// The '%' is escaped as well, so a name that already holds "%09" is written as "%2509" and comes
// back as those three characters, not as a TAB.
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
        // A '%' at the end of the field leaves this empty or short, which matches no escape;
        // lower-case "%0d" is refused too.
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
    // Pushed even when empty, so there is at least one part: ReadJournal counts on that for its
    // pop_back and for parts[0].
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace

std::wstring JournalLine(const JournalEntry& entry) {
    return std::wstring(NameOf(entry.kind)) + L"\t" + Escaped(entry.place) + L"\t" + Escaped(entry.before) + L"\r\n";
}

std::wstring JournalDoneLine(const std::wstring& place) { return std::wstring(kDone) + L"\t" + Escaped(place) + L"\r\n"; }

JournalReading ReadJournal(const std::wstring& text) {
    JournalReading reading;
    std::vector<std::wstring> lines = SplitAt(text, L'\n');
    lines.pop_back();  // what follows the last line break was never finished
    for (std::wstring line : lines) {
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        if (line.empty()) continue;
        const std::vector<std::wstring> parts = SplitAt(line, L'\t');
        const auto place = parts.size() >= 2 ? Unescaped(parts[1]) : std::nullopt;
        const auto kind = KindNamed(parts[0]);
        // The text to put back may be empty, the place may not. A bad escape in the third field
        // falls through to the unknown lines.
        if (kind && parts.size() == 3 && place && !place->empty()) {
            const auto before = Unescaped(parts[2]);
            if (before) {
                reading.unfinished.push_back(JournalEntry{*kind, *place, *before});
                continue;
            }
        } else if (parts[0] == kDone && parts.size() == 2 && place) {
            bool ended = false;
            for (auto step = reading.unfinished.rbegin(); step != reading.unfinished.rend() && !ended; ++step) {
                if (step->place != *place) continue;
                // A reverse iterator's base() is one past its element, hence the next. With open
                // steps at A, B, A, a "Done" for A removes the second A.
                reading.unfinished.erase(std::next(step).base());
                ended = true;
            }
            if (ended) continue;
        }
        // A "Done" whose place has no open step ends up here too.
        reading.unknown.push_back(line);
    }
    return reading;
}

}  // namespace kestrine
