/*
 * Turns MD5 digests of bytes or files into comparable text, with failure as empty text. The free
 * functions build a fingerprinter for each call.
 */
#include "sweep/file_fingerprint.h"

#include "platform/files.h"
#include "reflist/digest_text.h"

namespace kestrine {

std::string FileFingerprinter::HashBytes(std::string_view data) const {
    const auto digest = provider_.OfBytes(data);
    return digest ? DigestText(*digest) : std::string();
}

std::string FileFingerprinter::FileMD5(const std::wstring& path, const std::function<void()>& betweenChunks) {
    // Tested first, so that a path without a file never reaches the provider.
    if (!platform::FileExists(path)) return std::string();
    const auto digest = provider_.OfFile(path, betweenChunks);
    return digest ? DigestText(*digest) : std::string();
}

std::string HashBytes(std::string_view data) { return FileFingerprinter().HashBytes(data); }

std::string FileMD5(const std::wstring& path, const std::function<void()>& betweenChunks) {
    return FileFingerprinter().FileMD5(path, betweenChunks);
}

}  // namespace kestrine
