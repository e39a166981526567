/*
 * Turns saved registry values, keys and backup items into the text of .reg files and manifest
 * lines, and reads manifest lines back into entries. A value takes the quoted, dword or hex form,
 * whichever gives its bytes back exactly, and RegFileText joins such lines under their key
 * headings. ManifestLine and ParseManifest are a pair: field order, kind words and the escaping of
 * places must change in both together. The functions keep no state and touch no files; the caller
 * converts the text with Utf16FileBytes and writes it.
 */
#include "backup/backup_text.h"

#include <cwchar>

namespace kestrine {
namespace {

// The registry's own type numbers: REG_SZ, REG_BINARY and REG_DWORD.
constexpr std::uint32_t kString = 1;
constexpr std::uint32_t kBinary = 3;
constexpr std::uint32_t kDword = 4;
// The Registry Editor breaks hex lists before column 80.
constexpr std::size_t kLineWidth = 80;

// Backslash and quote each get a backslash before them, so C:\a becomes "C:\\a" with the quotes
// included.
std::wstring Quoted(const std::wstring& text) {
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        if (c == L'\\' || c == L'"') out += L'\\';
        out += c;
    }
    return out + L"\"";
}

// The key's default value has an empty name and is written as a bare @. A value really named @
// comes out quoted, so the two stay apart.
std::wstring NamePart(const RegValueRecord& value) { return value.name.empty() ? L"@" : Quoted(value.name); }

// A REG_SZ the quoted form gives back byte for byte: whole characters, one
// final NUL and nothing a line could not carry.
std::optional<std::wstring> PlainString(const RegValueRecord& value) {
    // At least one whole character is required here, which is what makes text.back() below valid.
    if (value.type != kString || value.bytes.size() < 2 || value.bytes.size() % 2 != 0) return std::nullopt;
    std::wstring text;
    for (std::size_t i = 0; i < value.bytes.size(); i += 2)
        text += static_cast<wchar_t>(value.bytes[i] | (value.bytes[i + 1] << 8));
    if (text.back() != L'\0') return std::nullopt;
    text.pop_back();
    // A NUL inside the string or a line break sends the value to the hex form instead.
    for (wchar_t c : text)
        if (c == L'\0' || c == L'\r' || c == L'\n') return std::nullopt;
    return text;
}

std::wstring HexByte(std::uint8_t b) {
    static const wchar_t digits[] = L"0123456789abcdef";
    return {digits[b >> 4], digits[b & 15]};
}

// The column starts after the name and prefix, and a line is broken after a comma once it passes
// 76. With a prefix of 8 characters, 22 bytes reach column 74 and the 23rd reaches 77, so the
// backslash follows that one. Continuation lines start at column 2 for their indent.
std::wstring HexList(const std::wstring& prefix, const std::vector<std::uint8_t>& bytes) {
    std::wstring out = prefix;
    std::size_t column = prefix.size();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out += HexByte(bytes[i]);
        column += 2;
        // The last byte gets neither comma nor break; a value without bytes is the prefix alone.
        if (i + 1 == bytes.size()) break;
        out += L',';
        ++column;
        if (column > kLineWidth - 4) {
            out += L"\\\r\n  ";
            column = 2;
        }
    }
    return out;
}

std::wstring TypeText(std::uint32_t type) {
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"%x", static_cast<unsigned>(type));
    return buffer;
}

const wchar_t* KindText(BackupKind kind) {
    switch (kind) {
        case BackupKind::File: return L"File";
        case BackupKind::Key: return L"Key";
        case BackupKind::Value: return L"Value";
    }
    return L"File";
}

// Empty fields are kept, and even an empty line gives one part, so the result is never empty.
std::vector<std::wstring> SplitAt(const std::wstring& line, wchar_t separator) {
    std::vector<std::wstring> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = line.find(separator, from);
        parts.push_back(line.substr(from, at == std::wstring::npos ? std::wstring::npos : at - from));
        if (at == std::wstring::npos) return parts;
        from = at + 1;
    }
}

// The digit check keeps out the signs and leading spaces wcstoull would accept. Twenty digits are
// enough for the largest 64-bit number.
std::optional<std::uint64_t> DecimalNumber(const std::wstring& text) {
    if (text.empty() || text.size() > 20 || text.find_first_not_of(L"0123456789") != std::wstring::npos)
        return std::nullopt;
    return std::wcstoull(text.c_str(), nullptr, 10);
}

// Eight digits at most, so the value fits the 32 bits ParseManifest casts it to.
std::optional<std::uint64_t> HexNumber(const std::wstring& text) {
    if (text.empty() || text.size() > 8 || text.find_first_not_of(L"0123456789abcdefABCDEF") != std::wstring::npos)
        return std::nullopt;
    return std::wcstoull(text.c_str(), nullptr, 16);
}

// A place with a character below 0x20 in it, which a manifest line cannot
// carry raw (a TAB would split the line into fields, CR and LF into lines),
// is written after a "*" (which starts no path and no key), with a backslash
// doubled, TAB, CR and LF as \t, \r and \n and any other such character as
// \x and two hex digits. A place without one is written as it is, as in the
// manifests of older passes.
constexpr wchar_t kEscapedMark = L'*';

