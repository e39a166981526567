/*
 * Checks raw registry values one by one and builds the Policies from those that pass. A value that
 * fails adds a line to the log lines and leaves its field as it was, so one bad value does not
 * stop the others. Names are compared exactly, and an unknown name is passed over without a line.
 */
#include "core/policies.h"

#include <cwctype>

namespace kestrine {
namespace {

constexpr std::uint32_t kString = 1;
constexpr std::uint32_t kExpandString = 2;
constexpr std::uint32_t kDword = 4;
// Longer than any address or folder a policy needs, and short enough for every path call.
constexpr std::size_t kLongestText = 1024;

// Works character by character and so keeps the length; positions found in the lowered text hold
// for the original too.
std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(c)));
    return text;
}

bool HasControlCharacter(const std::wstring& text) {
    for (const wchar_t c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// An http or https address of printable ASCII without blanks: what WinINet is given.
bool IsServerAddress(const std::wstring& text) {
    const std::wstring lower = Lower(text);
    const bool scheme = lower.rfind(L"https://", 0) == 0 || lower.rfind(L"http://", 0) == 0;
    if (!scheme || text.size() > kLongestText) return false;
    const std::size_t hostStart = lower.find(L"://") + 3;
    if (hostStart >= text.size() || text[hostStart] == L'/') return false;
    for (const wchar_t c : text)
        if (c <= 0x20 || c >= 0x7F) return false;
    return true;
}

std::wstring ExpandComputerName(const std::wstring& text, const std::wstring& computerName) {
    static const std::wstring kName = L"%computername%";
    std::wstring out;
    const std::wstring lower = Lower(text);
    std::size_t at = 0;
    // "a%COMPUTERNAME%b" with the name PC1: found is 1, out becomes "aPC1", at moves to 15 and the
    // tail adds "b". The inserted name is not searched again.
    for (std::size_t found; (found = lower.find(kName, at)) != std::wstring::npos; at = found + kName.size())
        out += text.substr(at, found - at) + computerName;
    return out + text.substr(at);
}

std::wstring Ignored(const std::wstring& name, const wchar_t* why) { return L"Policy ignored : " + name + L" (" + why + L")"; }

}  // namespace

Policies ReadPolicyValues(const std::vector<PolicyValue>& values, const std::wstring& computerName) {
    Policies policies;
    for (const PolicyValue& value : values) {
        const bool text = value.type == kString || value.type == kExpandString;
        if (value.name == L"UpdateUrl") {
            if (!text || !IsServerAddress(value.text)) {
                policies.lines.push_back(Ignored(value.name, L"not an http or https address"));
                continue;
            }
            policies.updateUrl.assign(value.text.begin(), value.text.end());
            while (!policies.updateUrl.empty() && policies.updateUrl.back() == '/') policies.updateUrl.pop_back();
        } else if (value.name == L"LogFolder") {
            // A value that is not text becomes an empty folder, which the next test refuses. The
            // length is tested after the name has been put in, as that can make the text longer.
            const std::wstring folder = text ? ExpandComputerName(value.text, computerName) : std::wstring();
            if (folder.empty() || folder.size() > kLongestText || HasControlCharacter(folder)) {
                policies.lines.push_back(Ignored(value.name, L"not a folder"));
                continue;
            }
            // Closing backslashes go, but three characters always stay, so "C:\" remains the root
            // of the drive.
            policies.logFolder = folder;
            while (policies.logFolder.size() > 3 && policies.logFolder.back() == L'\\') policies.logFolder.pop_back();
        } else if (value.name == L"KeepLogs") {
            // Zero is refused, which keeps 0 free to mean that no policy was given.
            if (value.type != kDword || value.number < kKeepLogsLeast || value.number > kKeepLogsMost) {
                policies.lines.push_back(Ignored(value.name, L"not a number from 1 to 1000"));
                continue;
            }
            policies.keepLogs = value.number;
        }
    }
    return policies;
}

}  // namespace kestrine
