#pragma once
// The names of the kept reports, "KS 2026-12-25 15-04-05.txt" (a second
// report in the same second gets " (2)"), and which of them go when there
// are more than the folder keeps. Pure.
#include <cstddef>
#include <string>
#include <vector>

namespace kestrine {

inline constexpr std::size_t kKeptReportsLimit = 50;

// copy 1 is the plain name; copy 2 and later add " (copy)".
std::wstring KeptReportName(int year, int month, int day, int hour, int minute, int second, int copy = 1);

// The names among those given that are kept reports beyond the newest
// limit, oldest first. Names of any other form are never chosen, and
// neither is the report just written, even when the clock went back.
std::vector<std::wstring> KeptReportsToRemove(const std::vector<std::wstring>& names, const std::wstring& justWritten,
                                              std::size_t limit = kKeptReportsLimit);

}  // namespace kestrine
