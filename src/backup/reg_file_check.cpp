/*
 * Turns the text of a saved .reg file into key records and checks where those records would write.
 * ReadSavedRegFile splits the text into lines and walks them with one cursor, which ValueOfLines
 * also moves. It then writes the records out again with RegFileText, and the parse counts only
 * when both texts are equal. RegFileStaysInPlace compares the paths of such records with the
 * item's place, using IsLinkRecord to find links. Nothing here touches the registry or keeps state
 * between calls, and a refusal gives no reason.
 */
#include "backup/reg_file_check.h"

#include <cwctype>

namespace kestrine {
namespace {

// REG_LINK's number: a value line starting with hex(6): gets this type.
constexpr std::uint32_t kLink = 6;

bool SameText(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towupper(a[i]) != std::towupper(b[i])) return false;
    return true;
}

// Strictly below: the place itself does not count, nor does the place with only a backslash after
// it. The backslash test keeps A\BC from passing as below A\B, and the size test before it keeps
// the index in range.
bool Below(const std::wstring& key, const std::wstring& place) {
    return key.size() > place.size() + 1 && key[place.size()] == L'\\' && SameText(key.substr(0, place.size()), place);
}

// The lines of a text whose every line ends with CR LF; nothing when one
// does not, or when a CR or LF stands alone.
std::optional<std::vector<std::wstring>> CrLfLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::size_t at = 0;
    // An empty text gives an empty list, not nullopt; the caller's count of lines refuses it.
    while (at < text.size()) {
        const std::size_t end = text.find(L"\r\n", at);
        if (end == std::wstring::npos) return std::nullopt;
        lines.push_back(text.substr(at, end - at));
        // The slice ends at the first CR LF, so a CR or LF still inside it stood alone, as in "a",
        // CR, "b", CR LF.
        if (lines.back().find_first_of(L"\r\n") != std::wstring::npos) return std::nullopt;
        at = end + 2;
    }
    return lines;
}

// A quoted text at `at` (which holds the opening quote), with \\ and \"
// undone; `at` ends past the closing quote.
std::optional<std::wstring> Unquoted(const std::wstring& line, std::size_t& at) {
    if (at >= line.size() || line[at] != L'"') return std::nullopt;
    std::wstring out;
    for (++at; at < line.size(); ++at) {
        if (line[at] == L'\\') {
            // The step forward comes first, so a backslash at the very end is refused before the
            // next character is read.
            if (++at == line.size() || (line[at] != L'\\' && line[at] != L'"')) return std::nullopt;
            out += line[at];
        } else if (line[at] == L'"') {
            // Moving past the quote lets the caller check what follows: "=" after a name, the end
            // of the line after a string.
            ++at;
            return out;
        } else {
            out += line[at];
        }
    }
    return std::nullopt;
}

// Upper-case digits give -1, so a file that uses them is refused.
int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    return -1;
}

