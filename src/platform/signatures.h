#pragma once
// Signatures: ECDSA over the P-256 curve with SHA-256, through CNG. Keys and
// signatures are raw bytes: a public key is the point X then Y (64 bytes), a
// private key X, Y and the secret d (96 bytes), a signature r then s (64).
#include <string>
#include <string_view>

#include "platform/errors.h"

namespace kestrine::platform {

// A Win32Result's error here is the NTSTATUS of the CNG call that failed.
struct SigningKeyPair {
    Win32Result result;
    std::string publicKey;
    std::string privateKey;
};
SigningKeyPair MakeSigningKeyPair();

struct SignatureBytes {
    Win32Result result;
    std::string signature;
};
// The signature of the SHA-256 digest of the message.
SignatureBytes SignMessage(std::string_view privateKey, std::string_view message);

// ok only when the signature is the key's over the message. A wrong one
// fails with STATUS_INVALID_SIGNATURE; a key that is not a curve point or
// bytes of the wrong size fail too.
Win32Result VerifyMessageSignature(std::string_view publicKey, std::string_view message, std::string_view signature);

}  // namespace kestrine::platform
