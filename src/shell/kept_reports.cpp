/*
 * Writes each report to a file of its own in a protected folder and then deletes the oldest ones
 * beyond the limit. KeepReport runs the whole path: make the folder, find a free name, write,
 * list, delete. A failure before the file is written ends it quietly with an empty last path.
 */
#include "shell/kept_reports.h"

#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/folder_listing.h"
#include "platform/folders.h"
#include "platform/protected_folders.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "shell/kept_report_names.h"
#include "shell/log_file_text.h"

namespace kestrine {

namespace {
constexpr std::uint32_t kErrorFileExists = 80;
constexpr int kMostCopies = 99;
}  // namespace

std::wstring KeptReportsFolder() {
    const std::wstring programData = platform::ProgramDataFolder();
    if (programData.empty()) return {};
    return programData + (programData.back() == L'\\' ? L"" : L"\\") + L"Kestrine\\Logs";
}

void OpenKeptReportsFolder(void* owner) {
    const std::wstring folder = KeptReportsFolder();
    if (folder.empty() || !platform::CreateProtectedFolder(folder).ok) return;
    platform::ShellRequest request;
    request.owner = owner;
    request.file = folder;
    platform::ShellExecuteItem(request);  // nothing is said when no program opens it
}

// A limit of 0 stands for the default, not for keeping none. Missing clock functions are filled in
// here, because calling an empty std::function throws.
KeptReports::KeptReports(std::wstring folder, LogFile::Clock clock, std::size_t limit)
    : folder_(std::move(folder)), clock_(std::move(clock)), limit_(limit == 0 ? kKeptReportsLimit : limit) {
    if (!clock_.time) clock_.time = [] { return platform::CurrentTimeText(); };
    if (!clock_.date) clock_.date = [] { return platform::CurrentShortDateText(); };
}

void KeptReports::KeepReport(const std::wstring& reportText) {
    // Cleared first, so that a failed run does not leave the path of an earlier report.
    lastWritten_.clear();
    if (folder_.empty() || !platform::CreateProtectedFolder(folder_).ok) return;
    const std::string bytes = platform::WideToAnsi(LogEntryText(clock_.time(), clock_.date(), reportText));
    const platform::LocalTime now = platform::CurrentLocalTime();
    std::wstring written;
    // The time was read once, so all tries name the same second and differ only in the copy
    // number. Only a name already taken leads to the next try; another error would meet the next
    // name as well, so it ends the attempt.
    for (int copy = 1; copy <= kMostCopies && written.empty(); ++copy) {
        const std::wstring name = KeptReportName(now.year, now.month, now.day, now.hour, now.minute, now.second, copy);
        const platform::Win32Result result = platform::WriteNewFile(folder_ + L"\\" + name, bytes);
        if (result.ok) written = name;
        else if (result.error != kErrorFileExists) return;
    }
    if (written.empty()) return;
    lastWritten_ = folder_ + L"\\" + written;

    const platform::FolderListing listing = platform::ListFolder(folder_);
    // Folders and links are left out, so they neither count towards the limit nor get deleted.
    std::vector<std::wstring> files;
    for (const platform::FolderEntry& entry : listing.entries)
        if (!entry.IsFolder() && !entry.IsLink()) files.push_back(entry.name);
    // The result of a deletion is not looked at: a file that stays is listed and counted again
    // after the next report.
    for (const std::wstring& old : KeptReportsToRemove(files, written, limit_)) platform::DeleteFilePath(folder_ + L"\\" + old);
}

}  // namespace kestrine
