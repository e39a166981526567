// The pure parts of an unattended run: the folders made for its log, and the
// answers it gives, checked with the real pass frame so that a question the
// scan control asks is never left to a message box.
#include <gtest/gtest.h>

#include "scan_control_fakes.h"
#include "shell/log_place.h"
#include "shell/unattended_prompter.h"

namespace kestrine {
namespace {

TEST(LogPlace, TheFoldersAboveTheFileWithoutItsRoot) {
    struct Case {
        std::wstring path;
        std::vector<std::wstring> folders;
    };
    const Case cases[] = {
        {L"C:\\logs\\pcs\\pc1.txt", {L"C:\\logs", L"C:\\logs\\pcs"}},
        {L"C:\\pc1.txt", {}},
        {L"\\\\server\\share\\logs\\pc1.txt", {L"\\\\server\\share\\logs"}},
        {L"\\\\server\\share\\pc1.txt", {}},
        {L"\\\\?\\UNC\\server\\share\\a\\pc1.txt", {L"\\\\?\\UNC\\server\\share\\a"}},
        {L"\\\\?\\C:\\a\\b\\pc1.txt", {L"\\\\?\\C:\\a", L"\\\\?\\C:\\a\\b"}},
        {L"C:/logs//pc1.txt", {L"C:/logs"}},
        {L"logs\\pc1.txt", {L"logs"}},
        {L"pc1.txt", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FoldersHoldingFile(c.path), c.folders) << std::string(c.path.begin(), c.path.end());
}

struct UnattendedRig : testing::ScanRig {
    std::wstring written;
    UnattendedPrompter answers;
    explicit UnattendedRig(bool restartShell)
        : answers(restartShell, [this](const std::wstring& lines) { written += lines; }) {}
};

// The scan control asks the real prompter's questions; the unattended one
// answers every one without a box, and the run scans twice.
TEST(UnattendedPrompter, AnswersTheScanQuestionsAsTheCommandLineSays) {
    for (const bool restartShell : {false, true}) {
        UnattendedRig rig(restartShell);
        testing::ScriptedPrompter& recorder = rig.prompts;
        recorder.onAsk = [&](const Prompt& p) {
            // Let the unattended prompter decide, and keep the script from being asked.
            recorder.answers.push_back(rig.answers.Ask(p));
        };
        rig.control.OkClicked();
        EXPECT_EQ(rig.state.ExplorerShutdownAllowed, restartShell);
        EXPECT_EQ(rig.control.ScanCount(), 2);
        // Either answer holds for scan 2.
        EXPECT_EQ(recorder.Titles(), (std::vector<std::wstring>{L"Kestrine", L"Notification", L"Scan Again?"}));
        EXPECT_EQ(rig.written, L"") << "a question of the scan was taken for a message";
    }
}

TEST(UnattendedPrompter, WritesAnyOtherMessageIntoTheReport) {
    std::wstring written;
    UnattendedPrompter answers(false, [&](const std::wstring& lines) { written += lines; });
    EXPECT_EQ(answers.Ask(Prompt{L"An error occured\r\nProcedure: Enumerating Files\r\nNumber: 21\r\nDescription: x",
                                 L"Kestrine", PromptButtons::Ok, PromptIcon::None}),
              PromptAnswer::Ok);
    EXPECT_EQ(written, L"An error occured\r\nProcedure: Enumerating Files\r\nNumber: 21\r\nDescription: x\r\n");
    written.clear();
    EXPECT_EQ(answers.Ask(Prompt{L"Continue?", L"Kestrine", PromptButtons::YesNo, PromptIcon::Information}),
              PromptAnswer::No);
    EXPECT_EQ(written, L"Continue?\r\n");
}

}  // namespace
}  // namespace kestrine
