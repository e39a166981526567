#pragma once
// The run's records as one JSON document, for the tools that run the
// program on many PCs: what was found and done in each scan, by the same
// records the report is rendered from. Every name is written exactly, as a
// JSON string in UTF-8, so no name can make another field. Pure.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/scan_records.h"

namespace kestrine {

// What the document says of the run around its scans.
struct RunFacts {
    std::wstring program;   // the program's version, "3.0"
    std::wstring computer;
    std::wstring user;
    bool elevated = false;
    std::wstring windows;   // "10.0.19045"
    std::wstring bitness;   // "64-bit"
    std::wstring started;   // UTC, ISO 8601
    std::wstring ended;
    std::int32_t listNumber = 0;
    std::size_t listEntries = 0;  // size and digest entries
    bool check = false;     // "/check": the scans are the one check
    int exitCode = 0;
};

// The document, UTF-8, ending with a line break.
std::string ResultJson(const RunFacts& facts, const std::vector<ScanRecords>& scans);

// The field values of an item's kind, outcome and backup, as the document writes them.
const char* KindName(ItemKind kind);
const char* OutcomeName(Outcome outcome);
const char* BackupName(BackupState backup);

}  // namespace kestrine
