/*
 * Makes P-256 keys and signs and verifies messages with libcrypto, converting between the tool's
 * fixed-width raw bytes and the forms the library takes. Raw keys pass through ImportKey, which
 * rebuilds an EVP key for each call, so no key is kept between calls. Signing turns the library's
 * DER signature into r then s, 32 bytes each, and verifying rebuilds DER from those 64 bytes. The
 * library's error queue is shared by the calls on a thread, so the failure paths that may fill it
 * read or clear it.
 */
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <memory>

#include "reflist/signature_text.h"
#include "signing.h"

namespace reflist {
namespace {

constexpr std::size_t kPart = 32;  // one coordinate, the secret, r or s

// Names the free function as a template argument, so each owner stays the size of a pointer.
// Number uses BN_clear_free, which wipes the value before releasing it, because it holds the
// secret.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using Number = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_clear_free>>;
using ParamBuilder = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using Params = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM, OSSL_PARAM_free>>;
using Signature = std::unique_ptr<ECDSA_SIG, Deleter<ECDSA_SIG, ECDSA_SIG_free>>;

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

std::string LastError() {
    // ERR_get_error takes the oldest entry, usually the nearest to the cause. The rest are cleared
    // so that a later failure does not report them. An empty queue gives code 0.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "libcrypto failed";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// An EVP key from the raw point and, for a private key, the secret.
Key ImportKey(std::string_view point, std::string_view secret) {
    // The prefix byte makes 65 bytes out of the 64 of X and Y. The builder keeps pointers to
    // encoded and d, not copies, so both must live until OSSL_PARAM_BLD_to_param has run.
    std::string encoded = "\x04" + std::string(point);  // an uncompressed point
    ParamBuilder builder(OSSL_PARAM_BLD_new());
    // An empty secret means a public key: d stays null, no private parameter is pushed, and the
    // import below asks for the public part only.
    Number d(secret.empty() ? nullptr : BN_bin2bn(Bytes(secret), static_cast<int>(secret.size()), nullptr));
    if (!builder || (!secret.empty() && !d)) return nullptr;
    if (!OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) ||
        !OSSL_PARAM_BLD_push_octet_string(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, encoded.data(), encoded.size()) ||
        (d && !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_PRIV_KEY, d.get())))
        return nullptr;
    Params params(OSSL_PARAM_BLD_to_param(builder.get()));
    KeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) <= 0 ||
        EVP_PKEY_fromdata(context.get(), &key, d ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params.get()) <= 0)
        return nullptr;
    return Key(key);
}

bool FixedWidth(const BIGNUM* n, std::string& out) {
    unsigned char bytes[kPart];
    // Pads with leading zeros: a number that needs only 31 bytes becomes 00 and those 31. Without
    // this, r and s or the key parts would shift and could not be split by position. A number too
    // large for 32 bytes returns -1.
    if (BN_bn2binpad(n, bytes, kPart) != static_cast<int>(kPart)) return false;
    out.append(reinterpret_cast<const char*>(bytes), kPart);
    return true;
}

}  // namespace

std::optional<KeyPair> MakeKeyPair(std::string& why) {
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    unsigned char point[1 + 2 * kPart];
    std::size_t pointSize = 0;
    BIGNUM* secret = nullptr;
    // The size and first byte are checked because the code below cuts X and Y out by position,
    // which holds only for the uncompressed form. The secret pointer starts null so that the
    // library allocates the number; d then owns it.
    if (!key ||
        !EVP_PKEY_get_octet_string_param(key.get(), OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point, &pointSize) ||
        pointSize != sizeof point || point[0] != 0x04 ||
        !EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_PRIV_KEY, &secret)) {
        why = LastError();
        return std::nullopt;
    }
    Number d(secret);
    KeyPair pair;
    pair.publicKey.assign(reinterpret_cast<const char*>(point + 1), 2 * kPart);
    // Starts as the 64 public bytes; FixedWidth appends the secret's 32 to make 96.
    pair.privateKey = pair.publicKey;
    if (!FixedWidth(d.get(), pair.privateKey)) {
        why = "the secret does not fit 32 bytes";
        return std::nullopt;
    }
    return pair;
}

