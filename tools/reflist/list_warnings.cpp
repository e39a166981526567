/*
 * Finds what makes a list match nothing although it may load. FindListWarnings walks the raw lines
 * for lone LFs, stops there if the list does not parse, and otherwise decodes each line again to
 * judge its size or digest entry. Warnings about single lines thus come in line order within each
 * walk, and those about the whole list come last.
 */
#include "list_warnings.h"

#include <cstdio>

#include "reflist/line_scrambler.h"
#include "reflist/list_file.h"
#include "reflist/size_entry.h"

namespace reflist {
namespace {

// Either case of the letters will do, though Md5Hex writes capitals.
bool IsDigestText(std::string_view text) {
    if (text.size() != 32) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

// An entry as a person can read it on one line: control and high bytes
// as \xNN, cut after 40 characters.
std::string Shown(std::string_view entry) {
    std::string shown = "\"";
    for (std::size_t i = 0; i < entry.size() && i < 40; ++i) {
        // Where char is signed, a byte such as 0xE9 would be negative and print with extra F
        // digits.
        const auto c = static_cast<unsigned char>(entry[i]);
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        } else {
            shown += static_cast<char>(c);
        }
    }
    // The limit counts bytes of the entry, not the escapes written for them, so the text shown can
    // be longer than 40 characters.
    shown += entry.size() > 40 ? "\"..." : "\"";
    return shown;
}

}  // namespace

std::vector<ListWarning> FindListWarnings(std::string_view bytes) {
    using Kind = ListWarning::Kind;
    std::vector<ListWarning> warnings;
    kestrine::ForEachListLine(bytes, [&](std::string_view line, std::size_t lineNumber) {
        if (line.find('\n') != std::string_view::npos)
            warnings.push_back({Kind::LoneLineFeed, lineNumber,
                                "holds a lone LF: the program ends lines only at CR LF or CR, so lines broken by "
                                "lone LFs read as one"});
        return true;
    });
    // Past this point every line is known to decode, which the unchecked dereference of plain
    // below relies on.
    if (kestrine::ParseReferenceList(bytes).problem != kestrine::ListProblem::None) return warnings;

    std::size_t sizes = 0, digests = 0;
    kestrine::ForEachListLine(bytes, [&](std::string_view line, std::size_t lineNumber) {
        const auto plain = kestrine::DecodeReferenceLine(line);  // the list loaded, so every line decodes
        const kestrine::ClassifiedLine entry = kestrine::ClassifyPlainLine(*plain);
        if (entry.kind == kestrine::PlainLineKind::SizeEntry) {
            ++sizes;
            if (!kestrine::ParseSizeEntry(entry.text))
                warnings.push_back({Kind::SizeEntry, lineNumber,
                                    "size entry " + Shown(entry.text) +
                                        " is not a whole number of bytes, so it matches no file"});
        } else if (entry.kind == kestrine::PlainLineKind::DigestEntry) {
            ++digests;
            if (!IsDigestText(entry.text))
                warnings.push_back({Kind::DigestEntry, lineNumber,
                                    "digest entry " + Shown(entry.text) +
                                        " is not 32 hexadecimal digits, so it matches no file"});
        }
        return true;
    });
    if (sizes == 0) warnings.push_back({Kind::NoSizeEntries, 0, "no size entries, so the list matches no file"});
    if (digests == 0)
        warnings.push_back({Kind::NoDigestEntries, 0, "no digest entries, so the list matches no file"});
    return warnings;
}

}  // namespace reflist
