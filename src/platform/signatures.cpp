/*
 * Makes ECDSA P-256 key pairs, signs messages and checks signatures through Windows CNG. Keys and
 * signatures travel as raw bytes without a header; signing and verifying hash the message with
 * SHA-256, put a blob header before the raw key, import it and work on the digest. Providers are
 * opened anew for each operation, so nothing is shared between calls. Failures carry the NTSTATUS
 * value in Win32Result, not a Win32 error code.
 */
#include "platform/signatures.h"

#include <windows.h>

#include <bcrypt.h>

#include <cstring>
#include <vector>

#include "platform/handles.h"

namespace kestrine::platform {
namespace {

// P-256 numbers have 256 bits, hence 32 bytes. A public key is X and Y (64 bytes), a private key
// X, Y and the secret number (96), and a signature r and s (64).
constexpr ULONG kCoordinateSize = 32;
constexpr std::uint32_t kStatusInvalidParameter = 0xC000000D;

// NTSTATUS errors have the top bit set and so are negative; zero and the informational codes above
// it count as success.
bool Succeeded(NTSTATUS status) { return status >= 0; }
Win32Result Failed(NTSTATUS status) { return Win32Result::Failure(static_cast<std::uint32_t>(status)); }

// CNG declares input buffers as non-const, so constness is cast away for data it only reads.
PUCHAR Bytes(std::string_view text) { return reinterpret_cast<PUCHAR>(const_cast<char*>(text.data())); }

NTSTATUS OpenAlgorithm(const wchar_t* name, CngAlgorithm& algorithm) {
    BCRYPT_ALG_HANDLE handle = nullptr;
    const NTSTATUS status = ::BCryptOpenAlgorithmProvider(&handle, name, nullptr, 0);
    if (Succeeded(status)) algorithm.reset(handle);
    return status;
}

NTSTATUS Sha256(std::string_view message, std::vector<UCHAR>& digest) {
    CngAlgorithm algorithm;
    NTSTATUS status = OpenAlgorithm(BCRYPT_SHA256_ALGORITHM, algorithm);
    if (!Succeeded(status)) return status;
    BCRYPT_HASH_HANDLE handle = nullptr;
    status = ::BCryptCreateHash(algorithm.get(), &handle, nullptr, 0, nullptr, 0, 0);
    if (!Succeeded(status)) return status;
    // Declared after algorithm, so the hash is destroyed before the provider it came from.
    CngHash hash(handle);
    // BCryptHashData takes a ULONG length: feed long messages in parts.
    constexpr std::size_t kPart = 1u << 30;
    // A message of 2.5 GiB goes in as parts of 1, 1 and 0.5 GiB. An empty message skips the loop
    // and gets the SHA-256 of no data.
    for (std::size_t at = 0; at < message.size(); at += kPart) {
        const std::string_view part = message.substr(at, kPart);
        status = ::BCryptHashData(hash.get(), Bytes(part), static_cast<ULONG>(part.size()), 0);
        if (!Succeeded(status)) return status;
    }
    digest.assign(32, 0);
    return ::BCryptFinishHash(hash.get(), digest.data(), static_cast<ULONG>(digest.size()), 0);
}

// A key blob: its header, then the raw key bytes.
std::vector<UCHAR> KeyBlob(ULONG magic, std::string_view raw) {
    // The header takes 8 bytes, so a private key blob has 8 + 96 = 104 bytes and a public one 8 +
    // 64 = 72. The raw length is not checked here; callers do that first.
    std::vector<UCHAR> blob(sizeof(BCRYPT_ECCKEY_BLOB) + raw.size());
    BCRYPT_ECCKEY_BLOB header{magic, kCoordinateSize};
    std::memcpy(blob.data(), &header, sizeof header);
    std::memcpy(blob.data() + sizeof header, raw.data(), raw.size());
    return blob;
}

// The blob type must agree with the magic number KeyBlob wrote, private with private and public
// with public. On failure key stays empty.
NTSTATUS ImportKey(const CngAlgorithm& algorithm, const wchar_t* blobType, std::vector<UCHAR>& blob, CngKey& key) {
    BCRYPT_KEY_HANDLE handle = nullptr;
    const NTSTATUS status = ::BCryptImportKeyPair(algorithm.get(), nullptr, blobType, &handle, blob.data(),
                                                  static_cast<ULONG>(blob.size()), 0);
    if (Succeeded(status)) key.reset(handle);
    return status;
}

}  // namespace

SigningKeyPair MakeSigningKeyPair() {
    SigningKeyPair out;
    // Records the status and returns out as it stands; the failures below happen before the key
    // strings are filled.
    auto fail = [&out](NTSTATUS status) { out.result = Failed(status); return out; };
    CngAlgorithm algorithm;
    NTSTATUS status = OpenAlgorithm(BCRYPT_ECDSA_P256_ALGORITHM, algorithm);
    if (!Succeeded(status)) return fail(status);
    BCRYPT_KEY_HANDLE handle = nullptr;
    status = ::BCryptGenerateKeyPair(algorithm.get(), &handle, 256, 0);
    if (!Succeeded(status)) return fail(status);
    CngKey key(handle);
    // A generated pair cannot be used or exported until it is finalized.
    status = ::BCryptFinalizeKeyPair(key.get(), 0);
    if (!Succeeded(status)) return fail(status);
    std::vector<UCHAR> blob(sizeof(BCRYPT_ECCKEY_BLOB) + 3 * kCoordinateSize);
    ULONG written = 0;
    status = ::BCryptExportKey(key.get(), nullptr, BCRYPT_ECCPRIVATE_BLOB, blob.data(), static_cast<ULONG>(blob.size()),
                               &written, 0);
    if (!Succeeded(status)) return fail(status);
    BCRYPT_ECCKEY_BLOB header{};
    std::memcpy(&header, blob.data(), sizeof header);
    // The slicing below relies on this exact layout, so any other size is refused.
    if (written != blob.size() || header.cbKey != kCoordinateSize)
        return fail(static_cast<NTSTATUS>(kStatusInvalidParameter));
    const char* raw = reinterpret_cast<const char*>(blob.data() + sizeof header);
    out.privateKey.assign(raw, 3 * kCoordinateSize);
    // The blob holds X, Y and then the secret number, so the public key is simply the first 64 of
    // the private key's 96 bytes.
    out.publicKey.assign(raw, 2 * kCoordinateSize);
    // Wipes the working copy before its memory is freed; unlike a plain memset, this call is not
    // optimized away. The caller's privateKey still holds the secret.
    SecureZeroMemory(blob.data(), blob.size());
    out.result = Win32Result::Success();
    return out;
}

// Expects the 96 bytes MakeSigningKeyPair puts in privateKey. ECDSA normally uses a fresh random
// number per signature, so signing the same message twice gives different bytes that both verify.
SignatureBytes SignMessage(std::string_view privateKey, std::string_view message) {
    SignatureBytes out;
    auto fail = [&out](NTSTATUS status) { out.result = Failed(status); return out; };
    if (privateKey.size() != 3 * kCoordinateSize)
        return fail(static_cast<NTSTATUS>(kStatusInvalidParameter));
    std::vector<UCHAR> digest;
    NTSTATUS status = Sha256(message, digest);
    if (!Succeeded(status)) return fail(status);
    CngAlgorithm algorithm;
    status = OpenAlgorithm(BCRYPT_ECDSA_P256_ALGORITHM, algorithm);
    if (!Succeeded(status)) return fail(status);
    std::vector<UCHAR> blob = KeyBlob(BCRYPT_ECDSA_PRIVATE_P256_MAGIC, privateKey);
    CngKey key;
    status = ImportKey(algorithm, BCRYPT_ECCPRIVATE_BLOB, blob, key);
    // Comes before the status check so that the key bytes are wiped when the import fails too.
    SecureZeroMemory(blob.data(), blob.size());
    if (!Succeeded(status)) return fail(status);
    std::vector<UCHAR> signature(2 * kCoordinateSize);
    ULONG written = 0;
    status = ::BCryptSignHash(key.get(), nullptr, digest.data(), static_cast<ULONG>(digest.size()), signature.data(),
                              static_cast<ULONG>(signature.size()), &written, 0);
    if (!Succeeded(status)) return fail(status);
    if (written != signature.size()) return fail(static_cast<NTSTATUS>(kStatusInvalidParameter));
    out.signature.assign(reinterpret_cast<const char*>(signature.data()), signature.size());
    out.result = Win32Result::Success();
    return out;
}

// Success means the signature matches this message and key. A mismatch is reported as a failure
// just like a CNG error, and only the status code tells them apart.
Win32Result VerifyMessageSignature(std::string_view publicKey, std::string_view message,
                                   std::string_view signature) {
    // Both lengths are checked before any hashing, so a truncated key or signature is refused
    // cheaply.
    if (publicKey.size() != 2 * kCoordinateSize || signature.size() != 2 * kCoordinateSize)
        return Failed(static_cast<NTSTATUS>(kStatusInvalidParameter));
    std::vector<UCHAR> digest;
    NTSTATUS status = Sha256(message, digest);
    if (!Succeeded(status)) return Failed(status);
    CngAlgorithm algorithm;
    status = OpenAlgorithm(BCRYPT_ECDSA_P256_ALGORITHM, algorithm);
    if (!Succeeded(status)) return Failed(status);
    std::vector<UCHAR> blob = KeyBlob(BCRYPT_ECDSA_PUBLIC_P256_MAGIC, publicKey);
    CngKey key;
    status = ImportKey(algorithm, BCRYPT_ECCPUBLIC_BLOB, blob, key);
    if (!Succeeded(status)) return Failed(status);
    status = ::BCryptVerifySignature(key.get(), nullptr, digest.data(), static_cast<ULONG>(digest.size()),
                                     Bytes(signature), static_cast<ULONG>(signature.size()), 0);
    return Succeeded(status) ? Win32Result::Success() : Failed(status);
}

}  // namespace kestrine::platform
