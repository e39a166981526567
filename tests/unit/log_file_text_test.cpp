// The text of a log entry and of the report helpers' messages.
#include "shell/log_file_text.h"

#include <gtest/gtest.h>

#include "core/procedure_error.h"

namespace kestrine {
namespace {

TEST(LogFileText, PathBesideTheProgram) {
    EXPECT_EQ(LogFilePath(L"C:\\Tools\\Kestrine"), L"C:\\Tools\\Kestrine\\KS LogFile.txt");
    // A program at a drive root: two backslashes in a row.
    EXPECT_EQ(LogFilePath(L"C:\\"), L"C:\\\\KS LogFile.txt");
}

TEST(LogFileText, EntryLayout) {
    // Time and date arrive as finished text, so the result does not depend on the machine's
    // regional settings.
    EXPECT_EQ(LogEntryText(L"3:04:05 PM", L"1/2/2024", L"Windows 10.0.19045, 64-bit, run as administrator",
                           L"line one\r\nResult : Nothing found"),
              L"Scanned at: 3:04:05 PM   on: 1/2/2024\r\n"
              L"Windows 10.0.19045, 64-bit, run as administrator\r\n"
              L"\r\n\r\n"
              L"line one\r\nResult : Nothing found\r\n"
              L"\r\n\r\n\r\n\r\n\r\n\r\n");
    // An empty report still gets its line break. Ten breaks follow the system line: its own, two
    // for the blank lines, one for the empty report and six to set off the next entry.
    EXPECT_EQ(LogEntryText(L"t", L"d", L"s", L""), L"Scanned at: t   on: d\r\ns\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
}

TEST(LogFileText, SystemLine) {
    struct Case {
        const wchar_t* version;
        bool windows64Bit, elevated;
        const wchar_t* line;
    };
    // Without a version the number gives way to "(version unknown)", and the rest of the line is
    // written as usual.
    const Case cases[] = {
        {L"10.0.19045", true, true, L"Windows 10.0.19045, 64-bit, run as administrator"},
        {L"10.0.22631", true, false, L"Windows 10.0.22631, 64-bit, run without administrator rights"},
        {L"6.1.7601", false, true, L"Windows 6.1.7601, 32-bit, run as administrator"},
        {L"", true, true, L"Windows (version unknown), 64-bit, run as administrator"},
    };
    for (const Case& c : cases) EXPECT_EQ(SystemLine(c.version, c.windows64Bit, c.elevated), c.line);
}

TEST(LogFileText, SavedMessage) {
    const Prompt p = LogSavedPrompt(L"C:\\K\\KS LogFile.txt");
    // The blank before the first line break is part of the expected text, so trimming the line
    // would fail here.
    EXPECT_EQ(p.text, L"Logfile saved at \r\n\r\nC:\\K\\KS LogFile.txt");
    EXPECT_EQ(p.title, L"Kestrine");
    EXPECT_EQ(p.buttons, PromptButtons::Ok);
    EXPECT_EQ(p.icon, PromptIcon::Information);
}

TEST(LogFileText, NotSavedMessageNamesPathAndReason) {
    const Prompt p = LogNotSavedPrompt(L"C:\\K\\KS LogFile.txt", 5, L"Access denied.");
    EXPECT_EQ(p.icon, PromptIcon::Critical);
    EXPECT_EQ(p.buttons, PromptButtons::Ok);
    EXPECT_EQ(p.title, L"Kestrine");
    // The message is searched for its parts and not compared whole, so its other wording can
    // change as long as the path, the failure and the reason with its error number stay in it.
    EXPECT_NE(p.text.find(L"C:\\K\\KS LogFile.txt"), std::wstring::npos);
    EXPECT_NE(p.text.find(L"Access denied. (error 5)"), std::wstring::npos);
    EXPECT_NE(p.text.find(L"could not be saved"), std::wstring::npos);
}

TEST(ProcedureError, FourLines) {
    // The text is compared whole, which fixes the order of the four lines and that no break
    // follows the description.
    EXPECT_EQ(ProcedureErrorText(L"Procedure: Enumerating Files", 5, L"Access is denied."),
              L"An error occured\r\nProcedure: Enumerating Files\r\nNumber: 5\r\nDescription: Access is denied.");
    const Prompt p = ProcedureErrorPrompt(L"Procedure: Getting Windows\\System Folders", 2, L"x");
    EXPECT_EQ(p.title, L"Kestrine");
    EXPECT_EQ(p.buttons, PromptButtons::Ok);
    // Unlike the two log messages, this prompt carries no icon.
    EXPECT_EQ(p.icon, PromptIcon::None);
}

}  // namespace
}  // namespace kestrine
