/*
 * Talks to the update server over one internet session per call and reports through the view and
 * the prompts. A check reads a short text, takes a number from it and compares that with the
 * loaded list. A download takes the body through transfer, list format and signature checks before
 * it replaces the stored file and loads the list again. Transfer failures show their reason and
 * close the form, while refused content or a failed save goes through Refuse, which leaves the
 * form open for another try.
 */
#include "update/updater.h"

#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/files.h"
#include "reflist/list_signature.h"
#include "reflist/list_file.h"
#include "update/downloaded_list.h"

namespace kestrine {

namespace {

constexpr const char* kUserAgent = "Kestrine Update";
constexpr const char* kVersionPath = "/kestrine_update.txt";
constexpr const char* kListPath = "/reflist.dll";
constexpr const char* kSignaturePath = "/reflist.dll.sig";
// A signature file is one line of 88 characters; anything much larger is not one.
constexpr std::uint64_t kMaxSignatureBytes = 4096;
constexpr std::size_t kVersionReadBytes = 1024;
constexpr std::size_t kChunkBytes = 10240;
constexpr std::uint32_t kHttpOk = 200;

const Prompt kNoConnection{L"Unable to open a connection to the Internet.", L"No Connection Available",
                           PromptButtons::Ok, PromptIcon::Critical};
const Prompt kCriticalError{L"An Error Has Occurred While Updating!", L"Critical Error", PromptButtons::Ok,
                            PromptIcon::Critical};
const Prompt kAlreadyCurrent{L"You have the latest version of the reference list.", L"Current Version is New!",
                             PromptButtons::Ok, PromptIcon::Information};
const Prompt kDownloadFailed{L"Unable to download update.", L"Kestrine", PromptButtons::Ok, PromptIcon::Critical};

constexpr const wchar_t* kDamaged = L"The downloaded reference list is damaged. The current list was kept.";
constexpr const wchar_t* kNotTheMakers = L"signature not the maker's";
constexpr const wchar_t* kNotSigned =
    L"The downloaded reference list is not signed by the Kestrine maker. The current list was kept.";
constexpr const wchar_t* kNotSaved = L"The new reference list could not be saved. The current list was kept.";

// True for an empty text as well, so a failed read in CheckForUpdate, which leaves the text empty,
// takes the same error path with its own reason.
bool OnlySpaces(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// A page the server sent instead of the file (404 and the like) is not the
// file; why is set when it is not.
bool Answered(const platform::InternetHandle& address, std::wstring& why) {
    const auto status = platform::HttpStatusCode(address);
    if (status && *status == kHttpOk) return true;
    why = status ? L"the server answered with HTTP status " + std::to_wstring(*status)
                 : L"the server's answer has no HTTP status";
    return false;
}

std::wstring ConnectionFailed(const platform::Win32Result& result) {
    return L"the connection failed: " + platform::InternetErrorText(result.error);
}

}  // namespace

Updater::Updater(UpdaterParts parts) : parts_(std::move(parts)) {}

void Updater::FormOpened() { parts_.view.SetCurrentNumber(std::to_wstring(parts_.list.Number)); }

// The prompt is taken by value because the reason is appended to it; the shared constants must
// keep their short text.
void Updater::Fail(Prompt prompt, const std::wstring& why) {
    // Avoids a doubled full stop: a reason that already ends in one is left alone, while
    // "signature not the maker's" gets one.
    const bool ended = !why.empty() && why.back() == L'.';
    prompt.text += L"\r\n\r\nReason: " + why + (ended ? L"" : L".") +
                   L"\r\n\r\nScanning still works with the reference list in place (number " +
                   std::to_wstring(parts_.list.Number) + L").";
    parts_.prompts.Ask(prompt);
}

void Updater::CheckForUpdate() {
    UpdateView& view = parts_.view;
    view.SetStatus(L"Connecting...");
    platform::OpenedInternet session = platform::OpenInternetSession(kUserAgent);
    if (!session.handle) {
        Fail(kNoConnection, platform::InternetErrorText(session.result.error));
        view.CloseForm();
        return;
    }
    view.SetStatus(L"Gathering Information");
    std::string text;
    std::wstring why;
    {
        platform::OpenedInternet address = platform::OpenInternetAddress(session.handle, parts_.baseUrl + kVersionPath);
        if (!address.handle) why = ConnectionFailed(address.result);
        if (!address.handle || !Answered(address.handle, why)) {
            // The handles are closed in the order address, then session, since the address was
            // opened from the session.
            address.handle.reset();
            Fail(kCriticalError, why);
            session.handle.reset();
            view.CloseForm();
            return;
        }
        // One read is enough for the short version text; whatever lies beyond 1024 bytes is not
        // looked at.
        std::vector<char> buffer(kVersionReadBytes);
        const platform::InternetRead read = platform::ReadInternet(address.handle, buffer.data(), buffer.size());
        if (read.result.ok)
            text.assign(buffer.data(), read.bytes);
        else
            why = ConnectionFailed(read.result);
    }
    if (OnlySpaces(text)) {
        // A reason left by the failed read wins; otherwise the server did answer, but with nothing
        // except spaces or no bytes.
        Fail(kCriticalError, why.empty() ? L"the server's answer holds no list number" : why);
        session.handle.reset();
        view.CloseForm();
        return;
    }
    // The number follows the first slash: "abc/57" hands "57" to ReadListNumber, and a text
    // without a slash is handed over whole.
    const std::size_t slash = text.find('/');
    const std::int32_t available = ReadListNumber(slash == std::string::npos ? std::string_view(text)
                                                                             : std::string_view(text).substr(slash + 1));
    platform::SleepMilliseconds(1000);
    view.SetAvailableNumber(std::to_wstring(available));
    // Tests for a different number, not a higher one: with list 57 loaded, both 58 and 56 are
    // offered for download.
    if (available == parts_.list.Number) {
        parts_.prompts.Ask(kAlreadyCurrent);
        view.CloseForm();
    } else {
        // The two buttons swap roles here; a successful DownloadUpdate swaps them back.
        view.SetCheckEnabled(false);
        view.SetDownloadEnabled(true);
        view.SetStatus(L"New Version Available!");
    }
}

Updater::Fetched Updater::ReadWhole(const platform::InternetHandle& address, std::uint64_t maxBytes,
                                    std::string& body, std::wstring& why) {
    if (!Answered(address, why)) return Fetched::Failed;
    const std::optional<std::uint64_t> announced = platform::HttpContentLength(address);
    // Refuses by the announced length before any of the body is read.
    if (announced && *announced > maxBytes) return Fetched::TooLarge;
    std::vector<char> buffer(kChunkBytes);
    for (;;) {
        const platform::InternetRead read = platform::ReadInternet(address, buffer.data(), buffer.size());
        if (!read.result.ok) {
            why = ConnectionFailed(read.result);
            return Fetched::Failed;
        }
        // A good read of zero bytes marks the end of the file.
        if (read.bytes == 0) break;
        // Tested before appending, so body never grows past maxBytes even when the server
        // announced no length or a wrong one.
        if (body.size() + read.bytes > maxBytes) return Fetched::TooLarge;
        body.append(buffer.data(), read.bytes);
        // Lets the form repaint and react during a long transfer. The user may close it meanwhile,
        // which the view's setters tolerate.
        platform::PumpPendingEvents();
    }
    // A connection that ends early can look like a normal end: 4096 bytes received of 5000
    // announced is a failure, not a short list.
    if (announced && *announced != body.size()) {
        why = L"the download was cut short (" + std::to_wstring(body.size()) + L" of " + std::to_wstring(*announced) +
              L" bytes)";
        return Fetched::Failed;
    }
    return Fetched::Complete;
}

std::string Updater::FetchSignature(const platform::InternetHandle& session) {
    platform::OpenedInternet address = platform::OpenInternetAddress(session, parts_.baseUrl + kSignaturePath);
    std::string text;
    std::wstring why;  // a missing signature is told as one that is not the maker's
    // Any failure, an oversized answer included, gives an empty signature, so a partly read text
    // is never passed on.
    if (!address.handle || ReadWhole(address.handle, kMaxSignatureBytes, text, why) != Fetched::Complete) return {};
    return text;
}

bool Updater::ValidateBody(const std::string& body, std::string& stored) {
    // Pumps events between lines so that checking a large list does not freeze the form.
    DownloadedList checked = CheckDownloadedList(body, [] { platform::PumpPendingEvents(); });
    if (!checked.usable) return false;
    stored = std::move(checked.stored);
    return true;
}

// Unlike the transfer failures this keeps the form open, and the buttons stay as they were, so the
// download can be tried again.
void Updater::Refuse(const std::wstring& text, const std::wstring& why) {
    Fail(Prompt{text, L"Kestrine", PromptButtons::Ok, PromptIcon::Critical}, why);
    parts_.view.SetStatus(L"Idle");
}

void Updater::DownloadUpdate() {
    UpdateView& view = parts_.view;
    view.SetStatus(L"Connecting...");
    platform::OpenedInternet session = platform::OpenInternetSession(kUserAgent);
    if (!session.handle) {
        Fail(kNoConnection, platform::InternetErrorText(session.result.error));
        view.CloseForm();
        return;
    }
    std::string body;
    std::string signature;
    Fetched fetched = Fetched::Failed;
    std::wstring why;
    {
        platform::OpenedInternet address = platform::OpenInternetAddress(session.handle, parts_.baseUrl + kListPath);
        if (address.handle) {
            view.SetStatus(L"Downloading file...");
            fetched = ReadWhole(address.handle, kMaxDownloadedListBytes, body, why);
        } else {
            why = ConnectionFailed(address.result);
        }
    }
    // Uses the session that is still open, and asks only when there is a body to verify.
    if (fetched == Fetched::Complete && !body.empty()) signature = FetchSignature(session.handle);
    // Closed before any message box, so the connection is not held while the user reads it.
    session.handle.reset();
    if (fetched == Fetched::Failed) {
        Fail(kDownloadFailed, why);
        view.CloseForm();
        return;
    }
    // ReadWhole sets no reason for this outcome, so it is given here.
    if (fetched == Fetched::TooLarge) return Refuse(kDamaged, L"the download is larger than any reference list");
    if (body.empty()) return;  // nothing arrived: the old list stays, and so does the status

    std::string stored;
    if (!ValidateBody(body, stored)) return Refuse(kDamaged, L"the download is not a reference list");
    // The maker signs the file as served, before the final line break the
    // stored copy may gain.
    if (!VerifyListSignature(body, signature, parts_.listPublicKey)) return Refuse(kNotSigned, kNotTheMakers);
    // The new content goes through a second path beside the list, such as "reflist.dll.download".
    const std::wstring tempPath = parts_.listPath + L".download";
    const platform::Win32Result saved = platform::ReplaceFileContent(parts_.listPath, tempPath, stored);
    if (!saved.ok) return Refuse(kNotSaved, platform::SystemErrorText(saved.error));

    view.SetStatus(L"Opening New Reflist...");
    // Must come before the number is read: parts_.list is a reference to the loaded list, so its
    // Number is the new one only after the reload.
    parts_.reloadList();
    const std::wstring number = std::to_wstring(parts_.list.Number);
    view.SetStatus(L"Update to version: " + number + L" complete");
    view.SetCurrentNumber(number);
    view.SetCheckEnabled(true);
    view.SetDownloadEnabled(false);
    platform::SystemBeep();
}

}  // namespace kestrine
