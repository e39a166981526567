#pragma once
// The text form of list signatures and signing keys: one line of base64.
// Pure: no platform header.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestrine {

// Raw sizes: a signature is r then s, a public key the point X then Y, a
// private key X, Y and the secret d, 32 bytes each (P-256).
inline constexpr std::size_t kSignatureSize = 64;
inline constexpr std::size_t kPublicKeySize = 64;
inline constexpr std::size_t kPrivateKeySize = 96;

// Standard base64 with "=" padding.
std::string EncodeBase64(std::string_view bytes);

// Strict: whole groups of four, only the standard alphabet, padding only at
// the end and no stray bits in the last character. Nothing otherwise.
std::optional<std::string> DecodeBase64(std::string_view text);

// The bytes of a one-line base64 file (.sig or key) holding exactly `size`
// bytes. One final line break (LF or CR LF) is allowed; any other blank,
// break or character is not.
std::optional<std::string> ReadBase64Line(std::string_view fileText, std::size_t size);

}  // namespace kestrine
