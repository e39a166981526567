/*
 * Converts bytes to padded base64 and back, and reads one-line files of a known size.
 * ReadBase64Line takes off at most one line break, leaves the judgement of the characters to
 * DecodeBase64 and then compares the byte count. SextetOf reverses kAlphabet, so the two must
 * agree.
 */
#include "reflist/signature_text.h"

namespace kestrine {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int SextetOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
    std::string text;
    // Rounds up to whole groups of three bytes: 64 bytes give 66 / 3 * 4 = 88 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        // Missing bytes count as zero, and n bytes fill n + 1 characters before the "=" signs: the
        // single byte 0x41 makes the group 0x410000 and the text "QQ==".
        unsigned group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            text += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return text;
}

// "QQ==" gives the one byte 0x41, but "QR==" gives nothing, as its spare bits are not zero. Empty
// text decodes to an empty string, not to a failure.
std::optional<std::string> DecodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::size_t padding = 0;
        // Only the last group may be padded, by one or two signs. An "=" anywhere else reaches
        // SextetOf, which refuses it.
        if (last) padding = text[i + 3] != '=' ? 0 : text[i + 2] != '=' ? 1 : 2;
        unsigned group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            int sextet = 0;
            if (k < 4 - padding) {
                sextet = SextetOf(text[i + k]);
                if (sextet < 0) return std::nullopt;
            }
            group = (group << 6) | static_cast<unsigned>(sextet);
        }
        // Bits below the last whole byte must be zero, so each byte string has one text.
        if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0)) return std::nullopt;
        for (std::size_t k = 0; k < 3 - padding; ++k) bytes += static_cast<char>((group >> (16 - 8 * k)) & 0xFF);
    }
    return bytes;
}

std::optional<std::string> ReadBase64Line(std::string_view fileText, std::size_t size) {
    // A CR goes only together with the LF after it; a lone CR stays and makes the decoding fail.
    if (!fileText.empty() && fileText.back() == '\n') {
        fileText.remove_suffix(1);
        if (!fileText.empty() && fileText.back() == '\r') fileText.remove_suffix(1);
    }
    auto bytes = DecodeBase64(fileText);
    if (!bytes || bytes->size() != size) return std::nullopt;
    return bytes;
}

}  // namespace kestrine
