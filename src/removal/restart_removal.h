#pragma once
// The last resort for a hijacker's file that stays locked.
#include <string>

#include "core/report_sink.h"

namespace kestrine {

// Marks the file for deletion at the next restart and, when the system took
// the mark, writes "Will be removed at restart : " and the path. A failed
// mark writes nothing: the error line before it already tells the truth.
void MarkForRemovalAtRestart(const std::wstring& path, ReportSink& report);

}  // namespace kestrine
