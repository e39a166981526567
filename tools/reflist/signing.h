#pragma once
// ECDSA P-256 over SHA-256 for the tool: OpenSSL's libcrypto natively, the
// system's CNG in the Windows build. Keys and signatures are the raw bytes
// of reflist/signature_text.h.
#include <optional>
#include <string>
#include <string_view>

namespace reflist {

struct KeyPair {
    std::string publicKey;   // X then Y
    std::string privateKey;  // X, Y, then the secret d
};
std::optional<KeyPair> MakeKeyPair(std::string& why);

// The signature r then s over the message's SHA-256 digest.
std::optional<std::string> SignBytes(std::string_view privateKey, std::string_view message, std::string& why);

bool VerifyBytes(std::string_view publicKey, std::string_view message, std::string_view signature);

}  // namespace reflist
