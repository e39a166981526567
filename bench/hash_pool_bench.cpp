// How the file hash pool scales with its workers: 96 generated files of 4 MiB
// (384 MiB, in the page cache after the first pass) hashed one after another
// by FileMD5, then on pools of 1, 2, 4 and 8 workers, their digests taken in
// order; best of three each, with the MD5 of one in-memory 4 MiB buffer for
// the speed of MD5 alone.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_hash_pool.h"
#include "platform/hashing.h"
#include "reflist/digest_text.h"
#include "sweep/file_fingerprint.h"
#include "test_support.h"

namespace {

using namespace kestrine;

constexpr int kFiles = 96;
constexpr std::size_t kLength = 4u << 20;

double Now() {
    LARGE_INTEGER f, t;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

template <typename Run>
double BestOfThree(Run run) {
    double best = 1e99;
    for (int k = 0; k < 3; ++k) {
        const double start = Now();
        if (!run()) return -1;
        best = std::min(best, Now() - start);
    }
    return best;
}

}  // namespace

int main() {
    testing::ScratchFolder scratch(L"hash-pool-bench");
    std::vector<std::wstring> paths;
    std::string bytes(kLength, '\0');
    for (int i = 0; i < kFiles; ++i) {
        for (std::size_t k = 0; k < kLength; k += 8) bytes[k] = static_cast<char>(i * 31 + k / 4096);
        paths.push_back(scratch / (L"f" + std::to_wstring(i) + L".dll"));
        testing::WriteFileBytes(paths.back(), bytes);
    }
    std::vector<std::string> serial;
    for (const std::wstring& path : paths) serial.push_back(FileMD5(path));
    if (std::count(serial.begin(), serial.end(), std::string()) > 0) {
        std::printf("the generated files could not be hashed\n");
        return 1;
    }
    const double mib = static_cast<double>(kFiles) * kLength / (1 << 20);
    const auto rate = [&](const char* what, double ms, double size) {
        std::printf("%-24s %8.1f ms  %7.0f MiB/s\n", what, ms, size / (ms / 1000.0));
    };
    platform::Md5Provider provider;
    rate("MD5 of 4 MiB in memory", BestOfThree([&] { return provider.OfBytes(bytes).has_value(); }), 4.0);
    FileFingerprinter fingerprints;
    rate("one after another", BestOfThree([&] {
             for (const std::wstring& path : paths)
                 if (fingerprints.FileMD5(path).empty()) return false;
             return true;
         }), mib);
    std::printf("processors: %zu\n", platform::ProcessorCount());
    for (const std::size_t workers : {std::size_t{1}, std::size_t{2}, std::size_t{4}, std::size_t{8}}) {
        const double ms = BestOfThree([&] {
            platform::FileHashPool pool(workers);
            for (const std::wstring& path : paths) pool.Add(path);
            for (const std::string& expected : serial) {
                std::optional<platform::PooledDigest> taken;
                while (!taken) taken = pool.TakeNext(1000);
                if (!taken->digest || DigestText(*taken->digest) != expected) return false;
            }
            return true;
        });
        if (ms < 0) {
            std::printf("the pool's digests differ from the serial ones\n");
            return 1;
        }
        const std::string what = "pool of " + std::to_string(workers);
        rate(what.c_str(), ms, mib);
    }
    return 0;
}
