/*
 * Computes MD5 digests with one provider context and a fresh hash object for each digest. OfBytes
 * and OfFile both start an Md5Computation, feed it pieces with Add and take the raw digest from
 * Finish. If the context was not acquired, Started is false and the digest comes back as nothing.
 * OfFile also reuses chunk_, so two threads must not run it on the same provider at once.
 */
#include "platform/hashing.h"

#include <windows.h>
#include <wincrypt.h>

#include <algorithm>
#include <memory>

namespace kestrine::platform {
namespace {

// HCRYPTHASH is a handle value, held as an opaque pointer.
struct CryptHashTag {
    static void Close(void* hash) { ::CryptDestroyHash(reinterpret_cast<HCRYPTHASH>(hash)); }
    static void* Invalid() { return nullptr; }
};

// One MD5 computation: its own hash object in the provider's context.
class Md5Computation {
public:
    explicit Md5Computation(HCRYPTPROV context) {
        HCRYPTHASH hash = 0;
        if (context != 0 && ::CryptCreateHash(context, CALG_MD5, 0, 0, &hash))
            hash_.reset(reinterpret_cast<void*>(hash));
    }

    // Has to be checked before Add or Finish, which use the hash handle as it is.
    bool Started() const { return hash_.valid(); }

    bool Add(const void* data, DWORD length) {
        return ::CryptHashData(Hash(), static_cast<const BYTE*>(data), length, 0) != 0;
    }

    // Ends the computation: once the hash value has been read, the hash object takes no more data.
    std::optional<std::string> Finish() {
        BYTE buffer[256] = {};
        DWORD length = sizeof buffer;
        if (!::CryptGetHashParam(Hash(), HP_HASHSIZE, buffer, &length, 0) || length == 0) return std::nullopt;
        // The size arrives as a little-endian DWORD, so MD5's 16 sits whole in the first byte.
        const DWORD size = buffer[0];
        // The call above set length to the 4 bytes it wrote; left so, the buffer would seem too
        // small for the digest.
        length = sizeof buffer;
        if (!::CryptGetHashParam(Hash(), HP_HASHVAL, buffer, &length, 0) || length < size) return std::nullopt;
        // Built with an explicit size because a digest may contain zero bytes.
        return std::string(reinterpret_cast<const char*>(buffer), size);
    }

private:
    HCRYPTHASH Hash() const { return reinterpret_cast<HCRYPTHASH>(hash_.get()); }
    OwnedHandle<CryptHashTag> hash_;
};

}  // namespace

void Md5Provider::ContextTag::Close(void* context) { ::CryptReleaseContext(reinterpret_cast<HCRYPTPROV>(context), 0); }

Md5Provider::Md5Provider() {
    HCRYPTPROV context = 0;
    if (::CryptAcquireContextW(&context, nullptr, MS_ENHANCED_PROV_W, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
        context_.reset(reinterpret_cast<void*>(context));
}

std::optional<std::string> Md5Provider::OfBytes(std::string_view data) const {
    Md5Computation md5(reinterpret_cast<HCRYPTPROV>(context_.get()));
    if (!md5.Started()) return std::nullopt;
    // CryptHashData takes a 32-bit length: larger data goes in pieces.
    std::size_t done = 0;
    // 600000 bytes go in as 262144, 262144 and 75712. Empty data still makes one pass, with a
    // length of 0.
    do {
        const std::size_t piece = std::min<std::size_t>(data.size() - done, kHashChunkBytes);
        if (!md5.Add(data.data() + done, static_cast<DWORD>(piece))) return std::nullopt;
        done += piece;
    } while (done < data.size());
    return md5.Finish();
}

std::optional<std::string> Md5Provider::OfFile(const std::wstring& path, const std::function<void()>& betweenChunks,
                                               const std::atomic<bool>* stop) {
    KernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return std::nullopt;
    Md5Computation md5(reinterpret_cast<HCRYPTPROV>(context_.get()));
    if (!md5.Started()) return std::nullopt;
    if (!chunk_) chunk_.reset(new char[kHashChunkBytes]);  // not zeroed: every byte used is read first
    char* const chunk = chunk_.get();
    for (;;) {
        DWORD got = 0;
        // A successful read of 0 bytes marks the end. A file of 300000 bytes gives 262144, 37856
        // and then 0, and stop is looked at only after the first of these.
        if (!::ReadFile(file.get(), chunk, static_cast<DWORD>(kHashChunkBytes), &got, nullptr))
            return std::nullopt;
        if (got == 0) break;
        if (!md5.Add(chunk, got)) return std::nullopt;
        if (betweenChunks) betweenChunks();
        // A short chunk is the last: only the read that says so is left.
        if (stop && got == kHashChunkBytes && stop->load(std::memory_order_relaxed)) return std::nullopt;
    }
    return md5.Finish();
}

}  // namespace kestrine::platform
