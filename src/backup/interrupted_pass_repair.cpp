#include "backup/interrupted_pass_repair.h"

#include <cstdint>
#include <optional>
#include <string>

#include "backup/backup_restore.h"
#include "backup/backup_text.h"
#include "backup/own_folders.h"
#include "backup/journal_text.h"
#include "core/report_renderer.h"
#include "platform/access_lists.h"
#include "platform/files.h"
#include "platform/folder_listing.h"
#include "platform/services.h"
#include "removal/registry_helpers.h"

namespace kestrine {
namespace {

using platform::RegistryRoot;

constexpr const wchar_t* kRepaired = L"Repaired after an interrupted run : access list of ";
constexpr const wchar_t* kNotRepaired = L"Not Repaired after an interrupted run : access list of ";
constexpr const wchar_t* kStartTypeRepaired = L"Repaired after an interrupted run : start type of service ";
constexpr const wchar_t* kStartTypeNotRepaired = L"Not Repaired after an interrupted run : start type of service ";
constexpr const wchar_t* kTempHalfEmptied =
    L"Not Repaired after an interrupted run (its files have no backups; the next scan empties it) : temp folder ";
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

void RepairAccessList(const JournalEntry& step, std::vector<std::wstring>& lines) {
    const auto key = KeyOfPlace(step.place);
    if (!key) {
        lines.push_back(Line(kUnknownStep, step.place));
        return;
    }
    // Deleted before the run ended: nothing is left to put back.
    if (KeyIsGone(key->root, key->path)) return;
    // Whatever a link now at the place points to was never opened up.
    const bool put =
        !IsRegistryLink(key->root, key->path) && platform::WriteKeyAccessText(key->root, key->path, step.before).ok;
    lines.push_back(Line(put ? kRepaired : kNotRepaired, step.place));
}

// A service whose start type is no longer the one written down gets it back;
// one that is gone, or has it still, needs nothing.
void RepairStartType(const JournalEntry& step, std::vector<std::wstring>& lines) {
    if (step.before.empty() || step.before.size() > 2 ||
        step.before.find_first_not_of(L"0123456789") != std::wstring::npos) {
        lines.push_back(Line(kUnknownStep, step.place));
        return;
    }
    const auto before = static_cast<std::uint32_t>(std::stoul(step.before));
    const platform::OpenedService manager = platform::OpenServiceManager(platform::service_access::Connect);
    const platform::OpenedService service = platform::OpenNamedService(
        manager.handle, step.place, platform::service_access::QueryConfig | platform::service_access::ChangeConfig);
    if (!service.result.ok && service.result.error == platform::kServiceDoesNotExist) return;
    const platform::ServiceStartType now =
        service.result.ok ? platform::QueryServiceStartType(service.handle) : platform::ServiceStartType{};
    if (now.result.ok && now.startType == before) return;
    const bool put = service.result.ok && platform::ChangeServiceStartType(service.handle, before).ok;
    lines.push_back(Line(put ? kStartTypeRepaired : kStartTypeNotRepaired, step.place));
}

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
    for (const JournalEntry& step : reading.unfinished) {
        switch (step.kind) {
            case JournalKind::AccessList:
                RepairAccessList(step, lines);
                break;
            case JournalKind::Service:
                RepairStartType(step, lines);
                break;
            case JournalKind::TempFolder:
                lines.push_back(Line(kTempHalfEmptied, step.place));
                break;
            case JournalKind::HostsFile:
                // Deleted whole or not at all, never rewritten: it is as it
                // was, or gone with its copy in the pass's backups, which a
                // restore puts back. Putting it back here would undo the clean.
                break;
        }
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
    OwnFolders owners(DataFolderAbove(journalFolder));
    if (!FolderChainIsOurs(journalFolder, ownFolder, owners)) return {Line(kNotOurs, journalFolder)};
    for (const std::wstring& journal : journals) {
        RepairJournal(journal, lines);
        platform::DeleteFilePath(journal);
    }
    return lines;
}

}  // namespace kestrine
