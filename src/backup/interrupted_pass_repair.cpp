#include "backup/interrupted_pass_repair.h"

#include <optional>

#include "backup/backup_restore.h"
#include "backup/backup_text.h"
#include "backup/journal_text.h"
#include "core/report_renderer.h"
#include "platform/access_lists.h"
#include "platform/files.h"
#include "platform/folder_listing.h"
#include "removal/registry_helpers.h"

namespace kestrine {
namespace {

using platform::RegistryRoot;

constexpr const wchar_t* kRepaired = L"Repaired after an interrupted run : access list of ";
constexpr const wchar_t* kNotRepaired = L"Not Repaired after an interrupted run : access list of ";
constexpr const wchar_t* kUnknownStep = L"Not Repaired after an interrupted run (a step Kestrine does not know) : ";
constexpr const wchar_t* kDamaged = L"Not Repaired after an interrupted run (a damaged journal) : ";
constexpr const wchar_t* kNotOurs =
    L"Journal of an interrupted run ignored (its folder can be changed by other users) : ";

struct KeyAt {
    RegistryRoot root;
    std::wstring path;
};

std::optional<KeyAt> KeyOfPlace(const std::wstring& place) {
    const std::wstring machine = L"HKEY_LOCAL_MACHINE\\";
    const std::wstring user = L"HKEY_CURRENT_USER\\";
    if (place.size() > machine.size() && place.compare(0, machine.size(), machine) == 0)
        return KeyAt{RegistryRoot::LocalMachine, place.substr(machine.size())};
    if (place.size() > user.size() && place.compare(0, user.size(), user) == 0)
        return KeyAt{RegistryRoot::CurrentUser, place.substr(user.size())};
    return std::nullopt;
}

std::wstring Line(const wchar_t* what, const std::wstring& name) { return what + EscapeName(name) + L"\r\n"; }

// The lines of one journal's repairs.
void RepairJournal(const std::wstring& file, std::vector<std::wstring>& lines) {
    platform::FileBytes read = platform::ReadWholeFile(file);
    // A journal cut short may end inside a character; the lines before it count.
    if (read.result.ok && read.bytes.size() % 2 != 0) read.bytes.pop_back();
    const auto text = read.result.ok ? TextOfUtf16File(read.bytes) : std::nullopt;
    if (!text) {
        lines.push_back(Line(kDamaged, file));
        return;
    }
    const JournalReading reading = ReadJournal(*text);
    for (const JournalStep& step : reading.unfinished) {
        const auto key = KeyOfPlace(step.keyPlace);
        if (!key) {
            lines.push_back(Line(kUnknownStep, step.keyPlace));
            continue;
        }
        // Deleted before the run ended: nothing is left to put back.
        if (KeyIsGone(key->root, key->path)) continue;
        // Whatever a link now at the place points to was never opened up.
        const bool put =
            !IsRegistryLink(key->root, key->path) &&
            platform::WriteKeyAccessText(key->root, key->path, step.accessListBefore).ok;
        lines.push_back(Line(put ? kRepaired : kNotRepaired, step.keyPlace));
    }
    for (const std::wstring& unknown : reading.unknown) lines.push_back(Line(kUnknownStep, unknown));
}

}  // namespace

std::vector<std::wstring> RepairInterruptedPasses(const std::wstring& journalFolder, const std::wstring& ownFolder) {
    std::vector<std::wstring> lines;
    if (journalFolder.empty()) return lines;
    const platform::FolderListing listing = platform::ListFolder(journalFolder);
    if (!listing.result.ok) return lines;
    std::vector<std::wstring> journals;
    for (const platform::FolderEntry& entry : listing.entries)
        if (!entry.IsFolder() && !entry.IsLink()) journals.push_back(journalFolder + L"\\" + entry.name);
    if (journals.empty()) return lines;
    // Anyone who may write there could have written a journal that opens up
    // keys of the administrator's choosing.
    if (!FoldersAreOurs(journalFolder, ownFolder)) return {Line(kNotOurs, journalFolder)};
    for (const std::wstring& journal : journals) {
        RepairJournal(journal, lines);
        platform::DeleteFilePath(journal);
    }
    return lines;
}

}  // namespace kestrine
