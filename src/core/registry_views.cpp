/*
 * Picks the registry views to visit from the root and from whether the path lies under SOFTWARE,
 * in any letter case.
 */
#include "core/registry_views.h"

#include <cwctype>

namespace kestrine {
namespace {

bool UnderSoftware(const std::wstring& path) {
    static const std::wstring kSoftware = L"software";
    if (path.size() < kSoftware.size()) return false;
    for (std::size_t i = 0; i < kSoftware.size(); ++i)
        if (std::towlower(path[i]) != kSoftware[i]) return false;
    // The match must end at a whole key name: "SOFTWARE\X" passes, "SoftwareX" does not.
    return path.size() == kSoftware.size() || path[kSoftware.size()] == L'\\';
}

}  // namespace

std::vector<platform::RegistryView> RegistryViewsOf(platform::RegistryRoot root, const std::wstring& path) {
    if (root == platform::RegistryRoot::LocalMachine && UnderSoftware(path))
        return {platform::RegistryView::Native, platform::RegistryView::Wow32};
    return {platform::RegistryView::Native};
}

}  // namespace kestrine
