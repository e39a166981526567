#pragma once
// Undoing a file's registration as a COM server straight in the registry.
// The file itself is never loaded: its own unregistration code is the
// hijacker's code.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/backups.h"
#include "core/scan_records.h"
#include "platform/parallel_work.h"
#include "platform/registry.h"

namespace kestrine {

// One class key, CLSID\{...}, whose InprocServer32 or LocalServer32 names a file.
struct ClassRegistration {
    platform::RegistryRoot root;
    platform::RegistryView view;
    std::wstring classesPath;  // the Classes key the class lies under
    std::wstring clsid;        // the class key's name, as the registry spells it
};

// Which file each class registration names, read once from the Classes keys
// of HKLM (both views) and HKCU; only keys named like a class id count.
// Paths compare without case in the form Windows resolves them to: after
// expanding environment strings and dropping quotes and arguments, "/" as
// "\", without a "\\?\" prefix, doubled separators, trailing dots and
// blanks, "." and "..", with short names made long, and a bare name or
// relative path found as the loader finds a class server (the System folder,
// the 32-bit one for the 32-bit view, then the Windows folder). Several
// threads read the class keys at once.
class ServerRegistrationIndex {
public:
    // letEventsRun runs, on the calling thread, after each class key it reads.
    explicit ServerRegistrationIndex(std::function<void()> letEventsRun = nullptr);
    // Starts reading the registry on a thread of its own, for a caller that
    // will likely ask soon and has other work until then (a sweep that may
    // match: the class keys of a real PC take far longer to read than its
    // first match takes to come). Reads only; no events run on that thread.
    void ReadAhead();
    // The classes whose server is the file at this path, which the index
    // then forgets; the registry is read at the first call, or what the read
    // ahead read is waited for, with the events running every 15 ms.
    std::vector<ClassRegistration> TakeNaming(const std::wstring& path);
    // True while a registration of the class id that names no file taken
    // so far is left (a server that is no matched file, or not yet one).
    bool StillRegisters(const std::wstring& clsid) const;

private:
    struct Entry {
        ClassRegistration registration;
        std::vector<std::wstring> paths;  // what its server texts may name
    };
    // letEventsRun runs on the calling thread while the keys are read.
    void Read(const std::function<void()>& letEventsRun);

    std::function<void()> letEventsRun_;
    std::vector<Entry> entries_;
    bool read_ = false;
    std::unique_ptr<platform::BackgroundWork> ahead_;  // last: it goes first, waiting for its read
};

// The finding half: the classes whose server is the file at this path, one
// item for each class id (its class keys in place.key and keys, by the
// paths the native view reaches them by), taken from the index; marked
// namedByAnother when the index still holds a registration of the class id
// with another server. Reads only.
std::vector<ScanItem> FindServerRegistrations(const std::wstring& path, ServerRegistrationIndex& index);

// The acting half for one class: deletes, after a backup of each, every
// class key found and, in the root and view of each of them, what names the
// class: the Browser Helper Objects key of the class, values named like it
// under ShellExecuteHooks, Shell Extensions\Approved and Internet
// Explorer\Toolbar, and ShellServiceObjectDelayLoad values whose data is the
// class. What names a class namedByAnother stays: it is the other program's.
// Removed only when every one deleted is checked gone; what went unsaved is
// listed.
ScanItem UnregisterClass(const ScanItem& found, Backups& backups);

}  // namespace kestrine
