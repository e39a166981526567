#pragma once
// The registry: keys under the two roots the program works in, their values
// and subkeys.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/handles.h"

namespace kestrine::platform {

enum class RegistryRoot { CurrentUser, LocalMachine };

// Which view of HKEY_LOCAL_MACHINE\SOFTWARE a key is opened in on 64-bit
// Windows: the program's own (Native) or the one 32-bit programs are
// redirected to (Wow32, SOFTWARE\Wow6432Node). Keys without a second view
// open the same key in both.
enum class RegistryView { Native, Wow32 };

// An open key: RegCloseKey. The predefined root handles are never closed.
struct RegistryKeyTag {
    static void Close(void* key);
    static void* Invalid() { return nullptr; }
};
using RegistryKey = OwnedHandle<RegistryKeyTag>;

// Key rights, as the registry defines them.
namespace key_access {
inline constexpr std::uint32_t QueryValue = 0x0001;
inline constexpr std::uint32_t EnumerateSubKeys = 0x0008;
inline constexpr std::uint32_t Delete = 0x00010000;
// Query value, set value, create subkey, enumerate subkeys, notify, create link.
inline constexpr std::uint32_t AllKeyRights = 0x003F;
inline constexpr std::uint32_t ReadControl = 0x00020000;
inline constexpr std::uint32_t WriteDac = 0x00040000;
}  // namespace key_access

// Value types, as the registry defines them.
namespace value_type {
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t String = 1;
inline constexpr std::uint32_t ExpandString = 2;
inline constexpr std::uint32_t Binary = 3;
inline constexpr std::uint32_t Dword = 4;
inline constexpr std::uint32_t Link = 6;  // a registry link's SymbolicLinkValue
inline constexpr std::uint32_t MultiString = 7;
}  // namespace value_type

struct OpenedKey {
    Win32Result result;
    RegistryKey key;  // empty when the open failed
};

// How the last key of a path is opened when it is a registry link: Follow
// opens the key it points to, Itself the link (REG_OPTION_OPEN_LINK). Keys
// on the way to it are always followed.
enum class LinkOpen { Follow, Itself };

// RegOpenKeyEx with the given rights, in the view.
OpenedKey OpenKeyWithAccess(RegistryRoot root, const std::wstring& path, std::uint32_t access,
                            RegistryView view = RegistryView::Native, LinkOpen link = LinkOpen::Follow);
// RegOpenKeyEx of a path below a key already open, in the view: a walk
// that starts part way down costs the registry less.
OpenedKey OpenSubkeyWithAccess(const RegistryKey& parent, const std::wstring& path, std::uint32_t access,
                               RegistryView view = RegistryView::Native);
// RegOpenKey: the rights the caller may have (maximum allowed), in the view.
OpenedKey OpenKey(RegistryRoot root, const std::wstring& path, RegistryView view = RegistryView::Native,
                  LinkOpen link = LinkOpen::Follow);

// RegCreateKeyEx with the given rights, in the view: the key opened, made
// first (with the keys on the way to it) when it is missing. As
// LinkCreation::Link the last key is made a registry link
// (REG_OPTION_CREATE_LINK) and opened as itself (REG_OPTION_OPEN_LINK), for
// the caller to write its SymbolicLinkValue.
enum class LinkCreation { Key, Link };
OpenedKey CreateKeyWithAccess(RegistryRoot root, const std::wstring& path, std::uint32_t access,
                              RegistryView view = RegistryView::Native, LinkCreation creation = LinkCreation::Key);

// True when the opened key is a registry link: it holds a REG_LINK value
// "SymbolicLinkValue". The key must be opened as LinkOpen::Itself with
// KEY_QUERY_VALUE; false when the value cannot be read.
bool KeyIsLink(const RegistryKey& key);

struct ValueInfo {
    Win32Result result;
    std::uint32_t type = value_type::None;
    std::uint32_t size = 0;  // bytes
};
// The type and data size of a value, without its data.
ValueInfo QueryValueInfo(const RegistryKey& key, const std::wstring& name);

struct ValueData {
    Win32Result result;
    std::uint32_t type = value_type::None;
    std::vector<std::uint8_t> bytes;  // what the call wrote, cut to the size it returned
};
// Reads a value's data into a buffer of exactly bufferSize bytes; data that
// does not fit makes the call fail (ERROR_MORE_DATA).
ValueData QueryValueData(const RegistryKey& key, const std::wstring& name, std::uint32_t bufferSize);

Win32Result SetValue(const RegistryKey& key, const std::wstring& name, std::uint32_t type, const void* data,
                     std::uint32_t size);
// A REG_SZ value: the text and its terminating NUL.
Win32Result SetStringValue(const RegistryKey& key, const std::wstring& name, const std::wstring& text);
Win32Result DeleteValue(const RegistryKey& key, const std::wstring& name);

struct SubkeyName {
    Win32Result result;  // ERROR_NO_MORE_ITEMS past the last subkey
    std::wstring name;
};
// The name of the subkey at this index, read into a buffer of
// bufferCharacters characters.
SubkeyName EnumSubkey(const RegistryKey& key, std::uint32_t index, std::uint32_t bufferCharacters = 255);

struct ValueEntry {
    Win32Result result;  // ERROR_NO_MORE_ITEMS past the last value
    std::wstring name;
    std::uint32_t type = value_type::None;
    std::vector<std::uint8_t> bytes;
};
// The value at this index with its whole data, however long its name or data.
ValueEntry EnumValue(const RegistryKey& key, std::uint32_t index);

// The subkey with everything below it, as SHDeleteKey deletes it, except
// that each key is opened as itself: a registry link anywhere in the tree is
// deleted as the link, and what it points to is never entered. Stops at the
// first key that cannot be deleted.
Win32Result DeleteKeyTree(const RegistryKey& parent, const std::wstring& subkey);

}  // namespace kestrine::platform
