#pragma once
// The real backups of a pass, in a process that ends itself (TerminateProcess)
// at its Nth moment. Every cleaner calls the backups before each change it
// makes, so the moments fall between the changes: just before each call, and,
// when asked, just after it too (moment 2k-1 before the kth call, 2k after).
#include <windows.h>

#include "core/backups.h"

namespace kestrine::testing {

inline constexpr DWORD kEndedExitCode = 99;

class EndingBackups final : public Backups {
public:
    EndingBackups(Backups& inner, int endAt, bool afterEachCallToo)
        : inner_(inner), endAt_(endAt), afterToo_(afterEachCallToo) {}
    void BeginPass() override { inner_.BeginPass(); }
    bool SaveFile(const std::wstring& path) override { return Around([&] { return inner_.SaveFile(path); }); }
    bool SaveKey(platform::RegistryRoot root, const std::wstring& path) override {
        return Around([&] { return inner_.SaveKey(root, path); });
    }
    bool SaveOpenedUpKey(platform::RegistryRoot root, const std::wstring& path, const std::wstring& before) override {
        return Around([&] { return inner_.SaveOpenedUpKey(root, path, before); });
    }
    bool SaveValue(platform::RegistryRoot root, const std::wstring& keyPath, const std::wstring& name) override {
        return Around([&] { return inner_.SaveValue(root, keyPath, name); });
    }
    std::wstring Folder() const override { return inner_.Folder(); }
    void JournalBegin(const JournalEntry& entry) override {
        Around([&] {
            inner_.JournalBegin(entry);
            return true;
        });
    }
    void JournalDone(const JournalEntry& entry) override {
        Around([&] {
            inner_.JournalDone(entry);
            return true;
        });
    }

private:
    template <typename Call>
    bool Around(Call call) {
        Moment();
        const bool result = call();
        if (afterToo_) Moment();
        return result;
    }
    void Moment() {
        if (++moment_ == endAt_) ::TerminateProcess(::GetCurrentProcess(), kEndedExitCode);
    }
    Backups& inner_;
    int endAt_;
    bool afterToo_;
    int moment_ = 0;
};

}  // namespace kestrine::testing
