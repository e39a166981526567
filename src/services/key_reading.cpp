/*
 * Reads from the registry what callers need to choose keys: subkey names, a value as text, and
 * whether one control set is a link to another. Nothing is written. Failures come back as an empty
 * result or false, so a caller cannot tell a missing key from one that would not open.
 */
#include "services/key_reading.h"

#include "platform/paths.h"

namespace kestrine {
namespace {

constexpr std::uint32_t kMoreData = 234;  // ERROR_MORE_DATA
// Room for a name of 255 characters and its NUL, the most the registry makes.
constexpr std::uint32_t kFirstNameBuffer = 256;
// A key name cannot be longer than a counted string of 16-bit characters.
constexpr std::uint32_t kLongestNameBuffer = 32768;
constexpr std::uint32_t kValueTextCharacters = 260;

// Retries with a larger buffer until the name fits, so that a long name does
// not end the walk before the keys after it.
platform::SubkeyName WholeSubkeyName(const platform::RegistryKey& key, std::uint32_t index) {
    // The size doubles from 256 to 32768, which is still tried before the loop gives up. Any error
    // but kMoreData, the end of the list included, goes straight back to the caller.
    for (std::uint32_t size = kFirstNameBuffer;; size *= 2) {
        platform::SubkeyName entry = platform::EnumSubkey(key, index, size);
        if (entry.result.ok || entry.result.error != kMoreData || size >= kLongestNameBuffer) return entry;
    }
}

}  // namespace

std::vector<std::wstring> EnumSubkeyNames(platform::RegistryRoot root, const std::wstring& path) {
    std::vector<std::wstring> names;
    const platform::OpenedKey opened =
        platform::OpenKeyWithAccess(root, path, platform::key_access::EnumerateSubKeys);
    if (!opened.result.ok) return names;
    for (std::uint32_t index = 0;; ++index) {
        platform::SubkeyName entry = WholeSubkeyName(opened.key, index);
        // The first failure ends the walk, and the names read so far are kept.
        if (!entry.result.ok) break;
        names.push_back(std::move(entry.name));
    }
    return names;
}

std::wstring QueryValueText(platform::RegistryRoot root, const std::wstring& path, const std::wstring& valueName) {
    platform::ValueData data;
    {
        const platform::OpenedKey opened = platform::OpenKeyWithAccess(root, path, platform::key_access::QueryValue);
        if (!opened.result.ok) return std::wstring();
        data = platform::QueryValueData(opened.key, valueName,
                                        static_cast<std::uint32_t>(kValueTextCharacters * sizeof(wchar_t)));
    }
    if (!data.result.ok) return std::wstring();
    // The division drops an odd last byte: 5 bytes give 2 characters.
    std::wstring text(data.bytes.size() / sizeof(wchar_t), L'\0');
    // Bytes are joined low byte first, whatever the value's type: a DWORD of 1 (01 00 00 00)
    // becomes U+0001 and a NUL, trimmed to one character.
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<wchar_t>(data.bytes[2 * i] | (data.bytes[2 * i + 1] << 8));
    return TrimAtNul(text);
}

std::wstring TrimAtNul(std::wstring_view text) {
    // Without a NUL, find gives npos and substr keeps the whole text.
    return std::wstring(text.substr(0, text.find(L'\0')));
}

bool IsLinkToAnotherControlSet(const std::wstring& set, const std::vector<std::wstring>& sets) {
    // Opened as itself, since a plain open would follow the link and read the target key instead.
    const platform::OpenedKey opened =
        platform::OpenKeyWithAccess(platform::RegistryRoot::LocalMachine, set, platform::key_access::QueryValue,
                                    platform::RegistryView::Native, platform::LinkOpen::Itself);
    if (!opened.result.ok) return false;
    constexpr std::uint32_t kLinkBytes = 2048;
    const platform::ValueData data = platform::QueryValueData(opened.key, L"SymbolicLinkValue", kLinkBytes);
    if (!data.result.ok || data.type != platform::value_type::Link) return false;
    const std::wstring target = TrimAtNul(
        std::wstring(reinterpret_cast<const wchar_t*>(data.bytes.data()), data.bytes.size() / sizeof(wchar_t)));
    // The set's own name is skipped. A link to SYSTEM\ControlSet001 matches only if that set is in
    // the list and the target reads \Registry\Machine\SYSTEM\ControlSet001, in any letter case.
    for (const std::wstring& other : sets)
        if (!platform::SameTextIgnoringCase(other, set) &&
            platform::SameTextIgnoringCase(target, L"\\Registry\\Machine\\" + other))
            return true;
    return false;
}

}  // namespace kestrine
