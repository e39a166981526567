#pragma once
// MD5 digests through the system's cryptographic provider ("Microsoft
// Enhanced Cryptographic Provider v1.0", PROV_RSA_FULL, no key store).
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/handles.h"

namespace kestrine::platform {

// A chunk that stays in a core's own cache between its read and its hash:
// eight workers hash 3-7 % faster with 256 KiB than with 1 MiB under Wine.
inline constexpr std::size_t kHashChunkBytes = 1 << 18;

// One acquired provider context, released when the object goes. Acquiring
// costs more than hashing a small file (about 7 ms under Wine), so a caller
// with many files keeps one; every digest has a hash object of its own.
class Md5Provider {
public:
    Md5Provider();
    Md5Provider(const Md5Provider&) = delete;
    Md5Provider& operator=(const Md5Provider&) = delete;
    bool Acquired() const { return context_.valid(); }

    // The digest bytes of the data, or nothing when a provider call fails.
    std::optional<std::string> OfBytes(std::string_view data) const;
    // The digest bytes of the file's whole content, fed to the provider in
    // chunks so that memory use does not grow with the file; nothing when the
    // file cannot be opened or read or a provider call fails. betweenChunks,
    // when given, runs after every chunk. Once stop, when given, is set, no
    // chunk after a whole one is read and the result is nothing: a file
    // shorter than a chunk is always hashed whole.
    // The chunk buffer is kept for the provider's next file.
    std::optional<std::string> OfFile(const std::wstring& path, const std::function<void()>& betweenChunks = {},
                                      const std::atomic<bool>* stop = nullptr);

private:
    struct ContextTag {
        static void Close(void* context);
        static void* Invalid() { return nullptr; }
    };
    OwnedHandle<ContextTag> context_;
    std::unique_ptr<char[]> chunk_;
};

}  // namespace kestrine::platform
