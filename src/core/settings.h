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

// The update server. The list it serves decides what the program deletes, so
// it is fetched over https. A build may name another server (the CMake cache
// variable KESTRINE_UPDATE_BASE_URL); only the program's entry point reads
// this, and a test build of that file points it at loopback, so the constant
// has internal linkage rather than one definition for all files.
#ifdef KESTRINE_UPDATE_BASE_URL
constexpr const char* UpdateBaseUrl = KESTRINE_UPDATE_BASE_URL;
#else
constexpr const char* UpdateBaseUrl = "https://update.kestrine.example";
#endif

// The key a downloaded reference list must be signed with: the base64 of the
// maker's public P-256 point, X then Y, as "reflist keygen" writes it. A
// build may name another (KESTRINE_LIST_PUBLIC_KEY); like the update server,
// only the entry point reads it, and the loopback test build gives it a key
// made for the tests, so it has internal linkage too.
#ifdef KESTRINE_LIST_PUBLIC_KEY
constexpr const char* ListPublicKey = KESTRINE_LIST_PUBLIC_KEY;
#else
constexpr const char* ListPublicKey = "mM/NubpmcozIhYzhhyOa4QTkBkyqB7Zqi2Ev7ZuZUlyog+qUSZevRqflVKqQV9Pdgotny036eLogtWE4iU/y0A==";
#endif

inline constexpr const wchar_t* ApplicationTitle = L"Kestrine";

}  // namespace kestrine::settings
