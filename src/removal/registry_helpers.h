#pragma once
// Small registry tests and writes that the cleaners share, each in the
// registry view it is given. None of them reports a failure: a key or value
// that cannot be opened or read makes a test false, and a write that fails
// is silent.
#include <string>

#include "platform/registry.h"

namespace kestrine {

// True when the key can be opened with the rights the caller has.
bool KeyExists(platform::RegistryRoot root, const std::wstring& path,
               platform::RegistryView view = platform::RegistryView::Native);

// The fresh check after a deletion: true only when the key is not found. A
// key that is still there but refuses the caller is not gone, and neither is
// a registry link, whether or not what it points to is there.
bool KeyIsGone(platform::RegistryRoot root, const std::wstring& path,
               platform::RegistryView view = platform::RegistryView::Native);

// The fresh check after a value's deletion: true only when its key or the
// value is not found.
bool ValueIsGone(platform::RegistryRoot root, const std::wstring& path, const std::wstring& name,
                 platform::RegistryView view = platform::RegistryView::Native);

// The path by which the native view reaches a key of the view: a 32-bit
// key of HKLM\SOFTWARE lies under SOFTWARE\Wow6432Node. Backups and the
// report name keys this way.
std::wstring NativeKeyPath(platform::RegistryRoot root, const std::wstring& path, platform::RegistryView view);

// True when the key at the path is itself a registry link.
bool IsRegistryLink(platform::RegistryRoot root, const std::wstring& path,
                    platform::RegistryView view = platform::RegistryView::Native);

// True when the key opens and holds a value of that name of type REG_SZ
// (whose data can be read), REG_BINARY or REG_DWORD. Other types, such as
// REG_EXPAND_SZ and REG_MULTI_SZ, count as absent.
bool ValueExists(platform::RegistryRoot root, const std::wstring& path, const std::wstring& name,
                 platform::RegistryView view = platform::RegistryView::Native);

// Writes a REG_SZ value into an existing key; a missing key is not created.
void WriteStringValue(platform::RegistryRoot root, const std::wstring& path, const std::wstring& name,
                      const std::wstring& text, platform::RegistryView view = platform::RegistryView::Native);

}  // namespace kestrine
