#pragma once
// The settings an administrator pushes by Group Policy, under
// HKEY_LOCAL_MACHINE\SOFTWARE\Policies\Kestrine: one table that the reader
// and the policy templates' test share, and the rules each value must keep.
// A switch on the command line wins over a policy. Pure.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrine {

inline constexpr const wchar_t* kPolicyKey = L"SOFTWARE\\Policies\\Kestrine";

enum class PolicyType { Text, Number };  // REG_SZ or REG_EXPAND_SZ; REG_DWORD
struct PolicyName {
    const wchar_t* name;
    PolicyType type;
};
inline constexpr PolicyName kPolicyNames[] = {
    {L"UpdateUrl", PolicyType::Text},  // the update server's base address (a mirror of the maker's lists)
    {L"LogFolder", PolicyType::Text},  // where unattended runs append their log and write their result file
    {L"KeepLogs", PolicyType::Number}, // how many kept reports stay
};
inline constexpr std::uint32_t kKeepLogsLeast = 1;
inline constexpr std::uint32_t kKeepLogsMost = 1000;

// One value as the registry holds it.
struct PolicyValue {
    std::wstring name;
    std::uint32_t type = 0;  // REG_SZ 1, REG_EXPAND_SZ 2, REG_DWORD 4
    std::wstring text;
    std::uint32_t number = 0;
};

struct Policies {
    std::string updateUrl;   // empty: the built-in server
    std::wstring logFolder;  // empty: none; %COMPUTERNAME% expanded
    std::size_t keepLogs = 0;  // 0: the built-in count
    // One "Policy ignored : " line for each value that is not of its type or
    // out of range, for the log.
    std::vector<std::wstring> lines;
};

// The policies the values give; computerName expands "%COMPUTERNAME%" in the
// log folder (in any letter case).
Policies ReadPolicyValues(const std::vector<PolicyValue>& values, const std::wstring& computerName);

}  // namespace kestrine
