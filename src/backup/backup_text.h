#pragma once
// The text of a backup folder: .reg files in the Registry Editor's export
// format, the manifest and the neutral names of saved files.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrine {

struct RegValueRecord {
    std::wstring name;  // empty for the key's default value
    std::uint32_t type = 0;
    std::vector<std::uint8_t> bytes;
};

struct RegKeyRecord {
    std::wstring path;  // from the root's long name: "HKEY_LOCAL_MACHINE\..."
    std::vector<RegValueRecord> values;
};

// One value's line, without its line break: a well-formed string as "...",
// a four-byte DWORD as dword:, everything else as hex bytes with its type
// (plain hex: for REG_BINARY), wrapped the way the Registry Editor wraps.
std::wstring RegValueLine(const RegValueRecord& value);
// The whole file: the version 5.00 header, then each key's section.
std::wstring RegFileText(const std::vector<RegKeyRecord>& keys);

// False when a key's path or a value's name holds what a line of the file
// cannot carry (CR, LF or NUL): written raw, it would start lines of its own.
bool NamesFitRegFile(const std::vector<RegKeyRecord>& keys);

// True when the value is the REG_SZ of exactly this text.
bool HoldsString(const RegValueRecord& value, const std::wstring& text);

// Text as UTF-16LE bytes behind the byte-order mark, and back. Decoding
// fails on a missing mark or an odd length.
std::string Utf16FileBytes(const std::wstring& text);
std::optional<std::wstring> TextOfUtf16File(const std::string& bytes);

enum class BackupKind { File, Key, Value };

// What a file put back gets again besides its bytes.
struct SavedFileStamp {
    std::uint32_t attributes = 0;
    std::uint64_t created = 0;  // FILETIME ticks
    std::uint64_t written = 0;
};

struct ManifestEntry {
    BackupKind kind = BackupKind::File;
    std::wstring place;  // the file's path, or the key's (and value's) full name
    std::uint64_t size = 0;  // files only
    std::wstring md5;        // files only, 32 hex digits
    std::wstring name;       // in the backup folder
    std::optional<SavedFileStamp> stamp;  // files; not in manifests of older passes
    std::wstring accessList;              // keys: the key's DACL as SDDL; empty when not recorded
};

// One line of backup.txt, with its line break: kind, place, size, MD5 and
// name, separated by tabs; then a file's attributes (hex) and creation and
// write times, or a key's access list. A place that holds a character below
// 0x20 (a key or value name may hold a TAB, CR or LF) is written escaped, after
// a "*", and read back exactly; any other place is written as it is.
std::wstring ManifestLine(const ManifestEntry& entry);
// The entries of a whole manifest; lines that are not entries are skipped,
// and so is a last line without its line break (a write that was cut short).
std::vector<ManifestEntry> ParseManifest(const std::wstring& text);

// The name of the numbered item in its folder: files get no ending a double
// click would run, keys and values are .reg files.
std::wstring BackupItemName(std::size_t number, BackupKind kind);

// The folder of a pass started at this local time: "2026-12-22 07-45-03".
std::wstring BackupFolderName(int year, int month, int day, int hour, int minute, int second);

}  // namespace kestrine
