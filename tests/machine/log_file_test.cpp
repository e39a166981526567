// SaveLogFile against the real file system of the test prefix:
// create, append, exact bytes in the ANSI code page, a drive root, and a
// file that cannot be written.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "../unit/scan_control_fakes.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "shell/log_file.h"
#include "shell/log_file_text.h"
#include "test_support.h"

namespace kestrine {
namespace {

constexpr const wchar_t* kSystemLine = L"Windows 10.0.19045, 64-bit, run as administrator";
// The stamp is three callables. Constant ones make an entry's bytes predictable, so whole files
// can be compared.
LogFile::EntryStamp FixedStamp() {
    return LogFile::EntryStamp{[] { return L"3:04:05 PM"; }, [] { return L"1/2/2026"; }, [] { return kSystemLine; }};
}

// The stamp line and the system line are followed by two empty lines, then the report. Seven line
// breaks close the entry: one ends the report's last line and six make empty lines, which set it
// apart from the next entry.
const std::string kEntry1 =
    "Scanned at: 3:04:05 PM   on: 1/2/2026\r\nWindows 10.0.19045, 64-bit, run as administrator\r\n\r\n\r\n"
    "-- Scan 1 ---------------------------\r\nPages Reset... Done!\r\n"
    "\r\n\r\n\r\n\r\n\r\n\r\n";

TEST(LogFile, FirstSaveCreatesNextAppends) {
    testing::ScratchFolder folder(L"logfile");
    testing::ScriptedPrompter prompts;
    LogFile log(prompts, folder.path(), FixedStamp());
    const std::wstring path = folder / L"KS LogFile.txt";
    EXPECT_EQ(log.Path(), path);
    // Constructing a LogFile makes no file, so the save below is the one that creates it.
    ASSERT_EQ(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);

    // The report is passed without a final line break; the save adds the closing ones.
    ASSERT_TRUE(log.SaveLogFile(L"-- Scan 1 ---------------------------\r\nPages Reset... Done!"));
    EXPECT_EQ(testing::ReadFileBytes(path), kEntry1);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, L"Logfile saved at \r\n\r\n" + path);
    EXPECT_EQ(prompts.shown[0].title, L"Kestrine");
    EXPECT_EQ(prompts.shown[0].icon, PromptIcon::Information);

    ASSERT_TRUE(log.SaveLogFile(L"second"));
    // The new entry starts right after the first one's empty lines, with no other separator and
    // nothing rewritten.
    EXPECT_EQ(testing::ReadFileBytes(path),
              kEntry1 + "Scanned at: 3:04:05 PM   on: 1/2/2026\r\nWindows 10.0.19045, 64-bit, run as administrator\r\n\r\n\r\nsecond\r\n\r\n\r\n\r\n\r\n\r\n\r\n");

    // A later run appends too.
    LogFile later(prompts, folder.path(), FixedStamp());
    // A second LogFile on the same folder stands for a later run. Only the start of the file is
    // compared, enough to show that opening it anew does not truncate it.
    ASSERT_TRUE(later.SaveLogFile(L"third"));
    EXPECT_EQ(testing::ReadFileBytes(path).substr(0, kEntry1.size()), kEntry1);
}

TEST(LogFile, WritesTheAnsiCodePage) {
    // The bytes expected below hold for code page 1252 only, so another code page stops the test
    // here.
    ASSERT_EQ(::GetACP(), 1252u) << "the test prefix's ANSI code page";
    testing::ScratchFolder folder(L"logansi");
    testing::ScriptedPrompter prompts;
    LogFile log(prompts, folder.path(), FixedStamp());
    // e acute is in code page 1252; Cyrillic Zhe is not and becomes its default character.
    ASSERT_TRUE(log.SaveLogFile(L"Removed! : C:\\caf\u00e9\\x\u0416.exe"));
    const std::string bytes = testing::ReadFileBytes(log.Path());
    // The e acute must be the single byte E9, where UTF-8 would have two bytes. The question mark
    // is the code page's default character for Zhe.
    EXPECT_NE(bytes.find("Removed! : C:\\caf\xe9\\x?.exe\r\n"), std::string::npos);
    // ASCII letters in UTF-16 would each bring a zero byte.
    EXPECT_EQ(bytes.find('\0'), std::string::npos);  // not UTF-16
}

TEST(LogFile, UsesTheSystemsTimeAndShortDateFormats) {
    testing::ScratchFolder folder(L"logclock");
    testing::ScriptedPrompter prompts;
    // With no stamp given, the log uses its own default for time and date.
    LogFile log(prompts, folder.path());
    // The clock is read before and after the save, because a second may pass in between. If the
    // readings are 3:04:05 and 3:04:06, the entry may carry either.
    wchar_t time[128] = {}, date[128] = {};
    ::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, time, 128);
    ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, date, 128);
    const std::wstring before = std::wstring(L"Scanned at: ") + time + L"   on: " + date + L"\r\n";
    ASSERT_TRUE(log.SaveLogFile(L"x"));
    ::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, time, 128);
    ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, date, 128);
    const std::wstring after = std::wstring(L"Scanned at: ") + time + L"   on: " + date + L"\r\n";
    const std::string bytes = testing::ReadFileBytes(log.Path());
    const std::string firstLine = bytes.substr(0, bytes.find("\r\n") + 2);
    // Each wide character is cut to one byte, which keeps the text right as long as the time and
    // date are ASCII.
    auto narrow = [](const std::wstring& w) { return std::string(w.begin(), w.end()); };
    EXPECT_TRUE(firstLine == narrow(before) || firstLine == narrow(after)) << firstLine;
}

