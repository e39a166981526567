/*
 * Passes key making, signing and verifying on to the platform layer and reshapes each result into
 * what the commands expect: a value or a reason in why, or a plain bool.
 */
#include <cstdio>

#include "platform/signatures.h"
#include "signing.h"

namespace reflist {
namespace {

std::string StatusText(std::uint32_t status) {
    char text[32];
    // Eight padded digits: status 5 reads "CNG status 0x00000005", 21 characters and the
    // terminator, which fits in 32.
    std::snprintf(text, sizeof text, "CNG status 0x%08X", static_cast<unsigned>(status));
    return text;
}

}  // namespace

std::optional<KeyPair> MakeKeyPair(std::string& why) {
    auto made = kestrine::platform::MakeSigningKeyPair();
    if (!made.result.ok) {
        why = StatusText(made.result.error);
        return std::nullopt;
    }
    return KeyPair{std::move(made.publicKey), std::move(made.privateKey)};
}

std::optional<std::string> SignBytes(std::string_view privateKey, std::string_view message, std::string& why) {
    auto signed_ = kestrine::platform::SignMessage(privateKey, message);
    if (!signed_.result.ok) {
        why = StatusText(signed_.result.error);
        return std::nullopt;
    }
    return std::move(signed_.signature);
}

bool VerifyBytes(std::string_view publicKey, std::string_view message, std::string_view signature) {
    // The failure status is dropped here, so a caller cannot tell a mismatch from another failure.
    return kestrine::platform::VerifyMessageSignature(publicKey, message, signature).ok;
}

}  // namespace reflist
