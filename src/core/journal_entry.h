#pragma once
// One change of a pass as its journal names it: what is about to change and
// what to put back when a run dies before the change has finished. Pure.
#include <string>

namespace kestrine {

enum class JournalKind {
    AccessList,  // a key about to be opened up
    HostsFile,   // a hosts file about to be deleted
    TempFolder,  // the temp folder about to be emptied
    Service,     // a service about to be asked to stop
};

struct JournalEntry {
    JournalKind kind = JournalKind::AccessList;
    // The key's full name, the file's or folder's path, the service's name.
    std::wstring place;
    // What to put back: the key's access list as SDDL, the backup folder
    // that holds the hosts file's copy, the service's start type in decimal;
    // empty for the temp folder, whose files have no copies.
    std::wstring before;
};

}  // namespace kestrine
