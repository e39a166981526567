// Removing a matched file, against real files, processes, class
// registrations and start-up values of the prefix. Processes are copies of
// the waiting program that this test starts; the matched libraries are the
// marker library, which would leave a mark if anyone ran its code, and the
// System folder's regsvr32.exe is a stand-in that leaves a mark when started.
// The shell's end is proved in shell_shutdown_test.
#include "removal/matched_file_removal.h"
#include "core/report_renderer.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <shlwapi.h>

#include <algorithm>
#include <cwctype>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "../fixtures/unregister_marker/marker_lines.h"
#include "../fixtures/waiting_process/started_process.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "removal/process_control.h"
#include "registry_test_keys.h"
#include "test_support.h"

namespace kestrine {
namespace {

// Backups these tests do not look at.
Backups& Unchecked() {
    static testing::RecordingBackups backups;
    return backups;
}

using platform::RegistryRoot;
using testing::ScratchFolder;
using testing::StartedProcess;

using testing::UniqueName;

ScanState State(bool explorerShutdownAllowed) {
    ScanState state;
    state.SysDir = platform::SystemFolder();
    state.ExplorerShutdownAllowed = explorerShutdownAllowed;
    return state;
}

std::wstring FolderOf(const ScratchFolder& scratch) { return scratch.path() + L"\\"; }

// With the lookups a sweep would have made fresh for its first match.
MatchedFileRemoval Remove(const ScanState& state, const std::wstring& folder, const std::wstring& name,
                          Backups& backups, RemovalLookups lookups = RemovalLookups()) {
    const std::vector<ScanItem> parts = FindMatchedFileParts(folder + name, name, lookups.registrations);
    return RemoveMatchedFile(state, folder, name, parts, lookups.processes, backups);
}

// The places deleted without a backup, as the report names them.
std::vector<std::wstring> Unsaved(const MatchedFileRemoval& removal) {
    std::vector<std::wstring> places;
    for (const ScanItem& part : removal.parts) {
        for (const std::wstring& place : part.unsaved) places.push_back(place);
        if (part.backup == BackupState::Failed) places.push_back(PlaceText(part.place));
    }
    return places;
}

TEST(RemoveMatchedFile, DeletesReadOnlyHiddenAndSystemFiles) {
    ScratchFolder scratch(L"attributes");
    const DWORD attributes[] = {FILE_ATTRIBUTE_NORMAL,
                                FILE_ATTRIBUTE_READONLY,
                                FILE_ATTRIBUTE_HIDDEN,
                                FILE_ATTRIBUTE_SYSTEM,
                                FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                    FILE_ATTRIBUTE_ARCHIVE};
    for (const DWORD attribute : attributes) {
        SCOPED_TRACE(attribute);
        const std::wstring name = UniqueName(L"matched" + std::to_wstring(attribute) + L".dll");
        testing::WriteFileBytes(scratch / name, "MZ not really a library");
        ASSERT_TRUE(::SetFileAttributesW((scratch / name).c_str(), attribute));
        Remove(State(false), FolderOf(scratch), name, Unchecked());
        EXPECT_FALSE(platform::FileExists(scratch / name));
    }
}

using platform::RegistryView;

// The System folder's regsvr32.exe, swapped for the stand-in while this
// object lives.
class Regsvr32StandIn {
public:
    Regsvr32StandIn() {
        if (::MoveFileExW(tool_.c_str(), aside_.c_str(), 0)) moved_ = true;
        placed_ = testing::CopyFileTo(
            std::wstring(KESTRINE_BUILD_DIR) + L"\\tests\\fixtures\\regsvr32_standin\\regsvr32_standin.exe", tool_);
    }
    ~Regsvr32StandIn() {
        ::DeleteFileW(tool_.c_str());
        ::DeleteFileW(mark_.c_str());
        if (moved_) ::MoveFileExW(aside_.c_str(), tool_.c_str(), 0);
    }
    bool placed() const { return placed_; }
    bool ran() const { return platform::FileExists(mark_); }

private:
    std::wstring tool_ = platform::SystemFolder() + L"\\regsvr32.exe";
    std::wstring aside_ = tool_ + L".aside";
    std::wstring mark_ = tool_ + L".ran";
    bool moved_ = false, placed_ = false;
};

struct KeyPlaceIn {
    RegistryRoot root;
    RegistryView view;
};
constexpr KeyPlaceIn kMachine{RegistryRoot::LocalMachine, RegistryView::Native};
constexpr KeyPlaceIn kMachine32{RegistryRoot::LocalMachine, RegistryView::Wow32};
constexpr KeyPlaceIn kUser{RegistryRoot::CurrentUser, RegistryView::Native};

REGSAM ViewFlag(RegistryView view) { return view == RegistryView::Wow32 ? KEY_WOW64_32KEY : 0; }

std::wstring ClassesOf(KeyPlaceIn place) {
    return place.root == RegistryRoot::LocalMachine ? L"SOFTWARE\\Classes\\CLSID" : L"Software\\Classes\\CLSID";
}
const std::wstring kHelpers = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";
const std::wstring kHooks = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ShellExecuteHooks";
const std::wstring kApproved = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";
const std::wstring kToolbar = L"SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar";
const std::wstring kDelayLoad = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ShellServiceObjectDelayLoad";

// How the native view and the backups name a key of the 32-bit view.
std::wstring Native(KeyPlaceIn place, const std::wstring& path) {
    if (place.view != RegistryView::Wow32) return path;
    return L"SOFTWARE\\Wow6432Node" + path.substr(8);
}

// Keys and values this test planted, in the view given, removed when it goes.
// The shared keys above them stay: other tests may use them at the same time.
class PlantedRegistry {
public:
    ~PlantedRegistry() {
        for (const auto& [root, path] : locked_) testing::UnlockAndDelete(root, path);
        for (const auto& [place, path, name] : values_) {
            HKEY key = nullptr;
            if (::RegOpenKeyExW(testing::RootHandle(place.root), path.c_str(), 0, KEY_SET_VALUE | ViewFlag(place.view),
                                &key) == ERROR_SUCCESS) {
                ::RegDeleteValueW(key, name.c_str());
                ::RegCloseKey(key);
            }
        }
        for (auto key = keys_.rbegin(); key != keys_.rend(); ++key) {
            const auto& [place, parent, name] = *key;
            HKEY opened = nullptr;
            if (::RegOpenKeyExW(testing::RootHandle(place.root), parent.c_str(), 0, KEY_ALL_ACCESS | ViewFlag(place.view),
                                &opened) == ERROR_SUCCESS) {
                ::SHDeleteKeyW(opened, name.c_str());
                ::RegCloseKey(opened);
            }
        }
    }
    void Key(KeyPlaceIn place, const std::wstring& parent, const std::wstring& name) {
        HKEY key = nullptr;
        const std::wstring path = parent + L"\\" + name;
        if (::RegCreateKeyExW(testing::RootHandle(place.root), path.c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS | ViewFlag(place.view), nullptr, &key, nullptr) != ERROR_SUCCESS)
            throw std::runtime_error("cannot plant a key");
        ::RegCloseKey(key);
        keys_.push_back({place, parent, name});
    }
    void Value(KeyPlaceIn place, const std::wstring& path, const std::wstring& name, DWORD type,
               const std::wstring& text) {
        HKEY key = nullptr;
        if (::RegCreateKeyExW(testing::RootHandle(place.root), path.c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS | ViewFlag(place.view), nullptr, &key, nullptr) != ERROR_SUCCESS)
            throw std::runtime_error("cannot open a key to plant a value");
        ::RegSetValueExW(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        ::RegCloseKey(key);
        values_.push_back({place, path, name});
    }
    // A class whose server key names the file by this text, and every entry that names the class.
    void Class(KeyPlaceIn place, const std::wstring& clsid, const wchar_t* serverKey, DWORD type,
               const std::wstring& text, bool named) {
        Key(place, ClassesOf(place), clsid);
        Key(place, ClassesOf(place) + L"\\" + clsid, serverKey);
        Value(place, ClassesOf(place) + L"\\" + clsid + L"\\" + serverKey, L"", type, text);
        if (!named) return;
        Key(place, kHelpers, clsid);
        for (const std::wstring& path : {kHooks, kApproved, kToolbar}) Value(place, path, clsid, REG_SZ, L"planted");
        Value(place, kDelayLoad, L"Planted delay load " + clsid, REG_SZ, clsid);
    }
    // A key that refuses to be opened is there all the same.
    static bool KeyThere(KeyPlaceIn place, const std::wstring& path) {
        HKEY key = nullptr;
        const LONG status =
            ::RegOpenKeyExW(testing::RootHandle(place.root), path.c_str(), 0, KEY_READ | ViewFlag(place.view), &key);
        if (status == ERROR_SUCCESS) ::RegCloseKey(key);
        return status != ERROR_FILE_NOT_FOUND && status != ERROR_PATH_NOT_FOUND;
    }
    static bool ValueThere(KeyPlaceIn place, const std::wstring& path, const std::wstring& name) {
        HKEY key = nullptr;
        if (::RegOpenKeyExW(testing::RootHandle(place.root), path.c_str(), 0, KEY_READ | ViewFlag(place.view), &key) !=
            ERROR_SUCCESS)
            return false;
        const bool there = ::RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        ::RegCloseKey(key);
        return there;
    }
    // Everything planted, as the backups name it.
    std::vector<std::wstring> Places() const {
        std::vector<std::wstring> places;
        for (const auto& [place, parent, name] : keys_)
            if (name.front() == L'{') places.push_back(L"key " + KeyPlace(place.root, Native(place, parent + L"\\" + name)));
        for (const auto& [place, path, name] : values_)
            if (path.find(L"\\CLSID\\") == std::wstring::npos)
                places.push_back(L"value " + ValuePlace(place.root, Native(place, path), name));
        return places;
    }
    // Only for keys of the native view.
    void Lock(RegistryRoot root, const std::wstring& path) {
        if (!testing::SetDaclText(root, path, L"D:P")) throw std::runtime_error("cannot lock a key");
        locked_.emplace_back(root, path);
    }
    // The class keys and values planted that are still there, as the backups name them.
    std::vector<std::wstring> Left() const {
        std::vector<std::wstring> left;
        for (const auto& [place, parent, name] : keys_)
            if (name.front() == L'{' && KeyThere(place, parent + L"\\" + name))
                left.push_back(L"key " + KeyPlace(place.root, Native(place, parent + L"\\" + name)));
        for (const auto& [place, path, name] : values_)
            if (path.find(L"\\CLSID\\") == std::wstring::npos && ValueThere(place, path, name))
                left.push_back(L"value " + ValuePlace(place.root, Native(place, path), name));
        return left;
    }

private:
    struct PlantedKey {
        KeyPlaceIn place;
        std::wstring parent, name;
    };
    struct PlantedValue {
        KeyPlaceIn place;
        std::wstring path, name;
    };
    std::vector<PlantedKey> keys_;
    std::vector<PlantedValue> values_;
    std::vector<std::pair<RegistryRoot, std::wstring>> locked_;
};

std::wstring NewClassId() {
    static unsigned counter = 0;
    wchar_t text[64];
    std::swprintf(text, 64, L"{4B1E5A00-7E57-4000-8000-%04X%08X}", ++counter & 0xFFFF,
                  static_cast<unsigned>(::GetCurrentProcessId()));
    return text;
}

enum class Runs { Nothing, FromThePath, SameNameElsewhere, WillNotEnd };
enum class Server { Plain, QuotedWithArguments, SystemRootVariable };

struct ClassPlant {
    KeyPlaceIn place;
    const wchar_t* serverKey;
    Server server;
    bool named;           // with the shell and browser entries that load the class
    bool locked = false;  // the class key refuses its deletion (an empty access list)
};

std::wstring ServerText(Server server, const std::wstring& path, const std::wstring& name) {
    switch (server) {
        case Server::Plain: return path;
        case Server::QuotedWithArguments: return L"\"" + path + L"\" /automation -Embedding";
        case Server::SystemRootVariable: return L"%SystemRoot%\\" + name;
    }
    return path;
}

TEST(RemoveMatchedFile, RemovesRegistrationsAndEndsOnlyItsOwnProcessesWithoutRunningIt) {
    struct Case {
        const wchar_t* label;
        const wchar_t* stem;
        bool inWindowsFolder;
        std::vector<ClassPlant> classes;
        Runs runs;
        bool gone;
    };
    const Case cases[] = {
        {L"a library registered in every place", L"hooked.dll", false,
         {{kMachine, L"InprocServer32", Server::Plain, true},
          {kMachine32, L"InprocServer32", Server::Plain, true},
          {kUser, L"InprocServer32", Server::Plain, false}},
         Runs::Nothing, true},
        {L"a program that runs from the matched path", L"running.exe", false, {}, Runs::FromThePath, true},
        {L"the same name running from another folder", L"twin.exe", false, {}, Runs::SameNameElsewhere, true},
        {L"a process that will not end", L"stubborn.exe", false, {}, Runs::WillNotEnd, false},
        {L"a server named with quotes and arguments", L"local server.exe", false,
         {{kMachine, L"LocalServer32", Server::QuotedWithArguments, false}}, Runs::Nothing, true},
        {L"a server named through %SystemRoot%", L"expanded.dll", true,
         {{kMachine, L"InprocServer32", Server::SystemRootVariable, false}}, Runs::Nothing, true},
        {L"a class key that refuses its deletion", L"locked.dll", false,
         {{kMachine, L"InprocServer32", Server::Plain, true, true}}, Runs::Nothing, true},
    };
    Regsvr32StandIn standIn;
    ASSERT_TRUE(standIn.placed());
    ScratchFolder scratch(L"matched");
    ScratchFolder elsewhere(L"elsewhere");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::wstring name = UniqueName(c.stem);
        const std::wstring folder = c.inWindowsFolder ? platform::WindowsFolder() + L"\\" : FolderOf(scratch);
        const std::wstring path = folder + name;
        // A running one is the waiting program, started from the path below.
        const bool runsFromPath = c.runs == Runs::FromThePath || c.runs == Runs::WillNotEnd;
        if (!runsFromPath) {
            ASSERT_TRUE(testing::CopyFileTo(testing::MarkerServerDll(), path));
        }

        PlantedRegistry planted;
        std::vector<std::wstring> expectedLines, expectedLeft;
        for (const ClassPlant& plant : c.classes) {
            const std::wstring clsid = NewClassId();
            planted.Class(plant.place, clsid, plant.serverKey, plant.server == Server::SystemRootVariable ? REG_EXPAND_SZ : REG_SZ,
                          ServerText(plant.server, path, name), plant.named);
            const std::wstring classKey = ClassesOf(plant.place) + L"\\" + clsid;
            if (plant.locked) {
                planted.Lock(plant.place.root, classKey);
                expectedLeft.push_back(L"key " + KeyPlace(plant.place.root, classKey));
            }
            expectedLines.push_back((plant.locked ? L"Error Removing Server Registration : " : L"Removed Server Registration : ") +
                                    clsid + L"\r\n");
        }
        // A class of another file beside it is none of its business.
        PlantedRegistry bystander;
        const std::wstring otherClass = NewClassId();
        bystander.Class(kMachine, otherClass, L"InprocServer32", REG_SZ, path + L".other.dll", true);

        std::optional<StartedProcess> process;
        std::optional<StartedProcess> other;
        if (c.runs == Runs::FromThePath) process.emplace(path, path);
        // May be queried and waited on, not ended.
        if (c.runs == Runs::WillNotEnd) process.emplace(path, path, L"D:P(A;;0x101000;;;WD)");
        if (c.runs == Runs::SameNameElsewhere) other.emplace(elsewhere / name);

        testing::RecordingBackups backups;
        int shownBeforeEnding = 0;
        const MatchedFileRemoval removal = Remove(State(false), folder, name, backups,
                                                  RemovalLookups(nullptr, [&shownBeforeEnding] { ++shownBeforeEnding; }));

        std::vector<std::wstring> lines;
        for (const ScanItem& r : removal.parts)
            if (r.kind == ItemKind::ServerRegistration)
                lines.push_back((r.outcome == Outcome::Removed ? L"Removed Server Registration : "
                                                               : L"Error Removing Server Registration : ") +
                                r.name + L"\r\n");
        std::sort(lines.begin(), lines.end());
        std::sort(expectedLines.begin(), expectedLines.end());
        EXPECT_EQ(lines, expectedLines);
        // What names a class that stays goes all the same: nothing loads it any more.
        EXPECT_EQ(planted.Left(), expectedLeft);
        EXPECT_EQ(bystander.Left(), bystander.Places());
        EXPECT_TRUE(PlantedRegistry::KeyThere(kMachine, ClassesOf(kMachine) + L"\\" + otherClass));
        std::vector<std::wstring> saved = backups.calls, expectedSaves = planted.Places();
        std::sort(saved.begin(), saved.end());
        std::sort(expectedSaves.begin(), expectedSaves.end());
        EXPECT_EQ(saved, expectedSaves);
        EXPECT_TRUE(Unsaved(removal).empty());

        EXPECT_EQ(platform::PathIsGone(path), c.gone);
        // The sweep writes its line from this, without looking again.
        EXPECT_EQ(removal.gone, c.gone);
        // The status is brought up to date before a wait for a process, and only then.
        EXPECT_EQ(shownBeforeEnding > 0, runsFromPath);
        if (process) {
            EXPECT_EQ(process->running(), c.runs == Runs::WillNotEnd);
        }
        if (other) {
            EXPECT_TRUE(other->running());
        }
        EXPECT_TRUE(testing::MarkerLines(path).empty()) << "the matched library's own code ran";
        process.reset();
        ::DeleteFileW((path + L".marker").c_str());
        if (c.inWindowsFolder) ::DeleteFileW(path.c_str());
    }
    EXPECT_FALSE(standIn.ran()) << "regsvr32.exe was started";
}
// The lines of the removal's server registrations, sorted.
std::vector<std::wstring> RegistrationLines(const MatchedFileRemoval& removal) {
    std::vector<std::wstring> lines;
    for (const ScanItem& r : removal.parts)
        if (r.kind == ItemKind::ServerRegistration)
            lines.push_back((r.outcome == Outcome::Removed ? L"Removed Server Registration : "
                                                           : L"Error Removing Server Registration : ") +
                            r.name);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Every way of writing a server path that Windows resolves to the matched
// file names it; a bare name is looked for where the loader looks.
TEST(RemoveMatchedFile, FindsRegistrationsInEveryFormWindowsResolvesTheirServerTo) {
    ScratchFolder scratch(L"forms");
    const std::wstring name = UniqueName(L"formed.dll");
    const std::wstring path = FolderOf(scratch) + name;
    ASSERT_TRUE(testing::CopyFileTo(testing::MarkerServerDll(), path));
    std::wstring slashes = path;
    std::replace(slashes.begin(), slashes.end(), L'\\', L'/');
    struct Form {
        const wchar_t* label;
        std::wstring text;
    };
    std::vector<Form> forms = {
        {L"forward slashes", slashes},
        {L"a \\\\?\\ prefix", L"\\\\?\\" + path},
        {L"a \\??\\ prefix", L"\\??\\" + path},
        {L"a doubled backslash", FolderOf(scratch) + L"\\" + name},
        {L"a climb back", FolderOf(scratch) + L"sub\\..\\.\\" + name},
        {L"a trailing dot and blank", L"\"" + path + L". \" /x"},
        {L"another case", L"%SystemDrive%" + path.substr(2)},
    };
    wchar_t shortPath[MAX_PATH];
    const DWORD shortLength = ::GetShortPathNameW(path.c_str(), shortPath, MAX_PATH);
    // Wine makes no short names on its drives: the row is there only where it does.
    if (shortLength > 0 && shortLength < MAX_PATH && std::wstring(shortPath) != path)
        forms.push_back({L"a short name", shortPath});
    for (Form& form : forms) std::transform(form.text.begin(), form.text.end(), form.text.begin(), ::towupper);

    PlantedRegistry planted;
    std::vector<std::wstring> expected;
    for (const Form& form : forms) {
        const std::wstring clsid = NewClassId();
        planted.Class(kMachine, clsid, L"InprocServer32", REG_SZ, form.text, true);
        expected.push_back(L"Removed Server Registration : " + clsid);
    }
    // Found where the loader looks, a bare name is another file: it stays.
    PlantedRegistry bystander;
    bystander.Class(kMachine, NewClassId(), L"InprocServer32", REG_SZ, name, true);
    // A key under CLSID that is no class id is not the pass's, whatever it names.
    const std::wstring notAClass = UniqueName(L"NotAClass");
    bystander.Key(kMachine, ClassesOf(kMachine), notAClass);
    bystander.Key(kMachine, ClassesOf(kMachine) + L"\\" + notAClass, L"InprocServer32");
    bystander.Value(kMachine, ClassesOf(kMachine) + L"\\" + notAClass + L"\\InprocServer32", L"", REG_SZ, path);

    testing::RecordingBackups backups;
    const MatchedFileRemoval removal = Remove(State(false), FolderOf(scratch), name, backups);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(RegistrationLines(removal), expected);
    EXPECT_EQ(planted.Left(), std::vector<std::wstring>());
    EXPECT_EQ(bystander.Left(), bystander.Places());
    EXPECT_TRUE(PlantedRegistry::KeyThere(kMachine, ClassesOf(kMachine) + L"\\" + notAClass));
    EXPECT_TRUE(removal.gone);

    // A bare name and a relative path, in the System folder (the 32-bit one
    // for the 32-bit view) and the Windows folder.
    struct Bare {
        const wchar_t* label;
        KeyPlaceIn place;
        std::wstring folder;
        std::wstring text;  // $ for the name
    };
    std::vector<Bare> bares = {
        {L"a bare name in the System folder", kMachine, platform::SystemFolder(), L"$"},
        {L"a relative path to the System folder", kUser, platform::SystemFolder(), L"..\\system32\\$"},
        {L"a bare name in the Windows folder", kMachine, platform::WindowsFolder(), L"$"},
    };
    // A prefix without 32-bit Wine has no such folder: the row makes it, and removes it after.
    const std::wstring sysWow64 = platform::SystemWow64Folder();
    const bool madeSysWow64 = !sysWow64.empty() && ::CreateDirectoryW(sysWow64.c_str(), nullptr);
    if (!sysWow64.empty())
        bares.push_back({L"a bare name of the 32-bit view in the 32-bit System folder", kMachine32, sysWow64, L"$"});
    for (const Bare& bare : bares) {
        SCOPED_TRACE(bare.label);
        const std::wstring bareName = UniqueName(L"bare.dll");
        ASSERT_TRUE(testing::CopyFileTo(testing::MarkerServerDll(), bare.folder + L"\\" + bareName));
        std::wstring text = bare.text;
        text.replace(text.find(L'$'), 1, bareName);
        PlantedRegistry named;
        const std::wstring clsid = NewClassId();
        named.Class(bare.place, clsid, L"InprocServer32", REG_SZ, text, false);
        testing::RecordingBackups saved;
        const MatchedFileRemoval bareRemoval = Remove(State(false), bare.folder + L"\\", bareName, saved);
        EXPECT_EQ(RegistrationLines(bareRemoval), std::vector<std::wstring>{L"Removed Server Registration : " + clsid});
        EXPECT_EQ(named.Left(), std::vector<std::wstring>());
        ::DeleteFileW((bare.folder + L"\\" + bareName).c_str());
    }
    if (madeSysWow64) ::RemoveDirectoryW(sysWow64.c_str());
}

// The hijacker registers per user the class id of an innocent program that
// is registered machine-wide with a server of its own: the per-user key goes,
// what names the class stays. What names a class only the hijacker registers
// goes only in the root and view of its registration.
TEST(RemoveMatchedFile, WhatNamesAClassAnotherServerHasStays) {
    ScratchFolder scratch(L"good");
    const std::wstring name = UniqueName(L"hijack.dll");
    const std::wstring path = FolderOf(scratch) + name;
    ASSERT_TRUE(testing::CopyFileTo(testing::MarkerServerDll(), path));
    const std::wstring innocent = scratch / L"innocent.dll";
    ASSERT_TRUE(testing::CopyFileTo(testing::MarkerServerDll(), innocent));

    const std::wstring good = NewClassId();
    PlantedRegistry innocentProgram;
    innocentProgram.Class(kMachine, good, L"InprocServer32", REG_SZ, innocent, true);
    PlantedRegistry hijacker;
    hijacker.Class(kUser, good, L"InprocServer32", REG_SZ, path, false);
    // Its own class, registered per user with its entries there, and an
    // entry in the machine's root that the per-user registration does not own.
    const std::wstring own = NewClassId();
    hijacker.Class(kUser, own, L"InprocServer32", REG_SZ, path, true);
    PlantedRegistry machineEntry;
    machineEntry.Value(kMachine, kApproved, own, REG_SZ, L"planted");

    testing::RecordingBackups backups;
    const MatchedFileRemoval removal = Remove(State(false), FolderOf(scratch), name, backups);
    std::vector<std::wstring> expected{L"Removed Server Registration : " + good, L"Removed Server Registration : " + own};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(RegistrationLines(removal), expected);
    EXPECT_EQ(hijacker.Left(), std::vector<std::wstring>());
    EXPECT_EQ(innocentProgram.Left(), innocentProgram.Places());
    EXPECT_EQ(machineEntry.Left(), machineEntry.Places());
    std::vector<std::wstring> saved = backups.calls, expectedSaves = hijacker.Places();
    std::sort(saved.begin(), saved.end());
    std::sort(expectedSaves.begin(), expectedSaves.end());
    EXPECT_EQ(saved, expectedSaves);
}

struct StartupKey {
    RegistryRoot root;
    const wchar_t* path;
};
const StartupKey kStartupKeys[] = {
    {RegistryRoot::CurrentUser, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"},
    {RegistryRoot::CurrentUser, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce"},
    {RegistryRoot::LocalMachine, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"},
    {RegistryRoot::LocalMachine, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce"},
    {RegistryRoot::LocalMachine, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunServices"},
};

// Values this test planted in the start-up keys, deleted when it goes. The
// keys themselves stay: other tests may use them at the same time.
class PlantedStartupValues {
public:
    ~PlantedStartupValues() {
        for (const auto& [key, name] : planted_) {
            HKEY handle = nullptr;
            if (::RegOpenKeyExW(testing::RootHandle(key.root), key.path, 0, KEY_SET_VALUE, &handle) != ERROR_SUCCESS)
                continue;
            ::RegDeleteValueW(handle, name.c_str());
            ::RegCloseKey(handle);
        }
    }
    void Plant(const StartupKey& key, const std::wstring& name, const std::wstring& data) {
        testing::CreateKeyAt(key.root, key.path);  // RunServices is not in a fresh prefix
        testing::PlantValue(key.root, key.path, name, REG_SZ, data.c_str(),
                            static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
        planted_.emplace_back(key, name);
    }

private:
    std::vector<std::pair<StartupKey, std::wstring>> planted_;
};

TEST(RemoveMatchedFile, RemovesStartupValuesNamedLikeAProgramFile) {
    struct Case {
        std::wstring name;
        bool removed;
    };
    const Case cases[] = {
        {UniqueName(L"tool.exe.bak"), true},  // ".exe" in the middle
        {UniqueName(L"TOOL.EXE"), true},
        {UniqueName(L"library.dll"), false},
    };
    ScratchFolder scratch(L"startup");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = scratch / c.name;
        testing::WriteFileBytes(path, "matched");
        PlantedStartupValues values;
        for (const StartupKey& key : kStartupKeys) values.Plant(key, c.name, path);
        const std::wstring other = UniqueName(L"pointing at the file");
        values.Plant(kStartupKeys[0], other, path);

        // No backup can be made: the values go anyway, and the caller learns which.
        testing::RecordingBackups failing(false);
        const std::vector<std::wstring> unsaved = Unsaved(Remove(State(false), FolderOf(scratch), c.name, failing));

        std::vector<std::wstring> places, calls;
        if (c.removed) {
            for (const StartupKey& key : kStartupKeys) {
                places.push_back(ValuePlace(key.root, key.path, c.name));
                calls.push_back(L"value " + places.back());
            }
        }
        EXPECT_EQ(unsaved, places);
        EXPECT_EQ(failing.calls, calls);
        EXPECT_FALSE(platform::FileExists(path));
        for (const StartupKey& key : kStartupKeys) {
            SCOPED_TRACE(key.path);
            EXPECT_EQ(testing::ReadValue(key.root, key.path, c.name).exists, !c.removed);
        }
        EXPECT_TRUE(testing::ReadValue(kStartupKeys[0].root, kStartupKeys[0].path, other).exists);
    }
}

TEST(RemoveMatchedFile, RemovesStartupValuesEvenWhenTheFileIsAlreadyGone) {
    const std::wstring name = UniqueName(L"gone.exe");
    PlantedStartupValues values;
    for (const StartupKey& key : kStartupKeys) values.Plant(key, name, L"C:\\gone.exe");
    ScratchFolder scratch(L"gone");
    Remove(State(false), FolderOf(scratch), name, Unchecked());
    for (const StartupKey& key : kStartupKeys) {
        SCOPED_TRACE(key.path);
        EXPECT_FALSE(testing::ReadValue(key.root, key.path, name).exists);
    }
}

}  // namespace
}  // namespace kestrine
