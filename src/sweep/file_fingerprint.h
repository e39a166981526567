#pragma once
// MD5 digests as the sweep compares them: 32 hexadecimal digits in capitals,
// or the empty text when there is no digest (any failure).
#include <functional>
#include <string>
#include <string_view>

#include "platform/hashing.h"

namespace kestrine {

// The digest of the bytes (the data's characters as their single-byte codes).
std::string HashBytes(std::string_view data);

// The digest of a file's whole content; empty when no file is at the path (a
// folder does not count) or it cannot be read. The file is read in chunks, so
// a file of any length hashes in constant memory; betweenChunks, when given,
// runs after every chunk.
std::string FileMD5(const std::wstring& path, const std::function<void()>& betweenChunks = {});

// The same digests from one provider context, for a caller that hashes many files.
class FileFingerprinter {
public:
    std::string HashBytes(std::string_view data) const;
    std::string FileMD5(const std::wstring& path, const std::function<void()>& betweenChunks = {});

private:
    platform::Md5Provider provider_;
};

}  // namespace kestrine
