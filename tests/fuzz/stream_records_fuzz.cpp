// Fuzz target: ParseStreamRecords on any bytes must stay inside the buffer
// (the sanitizers watch every read) and give only records that fit in it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fixtures/stream_fixture/stream_record_bytes.h"
#include "streams/stream_records.h"

namespace {

void CheckOne(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly that size on the heap, so a read past it is caught.
    std::vector<unsigned char> exact(data, data + size);
    const auto records = kestrine::ParseStreamRecords(exact.empty() ? nullptr : exact.data(), exact.size());
    std::size_t bytes = 0;
    for (const auto& r : records) bytes += kestrine::kStreamRecordHeaderBytes + r.name.size() * 2;
    if (bytes > size) std::abort();  // every record lies in the buffer, and no two share bytes
    (void)kestrine::BareStreamName(records.empty() ? std::wstring() : records.back().name);
}

std::vector<std::vector<unsigned char>> Seeds() {
    using kestrine::testing::RawStreamRecord;
    using kestrine::testing::StreamRecordBytes;
    return {
        StreamRecordBytes({{L"::$DATA", 10}}),
        StreamRecordBytes({{L"::$DATA", 10}, {L":encryptable:$DATA", 0}, {L":x.exe:$DATA", 1024}}),
        StreamRecordBytes({{L":big:$DATA", (std::uint64_t{1} << 32) + 100}}),
        StreamRecordBytes({{L":" + std::wstring(200, L'n') + L":$DATA", 5}, {L":b:$DATA", 1}}),
        StreamRecordBytes({{L":a:$DATA", 1, 8u}, {L":b:$DATA", 2}}),
        StreamRecordBytes({{L":a:$DATA", 1, std::nullopt, 0xFFFFFFF0u}}),
    };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckOne(data, size);
    return 0;
}

#ifdef KESTRINE_MUTATION_LOOP
// Without libFuzzer: the seeds, then a fixed count of mutations of them
// (flipped bytes, overwritten offsets and lengths, cuts and growth), from a
// fixed seed so every run checks the same inputs.
int main(int argc, char** argv) {
    const unsigned long runs = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
    std::mt19937 random(argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1u);
    const auto seeds = Seeds();
    for (const auto& s : seeds) CheckOne(s.data(), s.size());
    for (unsigned long i = 0; i < runs; ++i) {
        std::vector<unsigned char> input = seeds[random() % seeds.size()];
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            switch (random() % 4) {
                case 0:
                    if (!input.empty()) input[random() % input.size()] ^= static_cast<unsigned char>(1u << (random() % 8));
                    break;
                case 1:
                    if (input.size() >= 4) {
                        const std::size_t at = random() % (input.size() - 3);
                        const std::uint32_t v = random() % 3 == 0 ? 0xFFFFFFFFu - random() % 64 : random() % 512;
                        std::memcpy(&input[at], &v, 4);
                    }
                    break;
                case 2: input.resize(input.empty() ? 0 : random() % (input.size() + 1)); break;
                case 3: input.resize(input.size() + random() % 64, static_cast<unsigned char>(random())); break;
            }
        }
        CheckOne(input.data(), input.size());
    }
    std::printf("stream_records_fuzz: %lu mutated inputs, no fault\n", runs);
    return 0;
}
#else
// libFuzzer's entry has main; "--write-seeds DIR" first writes the seed corpus.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (*argc >= 3 && std::strcmp((*argv)[1], "--write-seeds") == 0) {
        // A fresh corpus every run, so each run mutates the same seeds.
        const std::filesystem::path dir = (*argv)[2];
        std::error_code error;
        std::filesystem::remove_all(dir, error);
        if (!std::filesystem::create_directories(dir, error)) std::exit(1);
        int n = 0;
        for (const auto& s : Seeds()) {
            const std::string path = (dir / ("seed" + std::to_string(n++))).string();
            std::FILE* f = std::fopen(path.c_str(), "wb");
            if (f == nullptr) std::exit(1);
            std::fwrite(s.data(), 1, s.size(), f);
            std::fclose(f);
        }
        std::exit(0);
    }
    return 0;
}
#endif
