/*
 * Wraps the Win32 registry calls so that each gives back a result along with whatever it opened or
 * read. The open and create functions turn root, view and link choices into flags, then pass
 * status and handle through Opened, which fills the key only on success. RegistryKeyTag::Close is
 * the closing step for keys and spares the predefined roots. No state is kept between calls, so
 * keys and values may change from one to the next, and sizes asked for beforehand are only a first
 * guess.
 */
#include "platform/registry.h"

#include <windows.h>
#include <winternl.h>

// Deletes the key behind an open handle that has the DELETE right, where RegDeleteKeyW goes by
// name.
extern "C" NTSTATUS NTAPI NtDeleteKey(HANDLE key);

namespace kestrine::platform {
namespace {

HKEY RootHandle(RegistryRoot root) {
    return root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// RegOpenKey hands back the root itself for an empty path; that handle is
// not ours to close.
bool IsPredefined(void* key) {
    // The predefined handles are consecutive constants, sign-extended on 64-bit Windows. Comparing
    // against the converted constants themselves holds for both pointer sizes.
    const auto value = reinterpret_cast<ULONG_PTR>(key);
    return value >= reinterpret_cast<ULONG_PTR>(HKEY_CLASSES_ROOT) &&
           value <= reinterpret_cast<ULONG_PTR>(HKEY_CURRENT_USER_LOCAL_SETTINGS);
}

HKEY Handle(const RegistryKey& key) { return static_cast<HKEY>(key.get()); }

DWORD Options(LinkOpen link) { return link == LinkOpen::Itself ? REG_OPTION_OPEN_LINK : 0; }

// The names of the key's subkeys, in enumeration order.
LONG SubkeyNames(HKEY key, std::vector<std::wstring>& names) {
    DWORD longest = 0;
    LONG status = ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, &longest, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS) return status;
    // The longest name is reported without its NUL, hence the extra character.
    std::wstring buffer(static_cast<size_t>(longest) + 1, L'\0');
    for (DWORD index = 0;; ++index) {
        // The call overwrites this with the length of the name it found, so the full capacity must
        // be set again each round.
        DWORD length = longest + 1;
        status = ::RegEnumKeyExW(key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
        if (status != ERROR_SUCCESS) return status;
        names.emplace_back(buffer.data(), length);
    }
}

// Every key is opened as itself, so a link is deleted as the link (opened
// so, it has no subkeys): what it points to is someone else's. The rights
// are asked for apart, as SHDeleteKey asks for them: reading to walk the
// key, then delete alone.
LONG DeleteTree(HKEY parent, const std::wstring& subkey) {
    {
        // This handle lives only in the inner block, so the reading handle is closed before the
        // key is opened again for deleting.
        HKEY raw = nullptr;
        const LONG status = ::RegOpenKeyExW(parent, subkey.c_str(), REG_OPTION_OPEN_LINK, KEY_READ, &raw);
        if (status != ERROR_SUCCESS) return status;
        const RegistryKey key(raw);
        std::vector<std::wstring> children;
        // All names are collected before the first delete: removing subkeys during the enumeration
        // would shift the indexes and skip some.
        if (const LONG listed = SubkeyNames(raw, children); listed != ERROR_SUCCESS) return listed;
        for (const std::wstring& child : children)
            if (const LONG deleted = DeleteTree(raw, child); deleted != ERROR_SUCCESS) return deleted;
    }
    // The children are gone by now, as they must be: NtDeleteKey refuses a key that still has
    // subkeys.
    HKEY raw = nullptr;
    const LONG status = ::RegOpenKeyExW(parent, subkey.c_str(), REG_OPTION_OPEN_LINK, DELETE, &raw);
    if (status != ERROR_SUCCESS) return status;
    const RegistryKey key(raw);
    const NTSTATUS deleted = ::NtDeleteKey(raw);
    // A negative NTSTATUS is an error; it is translated so that callers see Win32 codes
    // throughout.
    return deleted >= 0 ? ERROR_SUCCESS : static_cast<LONG>(::RtlNtStatusToDosError(deleted));
}

OpenedKey Opened(LONG status, HKEY key) {
    OpenedKey out;
    if (status != ERROR_SUCCESS) {
        out.result = Win32Result::Failure(static_cast<std::uint32_t>(status));
        return out;
    }
    out.key.reset(key);
    out.result = Win32Result::Success();
    return out;
}

Win32Result FromStatus(LONG status) {
    return status == ERROR_SUCCESS ? Win32Result::Success() : Win32Result::Failure(static_cast<std::uint32_t>(status));
}

}  // namespace

void RegistryKeyTag::Close(void* key) {
    if (!IsPredefined(key)) ::RegCloseKey(static_cast<HKEY>(key));
}

// Native adds no flag and so gets the system's default view for this process; Wow32 asks for the
// 32-bit view on 64-bit Windows.
static REGSAM ViewFlag(RegistryView view) { return view == RegistryView::Wow32 ? KEY_WOW64_32KEY : 0; }

OpenedKey OpenKeyWithAccess(RegistryRoot root, const std::wstring& path, std::uint32_t access, RegistryView view,
                            LinkOpen link) {
    HKEY key = nullptr;
    const LONG status =
        ::RegOpenKeyExW(RootHandle(root), path.c_str(), Options(link), access | ViewFlag(view), &key);
    return Opened(status, key);
}

OpenedKey CreateKeyWithAccess(RegistryRoot root, const std::wstring& path, std::uint32_t access, RegistryView view,
                              LinkCreation creation) {
    HKEY key = nullptr;
    const DWORD options = creation == LinkCreation::Link ? REG_OPTION_CREATE_LINK | REG_OPTION_OPEN_LINK : 0;
    // An existing key is opened rather than refused. The disposition is not asked for, so the
    // caller is not told which of the two happened.
    const LONG status = ::RegCreateKeyExW(RootHandle(root), path.c_str(), 0, nullptr, options, access | ViewFlag(view),
                                          nullptr, &key, nullptr);
    return Opened(status, key);
}

OpenedKey OpenSubkeyWithAccess(const RegistryKey& parent, const std::wstring& path, std::uint32_t access,
                               RegistryView view) {
    HKEY key = nullptr;
    // With options 0 a subkey that is a link is followed to its target.
    const LONG status = ::RegOpenKeyExW(Handle(parent), path.c_str(), 0, access | ViewFlag(view), &key);
    return Opened(status, key);
}

OpenedKey OpenKey(RegistryRoot root, const std::wstring& path, RegistryView view, LinkOpen link) {
    HKEY key = nullptr;
    // RegOpenKey has neither a view nor options; RegOpenKeyEx asks for the same rights with them.
    const LONG status = view == RegistryView::Native && link == LinkOpen::Follow
                            ? ::RegOpenKeyW(RootHandle(root), path.c_str(), &key)
                            : ::RegOpenKeyExW(RootHandle(root), path.c_str(), Options(link),
                                              MAXIMUM_ALLOWED | ViewFlag(view), &key);
    return Opened(status, key);
}

bool KeyIsLink(const RegistryKey& key) {
    DWORD type = REG_NONE;
    // A link keeps its target in this value. The key must have been opened as itself, since
    // otherwise the query goes to the target key. Only the type is asked for, not the data.
    return ::RegQueryValueExW(Handle(key), L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
           type == REG_LINK;
}

ValueInfo QueryValueInfo(const RegistryKey& key, const std::wstring& name) {
    ValueInfo out;
    DWORD type = REG_NONE;
    DWORD size = 0;
    // With a null data pointer the call succeeds and reports the size in bytes without reading the
    // data.
    const LONG status = ::RegQueryValueExW(Handle(key), name.c_str(), nullptr, &type, nullptr, &size);
    out.result = FromStatus(status);
    if (out.result.ok) {
        out.type = type;
        out.size = size;
    }
    return out;
}

ValueData QueryValueData(const RegistryKey& key, const std::wstring& name, std::uint32_t bufferSize) {
    ValueData out;
    // One spare byte so the buffer is never a null pointer, which would turn
    // the read into a size query.
    std::vector<std::uint8_t> buffer(static_cast<size_t>(bufferSize) + 1, 0);
    DWORD type = REG_NONE;
    // The spare byte is not offered to the call. With a bufferSize of 8, a 6-byte value comes back
    // as 6 bytes, while a 12-byte one fails with ERROR_MORE_DATA and leaves the bytes empty.
    DWORD size = bufferSize;
    const LONG status = ::RegQueryValueExW(Handle(key), name.c_str(), nullptr, &type, buffer.data(), &size);
    out.result = FromStatus(status);
    if (out.result.ok) {
        out.type = type;
        buffer.resize(size <= bufferSize ? size : bufferSize);
        out.bytes = std::move(buffer);
    }
    return out;
}

Win32Result SetValue(const RegistryKey& key, const std::wstring& name, std::uint32_t type, const void* data,
                     std::uint32_t size) {
    return FromStatus(
        ::RegSetValueExW(Handle(key), name.c_str(), 0, type, static_cast<const BYTE*>(data), size));
}

Win32Result SetStringValue(const RegistryKey& key, const std::wstring& name, const std::wstring& text) {
    // The registry counts a string in bytes with its NUL: "abc" is stored as (3 + 1) * 2 = 8.
    const auto bytes = static_cast<std::uint32_t>((text.size() + 1) * sizeof(wchar_t));
    return SetValue(key, name, REG_SZ, text.c_str(), bytes);
}

Win32Result DeleteValue(const RegistryKey& key, const std::wstring& name) {
    return FromStatus(::RegDeleteValueW(Handle(key), name.c_str()));
}

SubkeyName EnumSubkey(const RegistryKey& key, std::uint32_t index, std::uint32_t bufferCharacters) {
    SubkeyName out;
    std::wstring buffer(static_cast<size_t>(bufferCharacters) + 1, L'\0');
    // The capacity counts the NUL, so 256 has room for a name of 255 characters, the longest a key
    // can have. A name that does not fit is a failure, not a shortened name.
    DWORD length = bufferCharacters;
    const LONG status =
        ::RegEnumKeyExW(Handle(key), index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
    out.result = FromStatus(status);
    if (out.result.ok) {
        buffer.resize(length <= bufferCharacters ? length : bufferCharacters);
        // The name ends at its first NUL, if it holds one.
        out.name = buffer.substr(0, buffer.find(L'\0'));
    }
    return out;
}

ValueEntry EnumValue(const RegistryKey& key, std::uint32_t index) {
    ValueEntry out;
    DWORD nameMax = 0;
    DWORD dataMax = 0;
    LONG status = ::RegQueryInfoKeyW(Handle(key), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     &nameMax, &dataMax, nullptr, nullptr);
    // A value that grows between the two calls is read again with room for it.
    for (int attempt = 0; status == ERROR_SUCCESS && attempt < 4; ++attempt) {
        std::wstring name(static_cast<size_t>(nameMax) + 2, L'\0');
        // Two spare bytes keep the data pointer non-null when the largest value is empty; a null
        // pointer would mean that no data is wanted.
        out.bytes.assign(static_cast<size_t>(dataMax) + 2, 0);
        DWORD nameLength = nameMax + 1;
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(out.bytes.size());
        status = ::RegEnumValueW(Handle(key), index, name.data(), &nameLength, nullptr, &type, out.bytes.data(), &size);
        if (status == ERROR_MORE_DATA) {
            // The needed name length is not relied on, so the room is doubled with 256 on top: 10
            // becomes 276. The data room follows the reported size when that is larger, and
            // otherwise grows the same way.
            nameMax = nameMax * 2 + 256;
            dataMax = size > dataMax ? size : dataMax * 2 + 256;
            status = ERROR_SUCCESS;
            continue;
        }
        if (status == ERROR_SUCCESS) {
            out.name = name.substr(0, nameLength);
            out.type = type;
            out.bytes.resize(size);
        }
        break;
    }
    out.result = FromStatus(status);
    // After a failed read the buffer still has its scratch size, so it is emptied. An index past
    // the last value ends here with ERROR_NO_MORE_ITEMS.
    if (!out.result.ok) out.bytes.clear();
    return out;
}

// The parent itself stays. The first failure stops the walk, and subkeys deleted up to then are
// not restored.
Win32Result DeleteKeyTree(const RegistryKey& parent, const std::wstring& subkey) {
    return FromStatus(DeleteTree(Handle(parent), subkey));
}

}  // namespace kestrine::platform