std::optional<std::string> SignBytes(std::string_view privateKey, std::string_view message, std::string& why) {
    if (privateKey.size() != kestrine::kPrivateKeySize) {
        why = "not a private key";
        return std::nullopt;
    }
    Key key = ImportKey(privateKey.substr(0, 2 * kPart), privateKey.substr(2 * kPart));
    DigestContext context(EVP_MD_CTX_new());
    // The first EVP_DigestSign has no output buffer and only asks for the largest size the
    // signature may take. The second one signs and sets derSize to the true length, which can be
    // shorter, since DER drops leading zeros.
    std::size_t derSize = 0;
    if (!key || !context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) <= 0 ||
        EVP_DigestSign(context.get(), nullptr, &derSize, Bytes(message), message.size()) <= 0) {
        why = LastError();
        return std::nullopt;
    }
    std::string der(derSize, '\0');
    unsigned char* derBytes = reinterpret_cast<unsigned char*>(der.data());
    if (EVP_DigestSign(context.get(), derBytes, &derSize, Bytes(message), message.size()) <= 0) {
        why = LastError();
        return std::nullopt;
    }
    // libcrypto writes the DER form; the file holds r and s at fixed width.
    const unsigned char* read = derBytes;
    // Parses derSize bytes, not der.size(), as the buffer may be longer than the signature. The
    // call moves the read pointer forward, so it gets a copy of derBytes.
    Signature parsed(d2i_ECDSA_SIG(nullptr, &read, static_cast<long>(derSize)));
    std::string raw;
    if (!parsed || !FixedWidth(ECDSA_SIG_get0_r(parsed.get()), raw) ||
        !FixedWidth(ECDSA_SIG_get0_s(parsed.get()), raw)) {
        why = "libcrypto gave a signature that is not r and s of 32 bytes";
        return std::nullopt;
    }
    return raw;
}

bool VerifyBytes(std::string_view publicKey, std::string_view message, std::string_view signature) {
    // The sizes must be checked first: the BN_bin2bn calls below read 32 bytes at offsets 0 and 32
    // without looking at the view's length.
    if (publicKey.size() != kestrine::kPublicKeySize || signature.size() != kestrine::kSignatureSize) return false;
    auto invalid = [] {
        ERR_clear_error();  // a bad key or signature leaves nothing behind for the next call
        return false;
    };
    Key key = ImportKey(publicKey, {});
    Signature parsed(ECDSA_SIG_new());
    if (!key || !parsed) return invalid();
    BIGNUM* r = BN_bin2bn(Bytes(signature), kPart, nullptr);
    BIGNUM* s = BN_bin2bn(Bytes(signature) + kPart, kPart, nullptr);
    // ECDSA_SIG_set0 takes ownership of r and s only when it succeeds, so until then they are
    // freed by hand. BN_free accepts null.
    if (!r || !s || !ECDSA_SIG_set0(parsed.get(), r, s)) {
        BN_free(r);
        BN_free(s);
        return invalid();
    }
    unsigned char* der = nullptr;
    // With der null, the library allocates the buffer itself and hands it over. OPENSSL_free is a
    // macro, hence the lambda as deleter.
    const int derSize = i2d_ECDSA_SIG(parsed.get(), &der);
    if (derSize <= 0) return invalid();
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> derOwner(der, [](unsigned char* p) { OPENSSL_free(p); });
    DigestContext context(EVP_MD_CTX_new());
    // EVP_DigestVerify gives 1 for a match, 0 for a mismatch and may be negative on an error, so
    // the result is compared with 1 and not just tested as true.
    const bool valid = context &&
                       EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) > 0 &&
                       EVP_DigestVerify(context.get(), der, static_cast<std::size_t>(derSize), Bytes(message),
                                        message.size()) == 1;
    ERR_clear_error();
    return valid;
}

}  // namespace reflist