// The line after the time: this prefix's Windows, which is 64-bit, and
// whether this process's token is elevated, asked of the token here.
TEST(LogFile, SecondLineTellsWindowsItsBitnessAndTheRights) {
    testing::ScratchFolder folder(L"logsystem");
    testing::ScriptedPrompter prompts;
    LogFile log(prompts, folder.path());
    ASSERT_TRUE(log.SaveLogFile(L"x"));
    const std::string bytes = testing::ReadFileBytes(log.Path());
    // Adding 2 steps over the CR LF that ends the stamp line; the next search starts there and
    // finds the end of the second line.
    const std::size_t start = bytes.find("\r\n") + 2;
    const std::string line = bytes.substr(start, bytes.find("\r\n", start) - start);
    HANDLE token = nullptr;
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    // A failed query counts as not elevated.
    const bool elevated = ::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
                          elevation.TokenIsElevated != 0;
    ::CloseHandle(token);
    const std::string rights = elevated ? ", run as administrator" : ", run without administrator rights";
    // "Windows " and the kernel's major.minor.build.
    const std::size_t comma = line.find(',');
    ASSERT_NE(comma, std::string::npos) << line;
    const std::string version = line.substr(0, comma);
    EXPECT_EQ(version.rfind("Windows ", 0), 0u) << line;
    // Two dots mean three numbers, as in 10.0.19045.
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << line;
    // The search starts at index 8, the length of "Windows ", so only digits and dots may stand
    // between that word and the comma.
    EXPECT_EQ(version.find_first_not_of("0123456789.", 8), std::string::npos) << line;
    EXPECT_NE(line.find(", 64-bit" + rights), std::string::npos) << line;
    // The rights must end the line. This catches extra text after them, which the search above
    // would let pass.
    EXPECT_EQ(line.size(), line.find(rights) + rights.size()) << line;
}

TEST(LogFile, DefaultsToTheProgramsFolder) {
    testing::ScriptedPrompter prompts;
    LogFile log(prompts);
    // Only the path is compared. Nothing is saved, so the test leaves no log in the program's
    // folder.
    EXPECT_EQ(log.Path(), platform::ProgramFolder() + L"\\KS LogFile.txt");
}

TEST(LogFile, ProgramAtADriveRoot) {
    // A file left by an earlier run would turn the create into an append and spoil the exact
    // comparison. Its attributes are reset first because DeleteFileW refuses a read-only file. The
    // results are not checked, since usually there is no such file.
    const std::wstring file = L"C:\\KS LogFile.txt";
    ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(file.c_str());
    testing::ScriptedPrompter prompts;
    LogFile log(prompts, L"C:\\", FixedStamp());
    // The folder already ends in a backslash and the path adds its own.
    EXPECT_EQ(log.Path(), L"C:\\\\KS LogFile.txt");  // two backslashes in a row
    ASSERT_TRUE(log.SaveLogFile(L"-- Scan 1 ---------------------------\r\nPages Reset... Done!"));
    // Windows treats repeated separators as one, so the file is found under the path with a single
    // backslash.
    EXPECT_EQ(testing::ReadFileBytes(file), kEntry1);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, L"Logfile saved at \r\n\r\nC:\\\\KS LogFile.txt");
    ::DeleteFileW(file.c_str());
}

