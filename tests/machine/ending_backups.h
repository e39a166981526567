#pragma once
// The real backups of a pass, in a process that ends itself (TerminateProcess)
// at its Nth moment. Every cleaner calls the backups before each change it
// makes, so the moments fall between the changes: just before each call, and,
// when asked, just after it too (moment 2k-1 before the kth call, 2k after).
// With a call list, each call's name is appended to it, one a line, as it is
// made ("file", "key", "opened key", "value", "begin Access", "changed Access",
// "done Hosts", ...).
#include <windows.h>

#include <string>

#include "core/backups.h"

namespace kestrine::testing {

inline constexpr DWORD kEndedExitCode = 99;

// An access list as the grant leaves it (SDDL): full control for the
// Administrators added, and no explicit entry for anyone else; inherited
// entries stay as they were.
inline bool OpenedForAdministratorsAlone(const std::wstring& dacl) {
    if (dacl.find(L"(A;CI;GA;;;BA)") == std::wstring::npos) return false;
    for (std::size_t at = dacl.find(L'('); at != std::wstring::npos; at = dacl.find(L'(', at + 1)) {
        const std::wstring entry = dacl.substr(at, dacl.find(L')', at) + 1 - at);
        const std::size_t flags = entry.find(L';') + 1;
        const bool inherited = entry.substr(flags, entry.find(L';', flags) - flags).find(L"ID") != std::wstring::npos;
        if (!inherited && entry.size() >= 4 && entry.compare(entry.size() - 4, 4, L";BA)") != 0) return false;
    }
    return true;
}

class EndingBackups final : public Backups {
public:
    EndingBackups(Backups& inner, int endAt, bool afterEachCallToo, std::wstring callList = L"")
        : inner_(inner), endAt_(endAt), afterToo_(afterEachCallToo), callList_(std::move(callList)) {}
    void BeginPass() override { inner_.BeginPass(); }
    bool SaveFile(const std::wstring& path) override { return Around("file", [&] { return inner_.SaveFile(path); }); }
    bool SaveKey(platform::RegistryRoot root, const std::wstring& path) override {
        return Around("key", [&] { return inner_.SaveKey(root, path); });
    }
    bool SaveOpenedUpKey(platform::RegistryRoot root, const std::wstring& path, const std::wstring& before) override {
        return Around("opened key", [&] { return inner_.SaveOpenedUpKey(root, path, before); });
    }
    bool SaveValue(platform::RegistryRoot root, const std::wstring& keyPath, const std::wstring& name) override {
        return Around("value", [&] { return inner_.SaveValue(root, keyPath, name); });
    }
    std::wstring Folder() const override { return inner_.Folder(); }
    void JournalBegin(const JournalEntry& entry) override {
        Around("begin " + KindName(entry.kind), [&] {
            inner_.JournalBegin(entry);
            return true;
        });
    }
    void JournalChanged(const JournalEntry& entry) override {
        Around("changed " + KindName(entry.kind), [&] {
            inner_.JournalChanged(entry);
            return true;
        });
    }
    void JournalDone(const JournalEntry& entry) override {
        Around("done " + KindName(entry.kind), [&] {
            inner_.JournalDone(entry);
            return true;
        });
    }

private:
    static std::string KindName(JournalKind kind) {
        switch (kind) {
            case JournalKind::AccessList: return "Access";
            case JournalKind::HostsFile: return "Hosts";
            case JournalKind::TempFolder: return "Temp";
            case JournalKind::Service: return "Service";
        }
        return "?";
    }
    template <typename Call>
    bool Around(const std::string& name, Call call) {
        if (!callList_.empty()) Note(name + "\n");
        Moment();
        const bool result = call();
        if (afterToo_) Moment();
        return result;
    }
    void Note(const std::string& line) {
        HANDLE file = ::CreateFileW(callList_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        DWORD written = 0;
        ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        ::CloseHandle(file);
    }
    void Moment() {
        if (++moment_ == endAt_) ::TerminateProcess(::GetCurrentProcess(), kEndedExitCode);
    }
    Backups& inner_;
    int endAt_;
    bool afterToo_;
    std::wstring callList_;
    int moment_ = 0;
};

}  // namespace kestrine::testing
