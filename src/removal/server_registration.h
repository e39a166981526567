#pragma once
// Undoing a file's registration as a COM server straight in the registry.
// The file itself is never loaded: its own unregistration code is the
// hijacker's code.
#include <functional>
#include <string>
#include <vector>

#include "core/backups.h"
#include "core/scan_records.h"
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
// of HKLM (both views) and HKCU. Paths compare without case, after expanding
// environment strings and dropping quotes and arguments. Several threads
// read the class keys at once.
class ServerRegistrationIndex {
public:
    // letEventsRun runs, on the calling thread, after each class key it reads.
    explicit ServerRegistrationIndex(std::function<void()> letEventsRun = nullptr);
    // The classes whose server is the file at this path, which the index
    // then forgets; the registry is read at the first call.
    std::vector<ClassRegistration> TakeNaming(const std::wstring& path);

private:
    struct Entry {
        ClassRegistration registration;
        std::vector<std::wstring> paths;  // what its server texts may name
    };
    void Read();

    std::function<void()> letEventsRun_;
    std::vector<Entry> entries_;
    bool read_ = false;
};

// The finding half: the classes whose server is the file at this path, one
// item for each class id (its class keys in place.key and keys, by the
// paths the native view reaches them by), taken from the index. Reads only.
std::vector<ScanItem> FindServerRegistrations(const std::wstring& path, ServerRegistrationIndex& index);

// The acting half for one class: deletes, after a backup of each, every
// class key found and what names the class in HKLM, in both views: the
// Browser Helper Objects key of the class, values named like it under
// ShellExecuteHooks, Shell Extensions\Approved and Internet Explorer\Toolbar,
// and ShellServiceObjectDelayLoad values whose data is the class. Removed
// only when every one of them is checked gone; what went unsaved is listed.
ScanItem UnregisterClass(const ScanItem& found, Backups& backups);

}  // namespace kestrine