// Comma-separated byte pairs, as a hex list's lines hold them.
bool AddHexBytes(const std::wstring& text, std::vector<std::uint8_t>& bytes) {
    // "hex:" with nothing after it is a value without bytes.
    if (text.empty()) return true;
    std::size_t at = 0;
    for (;;) {
        if (at + 2 > text.size()) return false;
        const int high = HexDigit(text[at]), low = HexDigit(text[at + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        at += 2;
        if (at == text.size()) return true;
        if (text[at] != L',') return false;
        // "0a,ff," gives the bytes 10 and 255 and passes. Whether a line really follows the comma
        // is for the caller to see.
        if (++at == text.size()) return true;  // the list goes on on the next line
    }
}

// One value's line, with the lines that continue it from `next` on.
std::optional<RegValueRecord> ValueOfLines(const std::vector<std::wstring>& lines, std::size_t& next) {
    const std::wstring& line = lines[next++];
    RegValueRecord value;
    std::size_t at = 0;
    if (line.rfind(L"@=", 0) == 0) {
        // This stops on the "=", so the check below serves both forms; the name stays empty for
        // the key's default value.
        at = 1;
    } else {
        const auto name = Unquoted(line, at);
        // An empty quoted name is refused, since it would give the same record as "@=".
        if (!name || name->empty()) return std::nullopt;
        value.name = *name;
    }
    if (at >= line.size() || line[at] != L'=') return std::nullopt;
    const std::wstring data = line.substr(at + 1);
    if (!data.empty() && data[0] == L'"') {
        std::size_t quoted = 0;
        const auto text = Unquoted(data, quoted);
        if (!text || quoted != data.size()) return std::nullopt;
        // REG_SZ, kept as the registry stores it: each character low byte first, then a two-byte
        // NUL. "A" becomes 41 00 00 00.
        value.type = 1;
        for (wchar_t c : *text) {
            value.bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
            value.bytes.push_back(static_cast<std::uint8_t>((c >> 8) & 0xFF));
        }
        value.bytes.push_back(0);
        value.bytes.push_back(0);
        return value;
    }
    if (data.rfind(L"dword:", 0) == 0) {
        const std::wstring digits = data.substr(6);
        // Exactly eight digits fill 32 bits, so the sum below cannot overflow.
        if (digits.size() != 8) return std::nullopt;
        std::uint32_t number = 0;
        for (wchar_t c : digits) {
            const int digit = HexDigit(c);
            if (digit < 0) return std::nullopt;
            number = number * 16 + static_cast<std::uint32_t>(digit);
        }
        value.type = 4;
        // Low byte first: dword:00000102 becomes 02 01 00 00.
        for (int shift = 0; shift < 32; shift += 8) value.bytes.push_back(static_cast<std::uint8_t>(number >> shift));
        return value;
    }
    std::wstring list;
    if (data.rfind(L"hex:", 0) == 0) {
        value.type = 3;
        list = data.substr(4);
    } else if (data.rfind(L"hex(", 0) == 0) {
        const std::size_t close = data.find(L"):");
        // The digits start at 4, so a close at 4 means none and one past 12 means more than eight,
        // too many for 32 bits. "hex(2):" closes at 5.
        if (close == std::wstring::npos || close == 4 || close > 12) return std::nullopt;
        std::uint32_t type = 0;
        for (std::size_t i = 4; i < close; ++i) {
            const int digit = HexDigit(data[i]);
            if (digit < 0) return std::nullopt;
            type = type * 16 + static_cast<std::uint32_t>(digit);
        }
        value.type = type;
        list = data.substr(close + 2);
    } else {
        return std::nullopt;
    }
    // Only a hex list goes on, by a backslash after its comma; its next line
    // starts with two blanks.
    for (;;) {
        // "01,02,\" loses its backslash and must then still end in the comma, which AddHexBytes
        // accepts at the end of a line.
        const bool goesOn = !list.empty() && list.back() == L'\\';
        if (goesOn) list.pop_back();
        if (goesOn && (list.empty() || list.back() != L',')) return std::nullopt;
        if (!AddHexBytes(list, value.bytes)) return std::nullopt;
        if (!goesOn) return value;
        if (next >= lines.size() || lines[next].rfind(L"  ", 0) != 0) return std::nullopt;
        list = lines[next++].substr(2);
    }
}

}  // namespace

bool IsLinkRecord(const RegKeyRecord& key) {
    for (const RegValueRecord& value : key.values)
        if (value.type == kLink && SameText(value.name, L"SymbolicLinkValue")) return true;
    return false;
}

std::optional<std::vector<RegKeyRecord>> ReadSavedRegFile(const std::wstring& text) {
    const auto lines = CrLfLines(text);
    // The count is tested before the two lines are read; both the header and the empty line after
    // it are required.
    if (!lines || lines->size() < 2 || (*lines)[0] != L"Windows Registry Editor Version 5.00" || !(*lines)[1].empty())
        return std::nullopt;
    std::vector<RegKeyRecord> keys;
    std::size_t next = 2;
    while (next < lines->size()) {
        const std::wstring& header = (*lines)[next++];
        // Three characters are the brackets and at least one between them.
        if (header.size() < 3 || header.front() != L'[' || header.back() != L']') return std::nullopt;
        RegKeyRecord key;
        key.path = header.substr(1, header.size() - 2);
        // The writer names every key from its root's long name; "[-" would delete.
        if (key.path.rfind(L"HKEY_", 0) != 0) return std::nullopt;
        // Each section ends with an empty line.
        while (next < lines->size() && !(*lines)[next].empty()) {
            // This moves the cursor past the value's continuation lines too, so the loop resumes
            // at the next value or the closing empty line.
            auto value = ValueOfLines(*lines, next);
            if (!value) return std::nullopt;
            key.values.push_back(std::move(*value));
        }
        // The text ended before the section's empty line.
        if (next >= lines->size()) return std::nullopt;
        ++next;
        keys.push_back(std::move(key));
    }
    // What the writer would not have written so (a string it writes as hex,
    // a hex list wrapped elsewhere, a NUL in a name) is not its file.
    if (RegFileText(keys) != text || !NamesFitRegFile(keys)) return std::nullopt;
    return keys;
}

bool RegFileStaysInPlace(const std::vector<RegKeyRecord>& keys, BackupKind kind, const std::wstring& place) {
    if (keys.empty()) return false;
    if (kind == BackupKind::Key) {
        if (!SameText(keys[0].path, place)) return false;
        // A link's path is kept once its section has passed. A later section with the same path is
        // refused as well as one below it, so a link's key cannot get a second section.
        std::vector<const RegKeyRecord*> links;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (i > 0 && !Below(keys[i].path, place)) return false;
            for (const RegKeyRecord* link : links)
                if (Below(keys[i].path, link->path) || SameText(keys[i].path, link->path)) return false;
            if (IsLinkRecord(keys[i])) links.push_back(&keys[i]);
        }
        return true;
    }
    // A File item ends here too: it has no registry place.
    if (kind != BackupKind::Value || keys.size() != 1 || keys[0].values.size() != 1) return false;
    const std::wstring& section = keys[0].path;
    const std::wstring& name = keys[0].values[0].name;
    // The sizes are compared first, which makes the index of the backslash valid. Section A\B with
    // the value C\D fits the place A\B\C\D, as 3 + 1 + 3 is 7. The section is compared without
    // case, the value's name exactly.
    return place.size() == section.size() + 1 + name.size() && SameText(place.substr(0, section.size()), section) &&
           place[section.size()] == L'\\' && place.compare(section.size() + 1, std::wstring::npos, name) == 0;
}

}  // namespace kestrine
