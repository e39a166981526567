/*
 * Finds the list beside the program, reads it and fills a ReferenceList. LoadReferenceListFrom
 * reports a missing, unreadable or badly formed file as a problem and leaves the decision to its
 * caller; LoadReferenceList answers any such problem with a message and the end of the program.
 */
#include "reflist/reference_list_loader.h"

#include "platform/events.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/program.h"
#include "reflist/reference_lookup.h"

namespace kestrine {

std::wstring ReferenceListPath() {
    std::wstring folder = platform::ProgramFolder();
    // A folder that already ends with a backslash, such as a drive's root, must not get a second
    // one. The empty test comes first because back() needs a character.
    if (folder.empty() || folder.back() != L'\\') folder += L'\\';
    return folder + L"reflist.dll";
}

ParsedReferenceList LoadReferenceListFrom(const std::wstring& path, ReferenceList& list) {
    ParsedReferenceList parsed;
    if (!platform::FileExists(path)) {
        parsed.problem = ListProblem::Missing;
        return parsed;
    }
    platform::FileBytes file = platform::ReadWholeFile(path);
    if (!file.result.ok) {
        parsed.problem = ListProblem::Unreadable;
        return parsed;
    }
    parsed = ParseReferenceList(file.bytes, [] { platform::PumpPendingEvents(); });
    if (parsed.problem != ListProblem::None) return parsed;
    // The first change to the list, made only once no problem can be returned any more.
    // PrepareLookup has to follow both moves, since it counts the entries now held by the list.
    // Without a version line, Number keeps the value it had.
    list.Digests = std::move(parsed.content.digests);
    list.Sizes = std::move(parsed.content.sizes);
    if (parsed.content.version) list.Number = *parsed.content.version;
    PrepareLookup(list);
    // The entries now belong to the list, so the caller gets back only the outcome, with empty
    // content.
    parsed.content = {};
    return parsed;
}

void LoadReferenceList(ReferenceList& list) {
    const std::wstring path = ReferenceListPath();
    const ParsedReferenceList parsed = LoadReferenceListFrom(path, list);
    if (parsed.problem == ListProblem::None) return;
    // Where it was looked for, so that a user can put a list there.
    const std::wstring where =
        parsed.problem == ListProblem::Missing ? L"Kestrine looked for it at:\r\n" : L"Kestrine read it from:\r\n";
    platform::ShowMessage(nullptr,
                          L"The database is either corrupted or missing. Please download a new one.\r\n\r\n" +
                              where + path,
                          L"Corrupt Database", platform::MessageButtons::Ok, platform::MessageIcon::Critical);
    platform::EndProgramNow(1);
}

}  // namespace kestrine