// Runs Save Log... through the scan control with the real log file while
// the file cannot be written, then again once it can.
void SaveFailsThenSucceeds(const std::wstring& folder, const std::function<void()>& block,
                           const std::function<void()>& unblock, std::uint32_t expectedError) {
    testing::ScanRig rig;
    // The log and the controller share the rig's prompter, so messages from both land in one list
    // and can be counted together.
    LogFile log(rig.prompts, folder, FixedStamp());
    // This first save makes the file that block() then locks or marks read-only, and gives it an
    // entry whose survival can be checked.
    ASSERT_TRUE(log.SaveLogFile(L"-- Scan 1 ---------------------------\r\nPages Reset... Done!"));
    // The success message of the first save is dropped, so the count below covers the blocked save
    // alone.
    rig.prompts.shown.clear();
    block();

    ScanController control(ScanControlParts{rig.state, rig.view, rig.prompts, rig.forms,
                                            rig.volumes, log});
    control.Load();
    control.AppendReport(L"a report that cannot be saved");
    control.EndOfPass();  // Save Log... enabled, as at the end of a pass
    control.SaveLogClicked();

    // One message in all: the failure is not reported a second time by the controller.
    ASSERT_EQ(rig.prompts.shown.size(), 1u);
    const Prompt& message = rig.prompts.shown[0];
    EXPECT_EQ(message.icon, PromptIcon::Critical);
    EXPECT_EQ(message.buttons, PromptButtons::Ok);
    EXPECT_EQ(message.title, L"Kestrine");
    EXPECT_NE(message.text.find(log.Path()), std::wstring::npos) << "names the path";
    // The expected reason is fetched from the system by error code, so the check does not depend
    // on the language of Windows.
    EXPECT_NE(message.text.find(platform::SystemErrorText(expectedError)), std::wstring::npos)
        << "gives the system's reason";
    EXPECT_EQ(message.text.find(L"Logfile saved"), std::wstring::npos);
    // The button has to stay enabled both in the controller's state and in what the view was told.
    EXPECT_TRUE(control.Buttons().saveLogEnabled) << "the user can try again";
    EXPECT_TRUE(rig.view.enabled[ReportButton::SaveLog]);
    unblock();
    EXPECT_EQ(testing::ReadFileBytes(log.Path()), kEntry1) << "earlier entries intact";

    // Once the file can be written again, the retry saves and disables the button.
    rig.prompts.shown.clear();
    // No report is appended again before the retry, so the text must have outlived the failed
    // save.
    control.SaveLogClicked();
    EXPECT_FALSE(control.Buttons().saveLogEnabled);
    ASSERT_EQ(rig.prompts.shown.size(), 1u);
    EXPECT_EQ(rig.prompts.shown[0].icon, PromptIcon::Information);
    // The report appears once: the failed try left no partial entry behind.
    EXPECT_EQ(testing::ReadFileBytes(log.Path()),
              kEntry1 + "Scanned at: 3:04:05 PM   on: 1/2/2026\r\nWindows 10.0.19045, 64-bit, run as administrator\r\n\r\n\r\na report that cannot be saved\r\n"
                        "\r\n\r\n\r\n\r\n\r\n\r\n");
}

// Whether this prefix refuses to open a read-only file for writing. Wine
// keeps the attribute as Unix permissions, which do not bind root (as CI runs).
bool ReadOnlyBlocksWriting(const std::wstring& folder) {
    const std::wstring probe = folder + L"\\probe.txt";
    testing::WriteFileBytes(probe, "x");
    ::SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_READONLY);
    // The real open is tried because the attribute alone does not tell whether writing is refused.
    HANDLE h = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    const bool blocked = h == INVALID_HANDLE_VALUE;
    // The handle shares nothing, so it must be closed before the probe can be deleted; the
    // read-only attribute has to go first as well.
    if (!blocked) ::CloseHandle(h);
    ::SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(probe.c_str());
    return blocked;
}

TEST(LogFile, ReadOnlyLogFileIsReportedAndLeftIntact) {
    testing::ScratchFolder folder(L"logreadonly");
    if (!ReadOnlyBlocksWriting(folder.path())) {
        GTEST_SKIP() << "this prefix lets a read-only file be written (Wine run as root); "
                        "the locked-file test covers the failure path";
    }
    const std::wstring path = folder / L"KS LogFile.txt";
    // The lambdas run inside the call: the first after the file exists, the second before the
    // retry.
    SaveFailsThenSucceeds(
        folder.path(), [&] { ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY)); },
        [&] { ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL); }, ERROR_ACCESS_DENIED);
}

