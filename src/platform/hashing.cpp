#include "platform/hashing.h"

#include <windows.h>
#include <wincrypt.h>

#include <algorithm>
#include <memory>

#include "platform/handles.h"

namespace kestrine::platform {
namespace {

// HCRYPTPROV and HCRYPTHASH are handle values, held here as opaque pointers.
struct CryptContextTag {
    static void Close(void* context) { ::CryptReleaseContext(reinterpret_cast<HCRYPTPROV>(context), 0); }
    static void* Invalid() { return nullptr; }
};
struct CryptHashTag {
    static void Close(void* hash) { ::CryptDestroyHash(reinterpret_cast<HCRYPTHASH>(hash)); }
    static void* Invalid() { return nullptr; }
};
using CryptContext = OwnedHandle<CryptContextTag>;
using CryptHash = OwnedHandle<CryptHashTag>;

// One MD5 computation: a context of its own and one hash object.
class Md5Computation {
public:
    Md5Computation() {
        HCRYPTPROV context = 0;
        if (!::CryptAcquireContextW(&context, nullptr, MS_ENHANCED_PROV_W, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
            return;
        context_.reset(reinterpret_cast<void*>(context));
        HCRYPTHASH hash = 0;
        if (!::CryptCreateHash(context, CALG_MD5, 0, 0, &hash)) return;
        hash_.reset(reinterpret_cast<void*>(hash));
    }

    bool Started() const { return hash_.valid(); }

    bool Add(const void* data, DWORD length) {
        return ::CryptHashData(Hash(), static_cast<const BYTE*>(data), length, 0) != 0;
    }

    std::optional<std::string> Finish() {
        BYTE buffer[256] = {};
        DWORD length = sizeof buffer;
        if (!::CryptGetHashParam(Hash(), HP_HASHSIZE, buffer, &length, 0) || length == 0) return std::nullopt;
        const DWORD size = buffer[0];
        length = sizeof buffer;
        if (!::CryptGetHashParam(Hash(), HP_HASHVAL, buffer, &length, 0) || length < size) return std::nullopt;
        return std::string(reinterpret_cast<const char*>(buffer), size);
    }

private:
    HCRYPTHASH Hash() const { return reinterpret_cast<HCRYPTHASH>(hash_.get()); }
    CryptContext context_;
    CryptHash hash_;
};

}  // namespace

std::optional<std::string> Md5OfBytes(std::string_view data) {
    Md5Computation md5;
    if (!md5.Started()) return std::nullopt;
    // CryptHashData takes a 32-bit length: larger data goes in pieces.
    std::size_t done = 0;
    do {
        const std::size_t piece = std::min<std::size_t>(data.size() - done, kHashChunkBytes);
        if (!md5.Add(data.data() + done, static_cast<DWORD>(piece))) return std::nullopt;
        done += piece;
    } while (done < data.size());
    return md5.Finish();
}

std::optional<std::string> Md5OfFile(const std::wstring& path, const std::function<void()>& betweenChunks) {
    KernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return std::nullopt;
    Md5Computation md5;
    if (!md5.Started()) return std::nullopt;
    const auto chunk = std::make_unique<char[]>(kHashChunkBytes);
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), chunk.get(), static_cast<DWORD>(kHashChunkBytes), &got, nullptr))
            return std::nullopt;
        if (got == 0) break;
        if (!md5.Add(chunk.get(), got)) return std::nullopt;
        if (betweenChunks) betweenChunks();
    }
    return md5.Finish();
}

}  // namespace kestrine::platform
