#pragma once
// The one place that turns a pass's records into report lines. Every name
// that comes from the machine is written with its control characters made
// visible, so that no name can start a line of its own. Pure.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/scan_records.h"

namespace kestrine {

// The name with CR as "\r", LF as "\n", TAB as "\t" and every other
// character below 0x20 (and DEL, NEL and the Unicode line and paragraph
// separators) as "\x" and its code in two or four small hex digits.
std::wstring EscapeName(std::wstring_view name);

// "HKEY_LOCAL_MACHINE\..." for a key, the key and "\name" for a value, the
// path for a file, "file:stream" for a stream: as the backups name places.
std::wstring PlaceText(const ItemPlace& place);

// "Kestrine Version 3.0", "Reference List : N" and an empty line.
std::wstring RenderHeader(std::int32_t listNumber);
// The lines of one step of a pass, as the scan report shows them.
std::wstring RenderStep(const StepRecord& step, StreamScan streams);
// The pass's last lines: where its backups went, and "Pages Reset... Done!"
// without a line break (the next scan's two line breaks end it).
std::wstring RenderPassEnd(const std::wstring& backupFolder);
// A whole scan: the header, every step, and the end when it ran to it.
std::wstring RenderScan(const ScanRecords& scan);

// A check: the header, one "Found : " line for each trace found, or
// "Nothing found", then a "Would reset : " line for each page value that
// does not hold the reset address.
std::wstring RenderCheck(const ScanRecords& check);
// The report line that tells what became of one item of the step (a check's
// "Found : " line, in a check), without its line break; empty when it gave
// none. A counted key's line is its step's count.
std::wstring ItemLine(const StepRecord& step, const ScanItem& item, bool check);

// The separator a check's report begins with.
std::wstring CheckSeparatorLine();

}  // namespace kestrine
