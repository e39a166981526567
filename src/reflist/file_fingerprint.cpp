/*
 * Gives the MD5 of bytes in memory or of a file, written out by DigestText. An empty string means
 * there is no digest, whether the file is missing or the hashing gave none.
 */
#include "reflist/file_fingerprint.h"

#include "platform/files.h"
#include "platform/hashing.h"
#include "reflist/digest_text.h"

namespace kestrine {

std::string HashBytes(std::string_view data) {
    const auto digest = platform::Md5OfBytes(data);
    return digest ? DigestText(*digest) : std::string();
}

std::string FileMD5(const std::wstring& path, const std::function<void()>& betweenChunks) {
    if (!platform::FileExists(path)) return std::string();
    const auto digest = platform::Md5OfFile(path, betweenChunks);
    return digest ? DigestText(*digest) : std::string();
}

}  // namespace kestrine
