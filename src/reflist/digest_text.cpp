/*
 * Writes bytes as hexadecimal by looking up the high half, then the low half, so 0x0A becomes
 * "0A".
 */
#include "reflist/digest_text.h"

namespace kestrine {

std::string DigestText(std::string_view digestBytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(digestBytes.size() * 2);
    for (const char c : digestBytes) {
        // Without the cast a negative char would give a negative index.
        const auto b = static_cast<unsigned char>(c);
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

}  // namespace kestrine
