/*
 * Reads whole files into memory and writes them out as exact bytes, turning each failure into a
 * short reason. Reads keep "nothing there" apart from other failures, because callers act on the
 * difference. WriteOutputFile replaces what is at the path, while CreateNewFile refuses to touch
 * it.
 */
#include "tool_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace reflist {
namespace {

#ifdef _WIN32
// Stops Windows from turning each newline into a carriage return and newline on writing.
constexpr int kBinary = O_BINARY;
int WriteSome(int fd, const char* data, std::size_t size) {
    // _write takes an unsigned count and returns an int, so one call is capped at 1 GiB; the loop
    // in CreateNewFile writes the rest.
    return _write(fd, data, static_cast<unsigned>(size > 1u << 30 ? 1u << 30 : size));
}
#else
constexpr int kBinary = 0;
long WriteSome(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }
#endif

std::string Reason(int error) { return error == ENOENT ? "no such file" : std::strerror(error); }

}  // namespace

FileRead ReadInputFile(const std::string& path) {
    FileRead read;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // Only ENOENT counts as missing. A path that cannot be examined for another reason, such
        // as denied access, keeps missing false.
        read.missing = errno == ENOENT;
        read.why = Reason(errno);
        return read;
    }
    // Read as a stream, a folder opens on some systems and then fails mid-read.
    if (S_ISDIR(info.st_mode)) {
        read.why = "it is a folder";
        return read;
    }
    // Cleared so that an old error is not reported if the stream fails without setting errno.
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        read.why = errno ? Reason(errno) : "it cannot be opened";
        return read;
    }
    try {
        read.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        read.why = "a read failed";
        read.bytes.clear();
        return read;
    }
    if (file.bad()) {
        read.why = "a read failed";
        read.bytes.clear();
        return read;
    }
    read.ok = true;
    return read;
}

bool WriteOutputFile(const std::string& path, const std::string& bytes, std::string& why) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        why = Reason(errno);
        return false;
    }
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a full disk may show only here; the stream is tested after
    // it.
    file.close();
    if (!file) {
        why = "a write failed";
        return false;
    }
    return true;
}

bool CreateNewFile(const std::string& path, const std::string& bytes, bool ownerOnly, std::string& why) {
    const int mode = ownerOnly ? S_IRUSR | S_IWUSR : S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;
    // O_EXCL makes the existence test and the creation one step, so no other process can slip a
    // file in between. The process umask may narrow the mode further.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | kBinary, mode);
    if (fd < 0) {
        why = errno == EEXIST ? "it already exists" : Reason(errno);
        return false;
    }
    std::size_t done = 0;
    // One write may take only part of the data, so the loop goes on from done. Zero or an error
    // ends it, and the size check below reports the failure.
    while (done < bytes.size()) {
        const auto n = WriteSome(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    const bool closed = ::close(fd) == 0;
    if (done != bytes.size() || !closed) {
        why = "a write failed";
        // The file is this call's own, as O_EXCL proved, so removing the partial one destroys
        // nothing older and leaves the path free for another try.
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace reflist
