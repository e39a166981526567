/*
 * Decides whether folders found under the program's names are its own, and hands them out held
 * open. Hold splits the wanted path into names below the data folder and works downwards: each
 * folder is made if missing, opened, and judged by the owner and access list read from its handle.
 * One that fails is renamed aside and replaced by a fresh one, which is judged again. The
 * judgement needs the accepted owner, which is found once with a probe folder and then remembered
 * for the life of the object.
 */
#include "backup/own_folders.h"

#include "backup/backup_text.h"
#include "backup/folder_rights.h"
#include "platform/access_lists.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/folder_listing.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/protected_folders.h"

namespace kestrine {
namespace {

constexpr std::uint32_t kErrorAccessDenied = 5;
constexpr std::uint32_t kErrorFileExists = 80;
constexpr std::uint32_t kErrorBadPathname = 161;
constexpr std::uint32_t kErrorAlreadyExists = 183;

std::wstring WithoutTrailingSeparator(std::wstring path) {
    while (path.size() > 3 && path.back() == L'\\') path.pop_back();
    if (path.size() == 3 && path.back() == L'\\') path.pop_back();  // "C:\" joins as "C:" + "\name"
    return path;
}

// "2026-12-25 15-04-05", as the backups name their time.
std::wstring NowText() {
    const platform::LocalTime now = platform::CurrentLocalTime();
    return BackupFolderName(now.year, now.month, now.day, now.hour, now.minute, now.second);
}

}  // namespace

std::vector<std::wstring> FolderNamesBelow(const std::wstring& baseFolder, const std::wstring& folder) {
    std::vector<std::wstring> names;
    const std::wstring base = WithoutTrailingSeparator(baseFolder);
    // The length test asks for at least one character behind the separator and also keeps
    // folder[base.size()] in range. The separator test stops "C:\ProgramData2\X" from counting as
    // below "C:\ProgramData".
    if (base.empty() || folder.size() <= base.size() + 1 || folder[base.size()] != L'\\' ||
        !platform::SameTextIgnoringCase(folder.substr(0, base.size()), base))
        return names;
    const std::wstring rest = WithoutTrailingSeparator(folder.substr(base.size() + 1));
    for (std::size_t start = 0;;) {
        const std::size_t cut = rest.find(L'\\', start);
        const std::wstring name = rest.substr(start, cut == std::wstring::npos ? std::wstring::npos : cut - start);
        // One bad name rejects the whole path. An empty name comes from a doubled separator; '/'
        // is a separator to Windows as well, and ':' can name a stream of a file.
        if (name.empty() || name == L"." || name == L".." || name.find_first_of(L"/:") != std::wstring::npos) return {};
        names.push_back(name);
        if (cut == std::wstring::npos) return names;
        start = cut + 1;
    }
}

std::wstring DataFolderAbove(const std::wstring& folder) {
    const std::wstring trimmed = WithoutTrailingSeparator(folder);
    const std::size_t cut = trimmed.find_last_of(L'\\');
    if (cut == std::wstring::npos) return {};
    // For "C:\ProgramData\Kestrine\Backups" cut is the separator before "Backups" and above the
    // one before "Kestrine", which leaves "C:\ProgramData". "C:\Kestrine\Backups" leaves "C:" and
    // so gives an empty result.
    const std::size_t above = trimmed.find_last_of(L'\\', cut == 0 ? 0 : cut - 1);
    if (above == std::wstring::npos || above == 0) return {};
    const std::wstring data = trimmed.substr(0, above);
    return data.back() == L':' ? std::wstring() : data;  // a drive root is no data folder
}

OwnFolders::OwnFolders(std::wstring dataFolder, RenameAsItself rename)
    : dataFolder_(WithoutTrailingSeparator(std::move(dataFolder))), rename_(std::move(rename)) {
    if (!rename_) rename_ = platform::RenameAsItself;
}

const std::wstring& OwnFolders::AcceptedOwner() {
    if (acceptedOwner_) return *acceptedOwner_;
    // Set to empty before anything can fail, so each early return below is remembered as "nobody"
    // and the probe is not tried again.
    acceptedOwner_.emplace();
    if (dataFolder_.empty()) return *acceptedOwner_;
    const std::wstring probe = dataFolder_ + L"\\Kestrine.probe-" + std::to_wstring(platform::CurrentProcessId());
    // A probe name someone else made first accepts nobody: only SYSTEM and the Administrators.
    if (!platform::MakeProtectedFolder(probe).ok) return *acceptedOwner_;
    {
        // The block ends the hold on the probe before the folder is removed.
        const platform::HeldFolder held(probe);
        const platform::FolderAccessList access = held.Access();
        const std::wstring user = platform::CurrentUserSid();
        if (held.valid() && access.result.ok && !user.empty() && access.owner == user) *acceptedOwner_ = user;
    }
    platform::RemoveEmptyFolder(probe);
    return *acceptedOwner_;
}

// The first call may make and remove the probe folder, through AcceptedOwner. An owner or access
// list that cannot be read counts as not ours, so Hold then tries to move that folder aside.
bool OwnFolders::IsOurs(const platform::HeldFolder& folder) {
    if (!folder.valid()) return false;
    const platform::FolderAccessList list = folder.Access();
    if (!list.result.ok) return false;
    FolderAccess access{list.owner, list.nullDacl, {}};
    for (const platform::FolderAccessEntry& entry : list.entries)
        access.entries.push_back(FolderAccessEntry{entry.allows, entry.mask, entry.sid});
    return FolderIsOnlyOurs(access, AcceptedOwner());
}

HeldOwnFolders OwnFolders::Hold(const std::wstring& folder) {
    HeldOwnFolders out;
    const std::vector<std::wstring> names = FolderNamesBelow(dataFolder_, folder);
    // Lets go of the folders held so far but keeps the earlier notes, so squatters already moved
    // aside are still reported. out is captured by reference, so without std::move the return
    // would copy it.
    auto fail = [&out](const std::wstring& at, bool notOurs, std::uint32_t error) {
        out.held.clear();
        out.notes.push_back(OwnFolderNote{at, L"", notOurs, error});
        return std::move(out);
    };
    if (names.empty()) return fail(folder, false, kErrorBadPathname);
    const platform::Win32Result base = platform::CreateProtectedFolder(dataFolder_);
    if (!base.ok) return fail(dataFolder_, false, base.error);

    std::wstring parent = dataFolder_;
    for (const std::wstring& name : names) {
        const std::wstring at = parent + L"\\" + name;
        if (platform::PathIsGone(at)) {
            const platform::Win32Result made = platform::MakeProtectedFolder(at);
            // If something is at the path despite the error, it may have been made in the
            // meantime; it is then judged below like any folder found there.
            if (!made.ok && platform::PathIsGone(at)) return fail(at, false, made.error);
        }
        std::optional<platform::HeldFolder> held(std::in_place, at);
        if (!IsOurs(*held)) {
            held.reset();  // let go of it before it is renamed
            const std::wstring stem = name + L".untrusted-" + NowText();
            // The starting value is what the note reports when all 99 names are taken and no
            // rename was tried.
            platform::Win32Result renamed = platform::Win32Result::Failure(kErrorAlreadyExists);
            std::wstring movedTo;
            for (int copy = 1; copy < 100 && movedTo.empty(); ++copy) {
                const std::wstring newName = copy == 1 ? stem : stem + L" (" + std::to_wstring(copy) + L")";
                // Tries "Backups.untrusted-2026-12-25 15-04-05" first, then the same with " (2)"
                // up to " (99)". A name can still be taken between this check and the rename, so
                // the two "exists" errors go on to the next name, while another error ends the
                // search.
                if (!platform::PathIsGone(parent + L"\\" + newName)) continue;
                renamed = rename_(at, newName);
                if (renamed.ok) movedTo = parent + L"\\" + newName;
                else if (renamed.error != kErrorAlreadyExists && renamed.error != kErrorFileExists) break;
            }
            if (movedTo.empty()) return fail(at, true, renamed.error);
            out.notes.push_back(OwnFolderNote{at, movedTo, true, 0});
            // Made with its access list in one call: nothing can be put in it
            // before the list is there.
            const platform::Win32Result made = platform::MakeProtectedFolder(at);
            if (!made.ok) return fail(at, false, made.error);
            held.emplace(at);
            // The fresh folder has to pass the same test. No call has failed at this point, so an
            // access-denied code is supplied for the note.
            if (!IsOurs(*held)) return fail(at, true, kErrorAccessDenied);
        }
        // Each folder stays held while the ones below it are opened or made, and the list ends up
        // topmost first.
        out.held.push_back(std::move(*held));
        parent = at;
    }
    out.ok = true;
    return out;
}

}  // namespace kestrine
