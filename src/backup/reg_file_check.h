#pragma once
// What a saved .reg file would write when imported, checked before it is:
// the import runs as administrator and writes wherever the file's sections say.
#include <string>

#include "backup/backup_text.h"

namespace kestrine {

// True when the text is the Registry Editor's version 5.00 format and writes
// only the item's own place: for a key, every section lies at or under it; for
// a value, the file has one section holding just that value, and the section
// and the value's name make up the place.
bool RegFileStaysInPlace(const std::wstring& text, BackupKind kind, const std::wstring& place);

// The key of the file's first section ("HKEY_...\..."); empty when it has none.
std::wstring FirstSection(const std::wstring& text);

}  // namespace kestrine
