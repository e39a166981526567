#pragma once
// The update form's work: asking the update server for the newest list
// number (CheckForUpdate) and fetching, checking, storing and loading a new
// list (DownloadUpdate). A list is stored only when its signature, served
// beside it, is the maker's. Both run on the interface thread.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/internet.h"
#include "core/prompts.h"
#include "core/reference_list.h"
#include "update/update_view.h"

namespace kestrine {

struct UpdaterParts {
    const ReferenceList& list;  // the loaded list: its number is the one to compare
    UpdateView& view;
    Prompter& prompts;
    std::string baseUrl;                // scheme and host; the paths are appended
    std::string listPublicKey;          // the maker's key a list must be signed with (base64 line)
    std::wstring listPath;              // the stored list, "reflist.dll" beside the program
    std::function<void()> reloadList;   // loads the stored list into the program
};

class Updater {
public:
    explicit Updater(UpdaterParts parts);

    // The form was opened: it shows the current list number.
    void FormOpened();
    void CheckForUpdate();
    void DownloadUpdate();

private:
    enum class Fetched { Complete, Failed, TooLarge };
    // Reads a whole file of at most maxBytes. It counts only with status
    // 200, every read good, and as many bytes as the Content-Length said
    // (when it said); why tells what failed.
    Fetched ReadWhole(const platform::InternetHandle& address, std::uint64_t maxBytes, std::string& body,
                      std::wstring& why);
    // The signature file served beside the list; empty when there is none.
    std::string FetchSignature(const platform::InternetHandle& session);
    // Decides whether the body may replace the stored list; stored gets
    // the bytes to write.
    bool ValidateBody(const std::string& body, std::string& stored);
    void Refuse(const std::wstring& text, const std::wstring& why);
    // A failure's message: what failed, its reason, and that scanning still
    // works with the list in place.
    void Fail(Prompt prompt, const std::wstring& why);

    UpdaterParts parts_;
};

}  // namespace kestrine
