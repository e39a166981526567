#pragma once
// Whether a downloaded reference list comes from the list's maker.
#include <string_view>

namespace kestrine {

// True only when sigFileText (the ".sig" file served beside the list: one
// line, the base64 of the 64-byte signature r then s) is a valid ECDSA P-256
// signature over the SHA-256 digest of the list's exact bytes by the key in
// publicKeyText (the base64 of the 64-byte point X then Y, as the settings
// hold it). A malformed signature or key is simply not a valid one.
bool VerifyListSignature(std::string_view listBytes, std::string_view sigFileText, std::string_view publicKeyText);

}  // namespace kestrine
