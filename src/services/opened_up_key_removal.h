#pragma once
// Deleting a key the hijacker may have locked against the program: saved
// with its access list first, opened up for the Administrators only just
// before it goes, and given its old access list back when it stays.
#include <string>

#include "core/backups.h"
#include "platform/registry.h"

namespace kestrine {

struct OpenedUpRemoval {
    bool backedUp = false;
    bool gone = false;  // a fresh check finds no key at the place
};

// Deletes root\parentPath\subkeyName with everything below it. The backup is
// made before the grant when the key can be read as it is, and after it
// otherwise (a key that refuses to be read can only be saved opened up);
// either way it keeps the access list from before. The parent is opened
// with the key rights 0x3F, or with what the program may have when it is
// locked too: a key below it opens all the same. The opening up and its end
// are written to the pass's journal (Backups::JournalBegin, JournalDone).
OpenedUpRemoval RemoveOpenedUpKey(Backups& backups, platform::RegistryRoot root, const std::wstring& parentPath,
                                  const std::wstring& subkeyName);

}  // namespace kestrine
