/*
 * Translates roots and views between the records and the registry code, and builds the ItemPlace
 * of a key, a value or a file. Each builder sets the fields its kind of place has and leaves the
 * others at their defaults, which is how PlaceText later tells a file from a key.
 */
#pragma once
// The places of the records (core/scan_records.h) in the registry's own
// terms, both ways.
#include <string>

#include "core/scan_records.h"
#include "platform/registry.h"

namespace kestrine {

inline PlaceRoot PlaceRootOf(platform::RegistryRoot root) {
    return root == platform::RegistryRoot::CurrentUser ? PlaceRoot::CurrentUser : PlaceRoot::LocalMachine;
}
inline PlaceView PlaceViewOf(platform::RegistryView view) {
    return view == platform::RegistryView::Wow32 ? PlaceView::Wow32 : PlaceView::Native;
}
// Meant for registry places: a place without a root, such as a file's, would come out as
// LocalMachine.
inline platform::RegistryRoot RegistryRootOf(const ItemPlace& place) {
    return place.root == PlaceRoot::CurrentUser ? platform::RegistryRoot::CurrentUser
                                                : platform::RegistryRoot::LocalMachine;
}
inline platform::RegistryView RegistryViewOf(const ItemPlace& place) {
    return place.view == PlaceView::Wow32 ? platform::RegistryView::Wow32 : platform::RegistryView::Native;
}

// nativePath: the key's path as the native view reaches it (SOFTWARE\Wow6432Node\... for a 32-bit key).
inline ItemPlace KeyItemPlace(platform::RegistryRoot root, const std::wstring& nativePath,
                              platform::RegistryView view = platform::RegistryView::Native) {
    // The view is kept beside the path and does not change it, so the caller passes the path
    // already in its native form.
    ItemPlace place;
    place.root = PlaceRootOf(root);
    place.view = PlaceViewOf(view);
    place.key = nativePath;
    return place;
}
inline ItemPlace ValueItemPlace(platform::RegistryRoot root, const std::wstring& nativePath, const std::wstring& name,
                                platform::RegistryView view = platform::RegistryView::Native) {
    ItemPlace place = KeyItemPlace(root, nativePath, view);
    // An empty name, which is the key's default value, leaves a place that reads like the key's
    // own.
    place.value = name;
    return place;
}
inline ItemPlace FileItemPlace(const std::wstring& path) {
    ItemPlace place;
    place.path = path;
    return place;
}

// Knows two results only, so it is for use once a backup has been tried.
inline BackupState BackupStateOf(bool saved) { return saved ? BackupState::Saved : BackupState::Failed; }

}  // namespace kestrine
