/*
 * Decodes the signature and the key from base64 to exactly 64 bytes each, then has the platform
 * check the signature over the list's bytes as given; if either text does not decode, the answer
 * is false without that check.
 */
#include "reflist/list_signature.h"

#include "platform/signatures.h"
#include "reflist/signature_text.h"

namespace kestrine {

bool VerifyListSignature(std::string_view listBytes, std::string_view sigFileText, std::string_view publicKeyText) {
    const auto signature = ReadBase64Line(sigFileText, kSignatureSize);
    const auto publicKey = ReadBase64Line(publicKeyText, kPublicKeySize);
    if (!signature || !publicKey) return false;
    return platform::VerifyMessageSignature(*publicKey, listBytes, *signature).ok;
}

}  // namespace kestrine
