// CheckForUpdate and DownloadUpdate through the real WinINet against the
// loopback update server, with the real files of a scratch folder. The form
// is a recording view and the messages are answered by a script; the lists
// are signed with key pairs made for the run.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "list_signer.h"
#include "loopback_update_server.h"
#include "reflist/reference_list_loader.h"
#include "core/reference_list.h"
#include "test_support.h"
#include "update/downloaded_list.h"
#include "update/updater.h"

namespace kestrine {
namespace {

// Stands in for the form. SetStatus appends, so a test can compare the whole run of statuses in
// order, while the other setters keep just the last value they were given.
class RecordingView final : public UpdateView {
public:
    std::vector<std::wstring> statuses;
    // The form's state before any run. A failed check must leave the "?" in place, so a test can
    // tell that no number was shown.
    std::wstring current = L"0", available = L"?";
    bool checkEnabled = true, downloadEnabled = false, closed = false;

    void SetStatus(const std::wstring& text) override { statuses.push_back(text); }
    void SetCurrentNumber(const std::wstring& text) override { current = text; }
    void SetAvailableNumber(const std::wstring& text) override { available = text; }
    void SetCheckEnabled(bool enabled) override { checkEnabled = enabled; }
    void SetDownloadEnabled(bool enabled) override { downloadEnabled = enabled; }
    void CloseForm() override { closed = true; }
    // An untouched form reads as Idle, so a comparison with Idle accepts both a status that was
    // never set and one the updater set to that text.
    std::wstring Status() const { return statuses.empty() ? L"Idle" : statuses.back(); }
};

// Answers each message with Ok at once, so no real box opens and blocks the run, and keeps a copy
// for the test to look at.
class ScriptedPrompts final : public Prompter {
public:
    std::vector<Prompt> asked;
    PromptAnswer Ask(const Prompt& prompt) override {
        asked.push_back(prompt);
        return PromptAnswer::Ok;
    }
};

// The list in place before each test: number 57 with the single size 1024. The new list below
// differs in its number and its sizes, so a mix-up of the two shows in either.
const std::string kOldList = testing::ScrambledList({"/57", "*1024", "~0123456789abcdef0123456789abcdef"});
// A newer list as the server has it: no line break after its last line.
std::string NewListBody() {
    std::string list = testing::ScrambledList({"/58", "*2048", "*4096", "~fedcba9876543210fedcba9876543210"});
    // The scrambled text ends in a two-byte line break, and cutting it gives the body as served.
    // The stored copy is expected to be this body plus "\r\n".
    return list.substr(0, list.size() - 2);
}

// The server and the key pair are shared by the whole suite, while the folder, list, view and
// prompts are made anew for each test. Tests that run several cases in one body call Reset between
// them.
class UpdaterTest : public ::testing::Test {
protected:
    static testing::LoopbackUpdateServer* server;
    static std::optional<testing::ListSigner> maker;  // the key the updater is given
    static void SetUpTestSuite() {
        // Whether the server really started is asserted in SetUp, so each test that needs it fails
        // there with the server's log.
        server = new testing::LoopbackUpdateServer();
        maker = testing::ListSigner::Fresh();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    // Serves a list with the maker's signature over the bytes as served.
    static void ServeSigned(const std::string& caseName, const std::string& list, const std::string& fault = "") {
        // The signature covers exactly the bytes passed in, even when a fault changes how they are
        // delivered, so a slow or chunked delivery must still verify.
        server->Serve(caseName, "/58", list, fault);
        server->ServeSignature(caseName, maker->SigFile(list));
    }

    // Must stay declared before listPath, whose initializer uses it: members are initialized in
    // the order of their declaration.
    testing::ScratchFolder folder{L"updater"};
    std::wstring listPath = folder / L"reflist.dll";
    ReferenceList list;
    RecordingView view;
    ScriptedPrompts prompts;
    // Counts calls of the reload callback: 1 after a stored download, 0 whenever the old list is
    // kept.
    int reloads = 0;

    void SetUp() override {
        ASSERT_TRUE(server->started()) << "no update server; its log:\n" << server->Log();
        testing::WriteFileBytes(listPath, kOldList);
        ASSERT_EQ(LoadReferenceListFrom(listPath, list).problem, ListProblem::None);
        // The expected failure texts name number 57, so a test may begin only with that list
        // loaded. A failed assertion here keeps the test body from running.
        ASSERT_EQ(list.Number, 57);
    }

    // The callback captures this fixture and reloads from listPath into the same list the updater
    // was given, so the updater must not outlive the test. Only this callback changes the loaded
    // list, which lets the tests read the outcome from list.Number.
    Updater MakeUpdater(const std::string& baseUrl) {
        return Updater(UpdaterParts{list, view, prompts, baseUrl, maker->PublicKeyText(), listPath, [this] {
                                        ++reloads;
                                        EXPECT_EQ(LoadReferenceListFrom(listPath, list).problem,
                                                  ListProblem::None);
                                    }});
    }

    // Starts from a fresh form for each case.
    void Reset() {
        // Assigns into the existing object, so its address stays valid for whoever refers to it.
        // The loaded list and its file are left as they are: a case that replaces them must put
        // them back itself.
        view = RecordingView{};
        prompts.asked.clear();
        reloads = 0;
    }

    std::wstring OnlyPromptTitle() const {
        // With no prompt or several, it returns a text such as "<0 prompts>", so a failed
        // comparison shows the count and an empty vector is never indexed.
        if (prompts.asked.size() != 1) return L"<" + std::to_wstring(prompts.asked.size()) + L" prompts>";
        return prompts.asked[0].title;
    }
};
testing::LoopbackUpdateServer* UpdaterTest::server = nullptr;
std::optional<testing::ListSigner> UpdaterTest::maker;

// Every failure's message ends with its reason and says that the list in
// place (number 57 in these tests) still works.
const std::wstring kStillWorks = L"Scanning still works with the reference list in place (number 57).";
// Adds the full stop after the reason itself, so reasons are passed without one: "x" becomes
// "Reason: x." between two blank lines.
std::wstring FailureText(const std::wstring& headline, const std::wstring& reason) {
    return headline + L"\r\n\r\nReason: " + reason + L".\r\n\r\n" + kStillWorks;
}

TEST_F(UpdaterTest, CheckReadsTheNumberAfterTheSlashAndOffersAnyOtherNumber) {
    struct Case {
        const char* caseName;
        std::string versionFile;
        std::wstring available;  // lblNewVersion afterwards
    };
    // The number in place is 57, yet 3 is offered just as 58 is: the check asks whether the
    // numbers differ, not which is greater. Text before the slash is skipped, so "newest /59"
    // gives 59, and a trailing line break does not reach the label.
    const Case cases[] = {
        {"greater", "/58", L"58"},
        {"smaller", "/3", L"3"},
        {"manydigits", "/1234567890", L"1234567890"},
        {"linebreak", "/58\r\n", L"58"},
        {"textinfront", "newest /59", L"59"},
        {"noslash", "60", L"60"},  // read from the start
    };
    for (const auto& c : cases) {
        Reset();
        // No list is served, because the check has to manage with the version file alone.
        server->Serve(c.caseName, c.versionFile, std::nullopt);
        Updater updater = MakeUpdater(server->BaseUrl(c.caseName));
        updater.CheckForUpdate();
        EXPECT_EQ(prompts.asked.size(), 0u) << c.caseName;
        EXPECT_EQ(view.available, c.available) << c.caseName;
        // After an offer the two buttons swap: download becomes available and check is switched
        // off until a download has finished.
        EXPECT_TRUE(view.downloadEnabled) << c.caseName;
        EXPECT_FALSE(view.checkEnabled) << c.caseName;
        EXPECT_FALSE(view.closed) << c.caseName;
        EXPECT_EQ(view.statuses, (std::vector<std::wstring>{L"Connecting...", L"Gathering Information",
                                                            L"New Version Available!"}))
            << c.caseName;
    }
}

TEST_F(UpdaterTest, CheckOfTheSameNumberSaysSoAndClosesTheForm) {
    server->Serve("same", "/57", std::nullopt);
    Updater updater = MakeUpdater(server->BaseUrl("same"));
    updater.CheckForUpdate();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].title, L"Current Version is New!");
    EXPECT_EQ(prompts.asked[0].text, L"You have the latest version of the reference list.");
    EXPECT_EQ(prompts.asked[0].icon, PromptIcon::Information);
    // The number found is shown even when it equals the one in place; only the offer is left out.
    EXPECT_EQ(view.available, L"57");
    EXPECT_TRUE(view.closed);
    EXPECT_FALSE(view.downloadEnabled);
}

TEST_F(UpdaterTest, CheckWithoutAUsableVersionFileIsACriticalErrorThatNamesItsReason) {
    struct Case { const char* caseName; std::optional<std::string> versionFile; const wchar_t* reason; };
    // An empty string serves an empty version file, while nullopt leaves the file out and brings a
    // 404. The two must give different reasons.
    const Case cases[] = {
        {"blank", std::string(), L"the server's answer holds no list number"},
        {"spaces", std::string("    "), L"the server's answer holds no list number"},
        // The server's own 404 page is not the version file.
        {"missing", std::nullopt, L"the server answered with HTTP status 404"},
    };
    for (const auto& c : cases) {
        Reset();
        server->Serve(c.caseName, c.versionFile, std::nullopt);
        Updater updater = MakeUpdater(server->BaseUrl(c.caseName));
        updater.CheckForUpdate();
        ASSERT_EQ(prompts.asked.size(), 1u) << c.caseName;
        EXPECT_EQ(prompts.asked[0].title, L"Critical Error") << c.caseName;
        EXPECT_EQ(prompts.asked[0].text, FailureText(L"An Error Has Occurred While Updating!", c.reason)) << c.caseName;
        EXPECT_EQ(prompts.asked[0].icon, PromptIcon::Critical) << c.caseName;
        EXPECT_TRUE(view.closed) << c.caseName;
        EXPECT_EQ(view.available, L"?") << c.caseName;
        EXPECT_FALSE(view.downloadEnabled) << c.caseName;
    }
    // Nothing listens on port 1: the address cannot be opened.
    Reset();
    MakeUpdater("http://127.0.0.1:1").CheckForUpdate();
    // The helper copes with any number of prompts; the assertion after it guards the indexing that
    // follows.
    EXPECT_EQ(OnlyPromptTitle(), L"Critical Error");
    ASSERT_EQ(prompts.asked.size(), 1u);
    // Only the beginning of the reason is compared, since the rest is the system's own text for
    // the failed connection.
    EXPECT_NE(prompts.asked[0].text.find(L"\r\n\r\nReason: the connection failed: "), std::wstring::npos)
        << "WinINet's reason is not named";
    EXPECT_TRUE(view.closed);
}

// Four ways of delivering the same list must end in the same stored bytes: the body plus one line
// break, whether or not the server sent that break.
TEST_F(UpdaterTest, GoodDownloadIsStoredWithOneLineBreakLoadedAndShown) {
    const std::string body = NewListBody();
    struct Case { const char* caseName; std::string served; std::string fault; };
    const Case cases[] = {
        {"good", body, ""},
        {"endsinbreak", body + "\r\n", ""},  // stored as it is, not with an empty last line
        {"nolength", body, "nolength"},
        {"chunked", body, "slow 7 1"},
    };
    for (const auto& c : cases) {
        Reset();
        // The case before has stored and loaded number 58. Without putting 57 back, a download
        // that did nothing would still pass the checks below.
        testing::WriteFileBytes(listPath, kOldList);
        ASSERT_EQ(LoadReferenceListFrom(listPath, list).problem, ListProblem::None);
        ServeSigned(c.caseName, c.served, c.fault);
        Updater updater = MakeUpdater(server->BaseUrl(c.caseName));
        updater.DownloadUpdate();
        EXPECT_EQ(prompts.asked.size(), 0u) << c.caseName;
        EXPECT_EQ(testing::ReadFileBytes(listPath), body + "\r\n") << c.caseName;
        EXPECT_EQ(reloads, 1) << c.caseName;
        EXPECT_EQ(list.Number, 58) << c.caseName;
        EXPECT_EQ(list.Sizes, (std::vector<std::string>{"2048", "4096"})) << c.caseName;
        EXPECT_EQ(view.statuses, (std::vector<std::wstring>{L"Connecting...", L"Downloading file...",
                                                            L"Opening New Reflist...",
                                                            L"Update to version: 58 complete"}))
            << c.caseName;
        EXPECT_EQ(view.current, L"58") << c.caseName;
        EXPECT_TRUE(view.checkEnabled) << c.caseName;
        EXPECT_FALSE(view.downloadEnabled) << c.caseName;
        EXPECT_FALSE(view.closed) << c.caseName;
        // The new list goes through a neighbouring ".download" file, which must be gone once the
        // list is in place.
        EXPECT_EQ(::GetFileAttributesW((listPath + L".download").c_str()), INVALID_FILE_ATTRIBUTES) << c.caseName;
    }
}

TEST_F(UpdaterTest, BadDownloadKeepsTheOldListByteForByte) {
    const std::string body = NewListBody();
    const std::wstring kUnable = L"Unable to download update.";
    const std::wstring kDamaged = L"The downloaded reference list is damaged. The current list was kept.";
    // One byte over the limit, the smallest size that has to be refused.
    const std::string huge(kMaxDownloadedListBytes + 1, '\x7f');
    // Unsigned: a damaged list says so before it is found unsigned.
    struct Case {
        const char* caseName;
        std::optional<std::string> served;  // nothing: 404
        std::string fault;
        std::wstring message;  // empty: none
        std::wstring reason;   // its reason, or how the reason begins
        bool closed;
        std::wstring status;   // lblStatus afterwards
    };
    const std::wstring kNotAList = L"the download is not a reference list";
    const std::wstring kTooLarge = L"the download is larger than any reference list";
    // The outcomes fall into three groups. A transfer that fails closes the form and leaves the
    // downloading status; content that is refused keeps the form open and returns it to Idle; an
    // empty file brings no message and leaves form and status as they were.
    const Case cases[] = {
        {"empty", std::string(), "", L"", L"", false, L"Downloading file..."},
        {"damaged", testing::ScrambledList({"/58", "no marker"}), "", kDamaged, kNotAList, false, L"Idle"},
        {"emptyline", testing::ScrambledList({"/58"}) + "\r\n" + body, "", kDamaged, kNotAList, false, L"Idle"},
        {"twobreaks", body + "\r\n\r\n", "", kDamaged, kNotAList, false, L"Idle"},
        {"notfound", std::nullopt, "", kUnable, L"the server answered with HTTP status 404", true,
         L"Downloading file..."},
        {"reset", body, "reset 20", kUnable, L"the connection failed: ", true, L"Downloading file..."},
        {"short", body, "short 20", kUnable, L"the download was cut short (20 of ", true, L"Downloading file..."},
        {"huge", huge, "", kDamaged, kTooLarge, false, L"Idle"},
        {"hugenolength", huge, "nolength", kDamaged, kTooLarge, false, L"Idle"},
    };
    for (const auto& c : cases) {
        Reset();
        server->Serve(c.caseName, "/58", c.served, c.fault);
        Updater updater = MakeUpdater(server->BaseUrl(c.caseName));
        updater.DownloadUpdate();
        EXPECT_EQ(testing::ReadFileBytes(listPath), kOldList) << c.caseName;
        EXPECT_EQ(reloads, 0) << c.caseName;
        EXPECT_EQ(list.Number, 57) << c.caseName;
        EXPECT_EQ(prompts.asked.size(), c.message.empty() ? 0u : 1u) << c.caseName;
        if (!c.message.empty() && prompts.asked.size() == 1) {
            const std::wstring& text = prompts.asked[0].text;
            // A search from the end limited to position 0 finds a match only at the very start, so
            // this tests how the text begins. The reason may go on after the part given, as the
            // connection's does.
            EXPECT_EQ(text.rfind(c.message + L"\r\n\r\nReason: " + c.reason, 0), 0u) << c.caseName;
            // Takes the text from its last blank line on, so the sentence about the list in place
            // must come last, with nothing after it.
            EXPECT_EQ(text.substr(text.rfind(L"\r\n\r\n")), L"\r\n\r\n" + kStillWorks) << c.caseName;
            EXPECT_EQ(prompts.asked[0].title, L"Kestrine") << c.caseName;
            EXPECT_EQ(prompts.asked[0].icon, PromptIcon::Critical) << c.caseName;
        }
        EXPECT_EQ(view.closed, c.closed) << c.caseName;
        EXPECT_EQ(view.Status(), c.status) << c.caseName;
        EXPECT_EQ(::GetFileAttributesW((listPath + L".download").c_str()), INVALID_FILE_ATTRIBUTES) << c.caseName;
        // The old list still loads.
        ReferenceList old;
        EXPECT_EQ(LoadReferenceListFrom(listPath, old).problem, ListProblem::None) << c.caseName;
        EXPECT_EQ(old.Number, 57) << c.caseName;
    }
}

TEST_F(UpdaterTest, ListWithoutTheMakersSignatureKeepsTheOldListByteForByte) {
    const std::string body = NewListBody();
    const std::string sig = maker->SigFile(body);
    std::string damagedSig = sig;
    // Swaps one character for another base64 letter that is sure to differ: an A becomes B,
    // anything else becomes A. The length stays the same, so only the signature's value is wrong.
    damagedSig[10] = damagedSig[10] == 'A' ? 'B' : 'A';
    // Still a good list, of the same length: one digit of a size entry changed.
    std::string changed = testing::ScrambledList({"/58", "*2049", "*4096", "~fedcba9876543210fedcba9876543210"});
    // Drops the final line break as NewListBody does. The two lists then differ only by 2049 in
    // place of 2048, and the old signature no longer fits.
    changed.resize(changed.size() - 2);
    ASSERT_EQ(changed.size(), body.size());
    // A second key pair: its signature over the right bytes is genuine, but not by the key the
    // updater was given.
    const testing::ListSigner other = testing::ListSigner::Fresh();
    struct Case {
        const char* caseName;
        std::string served;
        std::optional<std::string> sigFile;  // nothing: 404
    };
    const Case cases[] = {
        {"unsigned", body, std::nullopt},
        {"emptysig", body, std::string()},
        {"damagedsig", body, damagedSig},
        {"notbase64", body, std::string("not a signature\n")},
        {"otherkey", body, other.SigFile(body)},
        {"changedlist", changed, sig},
        // The maker signs the file as served; the stored copy's added line
        // break is not part of it.
        {"storedbytes", body, maker->SigFile(body + "\r\n")},
    };
    for (const auto& c : cases) {
        Reset();
        server->Serve(c.caseName, "/58", c.served);
        server->ServeSignature(c.caseName, c.sigFile);
        MakeUpdater(server->BaseUrl(c.caseName)).DownloadUpdate();
        EXPECT_EQ(testing::ReadFileBytes(listPath), kOldList) << c.caseName;
        EXPECT_EQ(reloads, 0) << c.caseName;
        EXPECT_EQ(list.Number, 57) << c.caseName;
        ASSERT_EQ(prompts.asked.size(), 1u) << c.caseName;
        EXPECT_EQ(prompts.asked[0].text,
                  FailureText(L"The downloaded reference list is not signed by the Kestrine maker. The current list "
                              L"was kept.",
                              L"signature not the maker's"))
            << c.caseName;
        EXPECT_EQ(prompts.asked[0].title, L"Kestrine") << c.caseName;
        EXPECT_EQ(prompts.asked[0].icon, PromptIcon::Critical) << c.caseName;
        // Unlike a failed transfer, a refused signature leaves the form open.
        EXPECT_FALSE(view.closed) << c.caseName;
        EXPECT_EQ(view.Status(), L"Idle") << c.caseName;
        EXPECT_EQ(::GetFileAttributesW((listPath + L".download").c_str()), INVALID_FILE_ATTRIBUTES) << c.caseName;
    }
}

TEST_F(UpdaterTest, ListThatCannotBeSavedKeepsTheOldOne) {
    // A folder where the temporary file would go: it cannot be created.
    ASSERT_TRUE(::CreateDirectoryW((listPath + L".download").c_str(), nullptr));
    // The list is properly signed, so the download gets as far as saving and nothing but the
    // blocked temporary file can stop it.
    ServeSigned("unsaved", NewListBody());
    MakeUpdater(server->BaseUrl("unsaved")).DownloadUpdate();
    EXPECT_EQ(testing::ReadFileBytes(listPath), kOldList);
    EXPECT_EQ(reloads, 0);
    ASSERT_EQ(prompts.asked.size(), 1u);
    const std::wstring& text = prompts.asked[0].text;
    EXPECT_EQ(text.rfind(L"The new reference list could not be saved. The current list was kept.\r\n\r\nReason: ", 0),
              0u)
        << "no reason: " << std::string(text.begin(), text.end());
    EXPECT_EQ(text.substr(text.rfind(L"\r\n\r\n")), L"\r\n\r\n" + kStillWorks);
    EXPECT_EQ(prompts.asked[0].icon, PromptIcon::Critical);
    EXPECT_EQ(view.Status(), L"Idle");
    ::RemoveDirectoryW((listPath + L".download").c_str());
}

// A window of this thread that stands for a button of another form.
struct ClickTarget {
    // Everything is static because a window procedure is a plain function without an object. The
    // test fills in view and listPath before it posts the click, as Proc reads both.
    static inline int clicks = 0;
    static inline std::wstring statusAtClick;
    static inline std::string listAtClick;
    static inline const RecordingView* view = nullptr;
    static inline std::wstring listPath;
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_COMMAND) {
            ++clicks;
            // Status and file are captured at the moment of the click; after the download both
            // would already show the new list.
            statusAtClick = view->Status();
            listAtClick = testing::ReadFileBytes(listPath);
            return 0;
        }
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
};