TEST(LogFile, LockedLogFileIsReportedAndLeftIntact) {
    testing::ScratchFolder folder(L"loglocked");
    const std::wstring path = folder / L"KS LogFile.txt";
    // It lives outside the lambdas because one opens the handle and the other closes it.
    HANDLE holder = INVALID_HANDLE_VALUE;
    // Another program holds the file open and lets no one write it.
    SaveFailsThenSucceeds(
        folder.path(),
        [&] {
            // FILE_SHARE_READ lets others read but makes an open for writing fail with
            // ERROR_SHARING_VIOLATION. OPEN_EXISTING relies on the file made by the first save.
            holder = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        },
        [&] {
            // If the open failed there is nothing to close.
            if (holder != INVALID_HANDLE_VALUE) ::CloseHandle(holder);
            holder = INVALID_HANDLE_VALUE;
        },
        ERROR_SHARING_VIOLATION);
}

TEST(LogFile, MissingFolderIsReported) {
    testing::ScratchFolder folder(L"lognofolder");
    testing::ScriptedPrompter prompts;
    // The folder "gone" is never made, and the save must fail without making the log file.
    LogFile log(prompts, folder / L"gone", FixedStamp());
    EXPECT_FALSE(log.SaveLogFile(L"x"));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].icon, PromptIcon::Critical);
    EXPECT_EQ(::GetFileAttributesW(log.Path().c_str()), INVALID_FILE_ATTRIBUTES);
}

// A log name planted as a link to another file: Save Log... and the /log
// place refuse it, and the file it leads to keeps its bytes (or, when it was
// not there, is not made).
TEST(LogFile, ANamePlantedAsALinkIsNotWrittenThrough) {
    enum class Link { Hard, Symbolic, SymbolicToNothing };
    struct Case {
        const char* what;
        Link link;
    };
    const Case cases[] = {
        {"a second hard link", Link::Hard},
        {"a symbolic link", Link::Symbolic},
        {"a symbolic link to a file not there yet", Link::SymbolicToNothing},
    };
    // Each case gets its own scratch folder, so no link from one case meets the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::ScratchFolder folder(L"loglink");
        ASSERT_TRUE(::CreateDirectoryW((folder / L"other").c_str(), nullptr));
        const std::wstring target = folder / L"other\\kept.txt";
        // The target must exist before a hard link to it can be made.
        testing::WriteFileBytes(target, "not the log's\r\n");
        const std::wstring logPath = folder / L"KS LogFile.txt";
        if (c.link == Link::Hard)
            ASSERT_TRUE(::CreateHardLinkW(logPath.c_str(), target.c_str(), nullptr));
        else
            ASSERT_TRUE(testing::PlantFileLink(target, logPath));
        // Wine lists no link whose target is missing: planted to a file, then the file goes.
        if (c.link == Link::SymbolicToNothing) {
            ASSERT_TRUE(::DeleteFileW(target.c_str()));
        }

        testing::ScriptedPrompter prompts;
        LogFile log(prompts, folder.path(), FixedStamp());
        EXPECT_FALSE(log.SaveLogFile(L"a report"));
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].icon, PromptIcon::Critical);
        // The message names the log's own path, the one the user knows.
        EXPECT_NE(prompts.shown[0].text.find(logPath), std::wstring::npos);
        // The /log place goes the same way.
        EXPECT_FALSE(AppendLogEntry(logPath, L"a report", FixedStamp()).ok);

        if (c.link == Link::SymbolicToNothing) {
            // An open that followed the link could create the missing target, so its absence is
            // what shows the refusal came in time.
            EXPECT_EQ(::GetFileAttributesW(target.c_str()), INVALID_FILE_ATTRIBUTES) << "made through the link";
        } else {
            // With a hard link both names are one file, so a write under the log's name would show
            // here too.
            EXPECT_EQ(testing::ReadFileBytes(target), "not the log's\r\n");
        }
        if (c.link != Link::Hard) {
            EXPECT_TRUE(testing::RemoveFolderLink(logPath));
        }
    }
}

}  // namespace
}  // namespace kestrine
