#include "shell/kept_reports.h"

#include <vector>

#include "backup/own_folders.h"
#include "core/report_renderer.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/folder_listing.h"
#include "platform/folders.h"
#include "platform/held_folder.h"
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

std::vector<OwnFolderNote> OpenKeptReportsFolder(void* owner, OwnFolders& owners) {
    const std::wstring folder = KeptReportsFolder();
    if (folder.empty()) return {};
    const HeldOwnFolders own = owners.Hold(folder);
    if (own.ok) {
        platform::ShellRequest request;
        request.owner = owner;
        request.file = folder;
        platform::ShellExecuteItem(request);  // nothing is said when no program opens it
    }
    return own.notes;
}

KeptReports::KeptReports(std::wstring folder, LogFile::EntryStamp stamp, std::size_t limit, OwnFolders* owners)
    : folder_(std::move(folder)), stamp_(MachineStamp(std::move(stamp))), limit_(limit == 0 ? kKeptReportsLimit : limit),
      owners_(owners) {
    if (!owners_) owners_ = &ownOwners_.emplace(DataFolderAbove(folder_));
}

void KeptReports::KeepReport(const std::wstring& reportText) {
    lastWritten_.clear();
    if (folder_.empty()) return;
    // Written and pruned only while Kestrine and its Logs are held as the
    // program's own: a squatter (a link to another folder, say) is moved
    // aside first, so it gets no report and loses none of its files.
    const HeldOwnFolders own = owners_->Hold(folder_);
    if (!own.ok) return;
    const platform::HeldFolder& held = own.held.back();
    std::wstring text = reportText;
    for (const OwnFolderNote& note : own.notes)
        if (!note.movedTo.empty()) text += L"\r\n" + OwnFolderLine(note);
    const std::string bytes = platform::WideToAnsi(LogEntryText(stamp_.time(), stamp_.date(), stamp_.system(), text));
    const platform::LocalTime now = platform::CurrentLocalTime();
    std::wstring written;
    for (int copy = 1; copy <= kMostCopies && written.empty(); ++copy) {
        const std::wstring name = KeptReportName(now.year, now.month, now.day, now.hour, now.minute, now.second, copy);
        const platform::Win32Result result = platform::WriteNewFile(folder_ + L"\\" + name, bytes);
        if (result.ok) written = name;
        else if (result.error != kErrorFileExists) return;
    }
    if (written.empty()) return;
    lastWritten_ = folder_ + L"\\" + written;

    const platform::FolderListing listing = platform::ListFolder(folder_);
    std::vector<std::wstring> files;
    for (const platform::FolderEntry& entry : listing.entries)
        if (!entry.IsFolder() && !entry.IsLink()) files.push_back(entry.name);
    // Each through the handle it was checked on: a plain file of this folder with one name.
    for (const std::wstring& old : KeptReportsToRemove(files, written, limit_)) held.DeletePlainFile(old);
}

}  // namespace kestrine
