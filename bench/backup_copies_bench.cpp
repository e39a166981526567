// The backups of a pass's 50 matched files, shaped like those of a real PC
// (lengths log-normal, median 108 KB, the largest 26 MB, fixed seed): saved
// one after another (SaveFile), and copied on a pool of min(cores, 8)
// workers with each copy listed in order (CopyAhead, then ListCopy), as the
// sweep's acting half does. Best and median of seven, taken in turns so
// that a busy moment of the disk weighs on both alike; the listing alone
// (rename, manifest line appended and flushed) is what stays one after
// another.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "backup/backup_session.h"
#include "platform/file_hash_pool.h"
#include "platform/hashing.h"
#include "test_support.h"

namespace {

using namespace kestrine;

double Now() {
    LARGE_INTEGER f, t;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

struct Figures {
    std::vector<double> runs;
    void Add(double ms) { runs.push_back(ms); }
    double Best() const { return *std::min_element(runs.begin(), runs.end()); }
    double Median() const {
        std::vector<double> sorted = runs;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

}  // namespace

int main() {
    testing::ScratchFolder scratch(L"backup-copies-bench");
    std::mt19937 random(20260131);
    std::lognormal_distribution<double> lengths(std::log(108.0 * 1024), 1.58);
    std::vector<std::wstring> files;
    double mb = 0;
    for (int i = 0; i < 50; ++i) {
        const auto length = static_cast<std::size_t>(std::min(lengths(random), 26.0 * 1024 * 1024));
        std::string bytes(length, '\0');
        for (std::size_t k = 0; k < length; k += 512) bytes[k] = static_cast<char>(i + k / 512);
        files.push_back(scratch / (L"matched" + std::to_wstring(i) + L".dll"));
        testing::WriteFileBytes(files.back(), bytes);
        mb += static_cast<double>(length) / 1e6;
    }
    const std::size_t workers = std::min<std::size_t>(platform::ProcessorCount(), 8);
    std::printf("processors: %zu, workers: %zu, 50 files, %.1f MB\n", platform::ProcessorCount(), workers, mb);

    BackupSession session(scratch / L"Backups");
    Figures serial, pooled, listing;
    for (int run = 0; run < 7; ++run) {
        session.BeginPass();
        double start = Now();
        for (const std::wstring& file : files)
            if (!session.SaveFile(file)) {
                std::printf("a file could not be saved\n");
                return 1;
            }
        serial.Add(Now() - start);

        session.BeginPass();
        start = Now();
        if (!session.ReadyCopies()) {
            std::printf("no copies are made ahead\n");
            return 1;
        }
        std::vector<std::unique_ptr<FileCopy>> copies(files.size());
        double listed = 0;
        {
            platform::FileHashPool pool(workers);
            for (std::size_t i = 0; i < files.size(); ++i)
                pool.Run([&, i](const platform::Md5Provider& md5) { copies[i] = session.CopyAhead(files[i], md5); });
            for (std::size_t i = 0; i < files.size(); ++i) {
                while (!pool.TakeNext(1000)) {
                }
                const double before = Now();
                if (!session.ListCopy(files[i], std::move(copies[i]))) {
                    std::printf("a copy could not be listed\n");
                    return 1;
                }
                listed += Now() - before;
            }
        }
        pooled.Add(Now() - start);
        listing.Add(listed);
    }
    std::printf("one after another (SaveFile)            %7.1f / %7.1f ms\n", serial.Best(), serial.Median());
    std::printf("copied on the pool, listed in order     %7.1f / %7.1f ms\n", pooled.Best(), pooled.Median());
    std::printf("  of which the listing                  %7.1f / %7.1f ms\n", listing.Best(), listing.Median());
    std::printf("one after another / pool (best)         %7.2f times\n", serial.Best() / pooled.Best());
    return 0;
}
