/*
 * Builds the file names of kept reports and picks the ones to delete when there are too many.
 * ReadName takes a name apart by the same pattern KeptReportName writes, and names that do not fit
 * are left out of both the count and the choice. Nothing here touches the disk.
 */
#include "shell/kept_report_names.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <tuple>

#include "backup/backup_text.h"

namespace kestrine {
namespace {

constexpr std::wstring_view kPrefix = L"KS ";
constexpr std::wstring_view kEnding = L".txt";
constexpr std::wstring_view kTimePattern = L"0000-00-00 00-00-00";  // 0: a digit

// The copy number is compared as a number, so " (10)" comes after " (2)", which a comparison of
// the names would reverse.
struct KeptName {
    std::wstring time;  // sorts as the time it names
    int copy = 1;
    std::wstring name;
    bool operator<(const KeptName& o) const { return std::tie(time, copy, name) < std::tie(o.time, o.copy, o.name); }
};

std::optional<KeptName> ReadName(const std::wstring& name) {
    const std::wstring_view text(name);
    // At least 3 + 19 + 4 = 26 characters, so the pieces cut out below exist and do not overlap.
    if (text.size() < kPrefix.size() + kTimePattern.size() + kEnding.size()) return std::nullopt;
    if (text.substr(0, kPrefix.size()) != kPrefix || text.substr(text.size() - kEnding.size()) != kEnding)
        return std::nullopt;
    const std::wstring_view time = text.substr(kPrefix.size(), kTimePattern.size());
    for (std::size_t i = 0; i < time.size(); ++i) {
        const bool digit = time[i] >= L'0' && time[i] <= L'9';
        // Only the shape is compared, digit for digit and mark for mark; whether month or hour is
        // in range is not looked at.
        if (kTimePattern[i] == L'0' ? !digit : time[i] != kTimePattern[i]) return std::nullopt;
    }
    KeptName kept{std::wstring(time), 1, name};
    std::wstring_view rest = text.substr(kPrefix.size() + time.size());
    rest.remove_suffix(kEnding.size());
    if (rest.empty()) return kept;
    // " (n)" with n from 2 on.
    if (rest.size() < 4 || rest.substr(0, 2) != L" (" || rest.back() != L')' || rest.size() > 8) return std::nullopt;
    // The length test above leaves at most five digits, so the number cannot overflow. " (12)"
    // gives 1, then 1 * 10 + 2 = 12.
    int copy = 0;
    for (wchar_t c : rest.substr(2, rest.size() - 3)) {
        if (c < L'0' || c > L'9') return std::nullopt;
        copy = copy * 10 + (c - L'0');
    }
    // The first report of a second has no number, so " (1)" is not a name KeptReportName gives.
    if (copy < 2) return std::nullopt;
    kept.copy = copy;
    return kept;
}

}  // namespace

std::wstring KeptReportName(int year, int month, int day, int hour, int minute, int second, int copy) {
    std::wstring name = std::wstring(kPrefix) + BackupFolderName(year, month, day, hour, minute, second);
    if (copy > 1) name += L" (" + std::to_wstring(copy) + L")";
    return name + std::wstring(kEnding);
}

std::vector<std::wstring> KeptReportsToRemove(const std::vector<std::wstring>& names, const std::wstring& justWritten,
                                              std::size_t limit) {
    std::vector<KeptName> kept;
    for (const std::wstring& name : names)
        if (auto read = ReadName(name)) kept.push_back(std::move(*read));
    if (kept.size() <= limit) return {};
    std::sort(kept.begin(), kept.end());
    std::vector<std::wstring> remove;
    // The newest limit stay. The one just written stays whatever its name
    // says (a clock set back), and the next oldest goes in its place.
    std::size_t toRemove = kept.size() - limit;
    // Runs from the oldest on. With 52 names and a limit of 50 the two oldest go; if the report
    // just written sorts first, it is skipped and the second and third go.
    for (const KeptName& name : kept) {
        if (toRemove == 0) break;
        if (name.name == justWritten) continue;
        remove.push_back(name.name);
        --toRemove;
    }
    return remove;
}

}  // namespace kestrine