// A place that itself starts with the mark is escaped too, or the reader would take its first
// character for the mark: *a is written as **a.
bool NeedsEscape(const std::wstring& place) {
    if (!place.empty() && place[0] == kEscapedMark) return true;
    for (wchar_t c : place)
        if (c < 0x20) return true;
    return false;
}

// Backslashes are doubled only in the escaped form. C:\a, a TAB and b become *C:\\a\tb, while a
// plain C:\a stays as it is.
std::wstring EscapedPlace(const std::wstring& place) {
    if (!NeedsEscape(place)) return place;
    std::wstring out(1, kEscapedMark);
    for (wchar_t c : place) {
        if (c == L'\\') {
            out += L"\\\\";
        } else if (c == L'\t') {
            out += L"\\t";
        } else if (c == L'\r') {
            out += L"\\r";
        } else if (c == L'\n') {
            out += L"\\n";
        } else if (c < 0x20) {
            out += L"\\x" + HexByte(static_cast<std::uint8_t>(c));
        } else {
            out += c;
        }
    }
    return out;
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// Nothing when the field is escaped and an escape in it is not one the
// writer makes.
std::optional<std::wstring> PlaceOfField(const std::wstring& field) {
    // Without the mark, backslashes are ordinary path separators and must not be read as escapes.
    if (field.empty() || field[0] != kEscapedMark) return field;
    std::wstring out;
    for (std::size_t i = 1; i < field.size(); ++i) {
        if (field[i] != L'\\') {
            out += field[i];
            continue;
        }
        if (++i == field.size()) return std::nullopt;
        switch (field[i]) {
            case L'\\': out += L'\\'; break;
            case L't': out += L'\t'; break;
            case L'r': out += L'\r'; break;
            case L'n': out += L'\n'; break;
            case L'x': {
                // Here i stands on the x, and both digits after it must exist. Stepping by 2
                // leaves i on the second digit, and the loop moves past it.
                if (i + 2 >= field.size()) return std::nullopt;
                const int high = HexDigit(field[i + 1]), low = HexDigit(field[i + 2]);
                if (high < 0 || low < 0) return std::nullopt;
                out += static_cast<wchar_t>(high * 16 + low);
                i += 2;
                break;
            }
            default: return std::nullopt;
        }
    }
    return out;
}

}  // namespace

// The forms are tried from the most readable to the most general. A REG_SZ with an odd byte count
// falls through to hex(1):, and a REG_DWORD that is not four bytes long to hex(4):, so no bytes
// are lost.
std::wstring RegValueLine(const RegValueRecord& value) {
    const std::wstring name = NamePart(value) + L"=";
    if (const auto text = PlainString(value)) return name + Quoted(*text);
    if (value.type == kDword && value.bytes.size() == 4) {
        wchar_t buffer[16];
        // The bytes are stored lowest first: 01 02 00 00 gives dword:00000201.
        const unsigned number = static_cast<unsigned>(value.bytes[0]) | (static_cast<unsigned>(value.bytes[1]) << 8) |
                                (static_cast<unsigned>(value.bytes[2]) << 16) |
                                (static_cast<unsigned>(value.bytes[3]) << 24);
        std::swprintf(buffer, 16, L"%08x", number);
        return name + L"dword:" + buffer;
    }
    const std::wstring prefix = value.type == kBinary ? L"hex:" : L"hex(" + TypeText(value.type) + L"):";
    return HexList(name + prefix, value.bytes);
}

// Key paths go in unescaped and unchecked, so callers run NamesFitRegFile first. Keys keep the
// order they are given in.
std::wstring RegFileText(const std::vector<RegKeyRecord>& keys) {
    std::wstring out = L"Windows Registry Editor Version 5.00\r\n\r\n";
    for (const RegKeyRecord& key : keys) {
        out += L"[" + key.path + L"]\r\n";
        for (const RegValueRecord& value : key.values) out += RegValueLine(value) + L"\r\n";
        out += L"\r\n";
    }
    return out;
}