TEST_F(UpdaterTest, ClicksAreHandledWhileSlowChunksArrive) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &ClickTarget::Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KestrineUpdaterTestClickTarget";
    ::RegisterClassW(&wc);
    // A message-only window is never shown but still receives messages posted to it, which is all
    // this test needs.
    HWND target = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    wc.hInstance, nullptr);
    ASSERT_NE(target, nullptr);
    ClickTarget::view = &view;
    ClickTarget::listPath = listPath;

    // About 1.2 s of arriving data: 4 KiB every 100 ms.
    std::string body = NewListBody();
    std::vector<std::string> lines{"/58"};
    for (int i = 0; i < 4000; ++i) lines.push_back("*" + std::to_string(100000 + i));
    // Sizes 100000 to 103999 make the list long enough to arrive in several chunks. This body
    // keeps its final line break, so the stored file must equal it with nothing added.
    body = testing::ScrambledList(lines);
    ServeSigned("slow", body, "slow 4096 100");
    // Posted, not sent: it waits in this thread's queue until something dispatches it.
    // DownloadUpdate runs on this same thread, so the click is handled only if the download itself
    // processes messages while it waits for data.
    ASSERT_TRUE(::PostMessageW(target, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), 0));
    MakeUpdater(server->BaseUrl("slow")).DownloadUpdate();

    EXPECT_EQ(ClickTarget::clicks, 1);
    // Together with the next check this places the click inside the transfer: after the
    // downloading status was set and before the old file was replaced.
    EXPECT_EQ(ClickTarget::statusAtClick, L"Downloading file...");
    EXPECT_EQ(ClickTarget::listAtClick, kOldList) << "the click ran only after the list was replaced";
    EXPECT_EQ(testing::ReadFileBytes(listPath), body);
    EXPECT_EQ(list.Number, 58);
    ::DestroyWindow(target);
}

}  // namespace
}  // namespace kestrine
