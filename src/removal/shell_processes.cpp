/*
 * Picks out, from process facts the caller supplies, the shells of one Windows folder in one
 * session. The full image path is compared, so an explorer.exe from another folder does not match.
 */
#include "removal/shell_processes.h"

#include <cwctype>

namespace kestrine {
namespace {

bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<std::wint_t>(a[i])) != std::towlower(static_cast<std::wint_t>(b[i])))
            return false;
    return true;
}

}  // namespace

std::wstring ShellImagePath(const std::wstring& winDir) {
    if (winDir.empty()) return {};
    // The folder must come without a trailing separator, or the doubled one matches no image path.
    return winDir + L"\\explorer.exe";
}

std::vector<std::uint32_t> OwnSessionShells(const std::vector<ProcessFacts>& processes, const std::wstring& winDir,
                                            std::uint32_t ownSession, std::uint32_t self) {
    std::vector<std::uint32_t> ids;
    const std::wstring shell = ShellImagePath(winDir);
    // Without this, an empty shell path would match processes whose image path is empty.
    if (shell.empty()) return ids;
    for (const ProcessFacts& process : processes)
        if (process.id != self && process.session == ownSession && SameIgnoringCase(process.imagePath, shell))
            ids.push_back(process.id);
    return ids;
}

}  // namespace kestrine
