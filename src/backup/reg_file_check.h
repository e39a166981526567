#pragma once
// A saved .reg file read back for a restore, which writes what it says as
// administrator: only a file exactly as the program writes it is read, and
// only when it writes nothing but the item's own place.
#include <optional>
#include <string>
#include <vector>

#include "backup/backup_text.h"

namespace kestrine {

// The keys and values of a file that RegFileText would write byte for byte
// from them: the version 5.00 header, each section header, "name"= and @=
// lines, hex lists continued only by a trailing backslash after a comma,
// every line ended by CR LF. Nothing for anything else: a comment, a NUL, a
// lone CR or LF, a continuation after a line that is no hex list, a string
// the writer would have written as hex, or a line longer than it makes.
std::optional<std::vector<RegKeyRecord>> ReadSavedRegFile(const std::wstring& text);

// True when the keys write only the item's own place: for a key, the first
// section is the place and every other lies below it (none below a registry
// link, which is saved without what it points to); for a value, one section
// holding just that value, the section and the value's name making up the
// place. Compared without case, as the registry compares names.
bool RegFileStaysInPlace(const std::vector<RegKeyRecord>& keys, BackupKind kind, const std::wstring& place);

// The key of a link: it holds a REG_LINK value "SymbolicLinkValue".
bool IsLinkRecord(const RegKeyRecord& key);

}  // namespace kestrine
