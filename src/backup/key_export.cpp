/*
 * Reads registry keys and values into the records that the .reg text is made from. A tree is
 * walked depth first into one shared list, and the first failure is passed up through all levels,
 * so the caller gets the whole tree or nothing. A single value is read on its own, without walking
 * its key.
 */
#include "backup/key_export.h"

#include "core/backups.h"
#include "services/key_reading.h"

namespace kestrine {
namespace {

constexpr std::uint32_t kKeyRead = 0x20019;
// Deeper than any real key; stops a loop through a link.
constexpr int kMaxDepth = 64;

bool ReadInto(platform::RegistryRoot root, const std::wstring& path, int depth, std::vector<RegKeyRecord>& out) {
    // The starting key has depth 0, so keys up to 64 levels below it are read; one deeper makes
    // the whole export fail rather than leaving it out.
    if (depth > kMaxDepth) return false;
    // A registry link is saved as the link, its target path, and not entered.
    const platform::OpenedKey opened = platform::OpenKeyWithAccess(root, path, kKeyRead, platform::RegistryView::Native,
                                                                   platform::LinkOpen::Itself);
    if (!opened.result.ok) return false;
    const bool link = platform::KeyIsLink(opened.key);
    RegKeyRecord record;
    record.path = KeyPlace(root, path);
    for (std::uint32_t index = 0;; ++index) {
        platform::ValueEntry value = platform::EnumValue(opened.key, index);
        if (!value.result.ok) {
            // Another error means the list of values is incomplete, so the tree is given up.
            if (value.result.error != 259) return false;  // ERROR_NO_MORE_ITEMS ends the list
            break;
        }
        record.values.push_back(RegValueRecord{std::move(value.name), value.type, std::move(value.bytes)});
    }
    // Added before the subkeys are read, which puts each parent ahead of its children in the list.
    out.push_back(std::move(record));
    if (link) return true;
    for (const std::wstring& subkey : EnumSubkeyNames(root, path))
        if (!ReadInto(root, path + L"\\" + subkey, depth + 1, out)) return false;
    return true;
}

}  // namespace

std::optional<std::vector<RegKeyRecord>> ReadKeyTree(platform::RegistryRoot root, const std::wstring& path) {
    std::vector<RegKeyRecord> keys;
    // On failure keys may already hold part of the tree; it is dropped here.
    if (!ReadInto(root, path, 0, keys)) return std::nullopt;
    return keys;
}

std::optional<RegValueRecord> ReadOneValue(platform::RegistryRoot root, const std::wstring& keyPath,
                                           const std::wstring& name) {
    const platform::OpenedKey opened = platform::OpenKeyWithAccess(root, keyPath, platform::key_access::QueryValue);
    if (!opened.result.ok) return std::nullopt;
    const platform::ValueInfo info = platform::QueryValueInfo(opened.key, name);
    if (!info.result.ok) return std::nullopt;
    const platform::ValueData data = platform::QueryValueData(opened.key, name, info.size);
    if (!data.result.ok) return std::nullopt;
    // Type and bytes come from the same read; the earlier query only supplies the size.
    return RegValueRecord{name, data.type, data.bytes};
}

}  // namespace kestrine