// The two-byte mark always comes first; callers that append to a file already begun cut those two
// bytes off.
std::string Utf16FileBytes(const std::wstring& text) {
    std::string out = "\xFF\xFE";
    for (wchar_t c : text) {
        const auto unit = static_cast<std::uint16_t>(c);
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}

std::optional<std::wstring> TextOfUtf16File(const std::string& bytes) {
    if (bytes.size() < 2 || bytes.size() % 2 != 0 || bytes[0] != '\xFF' || bytes[1] != '\xFE') return std::nullopt;
    std::wstring text;
    // The casts to unsigned char keep bytes from 0x80 up from being sign-extended into the other
    // half of the character.
    for (std::size_t i = 2; i < bytes.size(); i += 2)
        text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return text;
}

bool NamesFitRegFile(const std::vector<RegKeyRecord>& keys) {
    // The length 3 is given because the set contains a NUL, at which a plain literal would end. A
    // line break in a name would start a new line in the .reg file.
    const auto fits = [](const std::wstring& name) { return name.find_first_of(std::wstring(L"\r\n\0", 3)) == std::wstring::npos; };
    for (const RegKeyRecord& key : keys) {
        if (!fits(key.path)) return false;
        for (const RegValueRecord& value : key.values)
            if (!fits(value.name)) return false;
    }
    return true;
}

// The size counts the final NUL: "ab" must take 6 bytes.
bool HoldsString(const RegValueRecord& value, const std::wstring& text) {
    if (value.type != kString || value.bytes.size() != (text.size() + 1) * 2) return false;
    const auto held = PlainString(value);
    return held && *held == text;
}

// The first five fields are always there: kind, place, size, MD5 and item name, with size and MD5
// left empty for keys and values. A file with a stamp has eight fields, a key with an access list
// six. Only the place is escaped.
std::wstring ManifestLine(const ManifestEntry& entry) {
    const bool file = entry.kind == BackupKind::File;
    std::wstring line = std::wstring(KindText(entry.kind)) + L"\t" + EscapedPlace(entry.place) + L"\t" +
                        (file ? std::to_wstring(entry.size) : L"") + L"\t" + (file ? entry.md5 : L"") + L"\t" +
                        entry.name;
    if (file && entry.stamp) {
        wchar_t attributes[16];
        std::swprintf(attributes, 16, L"%08x", static_cast<unsigned>(entry.stamp->attributes));
        line += std::wstring(L"\t") + attributes + L"\t" + std::to_wstring(entry.stamp->created) + L"\t" +
                std::to_wstring(entry.stamp->written);
    } else if (entry.kind == BackupKind::Key && !entry.accessList.empty()) {
        line += L"\t" + entry.accessList;
    }
    return line + L"\r\n";
}

// A line that does not fit is skipped and the rest are still read, so one damaged line costs only
// its own item.
std::vector<ManifestEntry> ParseManifest(const std::wstring& text) {
    std::vector<ManifestEntry> entries;
    std::vector<std::wstring> lines = SplitAt(text, L'\n');
    // What follows the last line break is a line not yet written to its end.
    lines.pop_back();
    for (std::wstring line : lines) {
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        const std::vector<std::wstring> parts = SplitAt(line, L'\t');
        if (parts.size() < 5 || parts[1].empty() || parts[4].empty()) continue;
        ManifestEntry entry;
        if (parts[0] == L"File") {
            entry.kind = BackupKind::File;
        } else if (parts[0] == L"Key") {
            entry.kind = BackupKind::Key;
        } else if (parts[0] == L"Value") {
            entry.kind = BackupKind::Value;
        } else {
            continue;
        }
        const auto place = PlaceOfField(parts[1]);
        // A field of the mark alone unescapes to nothing and names no place.
        if (!place || place->empty()) continue;
        entry.place = *place;
        if (entry.kind == BackupKind::File) {
            if (parts[2].empty() || parts[2].find_first_not_of(L"0123456789") != std::wstring::npos) continue;
            entry.size = std::wcstoull(parts[2].c_str(), nullptr, 10);
            entry.md5 = parts[3];
            // Eight fields mean a stamp and five mean none; any other count drops the line.
            if (parts.size() == 8) {
                const auto attributes = HexNumber(parts[5]);
                const auto created = DecimalNumber(parts[6]);
                const auto written = DecimalNumber(parts[7]);
                if (!attributes || !created || !written) continue;
                entry.stamp = SavedFileStamp{static_cast<std::uint32_t>(*attributes), *created, *written};
            } else if (parts.size() != 5) {
                continue;
            }
        } else if (entry.kind == BackupKind::Key && parts.size() == 6) {
            entry.accessList = parts[5];
        } else if (parts.size() != 5) {
            continue;
        }
        entry.name = parts[4];
        // A name that leaves the folder is no entry of it.
        if (entry.name.find_first_of(L"\\/:") != std::wstring::npos || entry.name == L"." || entry.name == L"..")
            continue;
        entries.push_back(entry);
    }
    return entries;
}

// Four digits are a minimum, not a limit: 7 gives file-0007.saved and 12345 keeps all five digits.
std::wstring BackupItemName(std::size_t number, BackupKind kind) {
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"%04u", static_cast<unsigned>(number));
    return std::wstring(kind == BackupKind::File ? L"file-" : kind == BackupKind::Key ? L"key-" : L"value-") + buffer +
           (kind == BackupKind::File ? L".saved" : L".reg");
}

// Zero padding from year down to second makes the order of names the order of time. Hyphens stand
// in the time because a Windows file name cannot hold a colon: 9:05:07 becomes 09-05-07.
std::wstring BackupFolderName(int year, int month, int day, int hour, int minute, int second) {
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"%04d-%02d-%02d %02d-%02d-%02d", year, month, day, hour, minute, second);
    return buffer;
}

}  // namespace kestrine
