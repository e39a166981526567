/*
 * Reads the values named in kPolicyNames from the machine's policy key and passes them to
 * ReadPolicyValues, which judges them. A missing key or an unreadable value is left out without a
 * message, so its policy keeps its default.
 */
#include "core/policy_reader.h"

#include "platform/registry.h"
#include "platform/system_info.h"

namespace kestrine {

Policies ReadMachinePolicies() {
    std::vector<PolicyValue> values;
    const platform::OpenedKey key = platform::OpenKeyWithAccess(platform::RegistryRoot::LocalMachine, kPolicyKey,
                                                                platform::key_access::QueryValue);
    if (key.result.ok) {
        for (const PolicyName& policy : kPolicyNames) {
            // The size is asked for first, as the data call needs it.
            const platform::ValueInfo info = platform::QueryValueInfo(key.key, policy.name);
            if (!info.result.ok) continue;
            const platform::ValueData data = platform::QueryValueData(key.key, policy.name, info.size);
            if (!data.result.ok) continue;
            PolicyValue value;
            value.name = policy.name;
            value.type = data.type;
            if (data.type == platform::value_type::Dword && data.bytes.size() == 4) {
                // The registry stores the number lowest byte first: E8 03 00 00 gives 0x3E8, which
                // is 1000.
                value.number = static_cast<std::uint32_t>(data.bytes[0]) | static_cast<std::uint32_t>(data.bytes[1]) << 8 |
                               static_cast<std::uint32_t>(data.bytes[2]) << 16 |
                               static_cast<std::uint32_t>(data.bytes[3]) << 24;
            } else {
                // Takes any other type as well, and a number of the wrong size. The type goes
                // along, and number stays 0, so the checks can refuse it. An odd last byte is
                // dropped by the division.
                value.text.assign(reinterpret_cast<const wchar_t*>(data.bytes.data()), data.bytes.size() / sizeof(wchar_t));
                // Stored text may or may not carry its closing null, so it is cut at the first one
                // if there is one.
                const auto nul = value.text.find(L'\0');
                if (nul != std::wstring::npos) value.text.resize(nul);
            }
            values.push_back(std::move(value));
        }
    }
    return ReadPolicyValues(values, platform::ComputerName());
}

}  // namespace kestrine
