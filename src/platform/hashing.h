#pragma once
// MD5 digests through the system's cryptographic provider ("Microsoft
// Enhanced Cryptographic Provider v1.0", PROV_RSA_FULL, no key store).
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kestrine::platform {

// The digest bytes of the data, or nothing when any provider call fails.
std::optional<std::string> Md5OfBytes(std::string_view data);

// The digest bytes of the file's whole content, fed to the provider in
// chunks so that memory use does not grow with the file; nothing when the
// file cannot be opened or read or a provider call fails. betweenChunks, when
// given, runs after every chunk.
inline constexpr std::size_t kHashChunkBytes = 1 << 20;
std::optional<std::string> Md5OfFile(const std::wstring& path, const std::function<void()>& betweenChunks = {});

}  // namespace kestrine::platform
