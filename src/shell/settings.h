#pragma once
// The program's fixed settings, chosen when it is built.

namespace kestrine::settings {

inline constexpr const wchar_t* AuthorName = L"The Kestrine Project";
inline constexpr const wchar_t* AuthorNickname = L"Kestrine Team";
inline constexpr const wchar_t* ContactAddress = L"support@kestrine.example";
inline constexpr const wchar_t* CreditNames[3] = {L"The testers", L"The translators", L"The forum helpers"};
inline constexpr const wchar_t* HomepageUrl = L"https://kestrine.example/";
inline constexpr const wchar_t* ForumsUrl = L"https://kestrine.example/forums/";
inline constexpr const wchar_t* DonationUrl = L"https://kestrine.example/donate/";
inline constexpr const wchar_t* ResetPageUrl = L"http://www.google.com/";

#ifdef KESTRINE_UPDATE_BASE_URL
inline constexpr const char* UpdateBaseUrl = KESTRINE_UPDATE_BASE_URL;
#else
inline constexpr const char* UpdateBaseUrl = "http://update.kestrine.example";
#endif

// The key a downloaded reference list must be signed with: the base64 of the
// maker's public P-256 point, X then Y, as "reflist keygen" writes it.
#ifdef KESTRINE_LIST_PUBLIC_KEY
inline constexpr const char* ListPublicKey = KESTRINE_LIST_PUBLIC_KEY;
#else
inline constexpr const char* ListPublicKey = "mM/NubpmcozIhYzhhyOa4QTkBkyqB7Zqi2Ev7ZuZUlyog+qUSZevRqflVKqQV9Pdgotny036eLogtWE4iU/y0A==";
#endif

inline constexpr const wchar_t* ApplicationTitle = L"Kestrine";

}  // namespace kestrine::settings
