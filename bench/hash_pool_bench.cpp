// How the file hash pool scales with its workers, on two sets of generated
// files in the page cache: 96 of 4 MiB (MD5 bound) and 2,048 of 128 KiB (the
// opening and closing of each file count). Each set is hashed one file after
// another by FileMD5, then on pools of 1, 2, 4 and 8 workers with the digests
// taken in order; best of three each, beside the MD5 of one in-memory 4 MiB
// buffer for the speed of MD5 alone.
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

// Hashes the set every way; false when a digest differs from the serial one.
bool Measure(const char* set, const std::vector<std::wstring>& paths, double mib) {
    std::vector<std::string> serial;
    for (const std::wstring& path : paths) serial.push_back(FileMD5(path));
    if (std::count(serial.begin(), serial.end(), std::string()) > 0) {
        std::printf("the generated files could not be hashed\n");
        return false;
    }
    const auto rate = [&](const std::string& what, double ms) {
        std::printf("%-10s %-20s %8.1f ms  %7.0f MiB/s  %6.1f us a file\n", set, what.c_str(), ms,
                    mib / (ms / 1000.0), 1000.0 * ms / static_cast<double>(paths.size()));
    };
    FileFingerprinter fingerprints;
    rate("one after another", BestOfThree([&] {
             for (const std::wstring& path : paths)
                 if (fingerprints.FileMD5(path).empty()) return false;
             return true;
         }));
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
            return false;
        }
        rate("pool of " + std::to_string(workers), ms);
    }
    return true;
}

int main() {
    testing::ScratchFolder scratch(L"hash-pool-bench");
    const auto generate = [&](int count, std::size_t length, const wchar_t* stem) {
        std::vector<std::wstring> paths;
        std::string bytes(length, '\0');
        for (int i = 0; i < count; ++i) {
            for (std::size_t k = 0; k < length; k += 8) bytes[k] = static_cast<char>(i * 31 + k / 4096);
            bytes[0] = static_cast<char>(i);
            bytes[1] = static_cast<char>(i >> 8);
            paths.push_back(scratch / (stem + std::to_wstring(i) + L".dll"));
            testing::WriteFileBytes(paths.back(), bytes);
        }
        return paths;
    };
    std::printf("processors: %zu\n", platform::ProcessorCount());
    platform::Md5Provider provider;
    const std::string buffer(4u << 20, 'x');
    const double md5 = BestOfThree([&] { return provider.OfBytes(buffer).has_value(); });
    std::printf("MD5 of 4 MiB in memory: %.1f ms, %.0f MiB/s\n", md5, 4.0 / (md5 / 1000.0));
    if (!Measure("4 MiB", generate(96, 4u << 20, L"large"), 384.0)) return 1;
    if (!Measure("128 KiB", generate(2048, 128u << 10, L"small"), 256.0)) return 1;
    return 0;
}
