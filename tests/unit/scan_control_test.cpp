// The scan control of the report form and the frame of the cleaning
// pass, driven in-process with scripted answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "scan_control_fakes.h"
#include "shell/scan_ordinal.h"

namespace kestrine {
namespace {

using testing::ScanRig;
using Y = PromptAnswer;

// This is the title of the shell question, and several tests compare the list of prompt titles
// with it to tell whether that question was asked.
constexpr const wchar_t* kShellTitle = L"Kestrine";
const std::wstring kScan1 = L"-- Scan 1 ---------------------------\r\n";
const std::wstring kScan2 = L"-- Scan 2 ---------------------------\r\n";
const std::wstring kHeader = L"Kestrine Version 3.0\r\nReference List : 57\r\n\r\n";
// The leading line break adds a second blank line after the header, because kHeader already ends
// with one. The check test spells out its own FAT line without that break.
const std::wstring kFat = L"\r\nADS not scanned System(FAT)\r\n";
// A completed pass's last two lines, the verdict with no line break.
const std::wstring kEnd = L"Pages Reset... Done!\r\nResult : Nothing found";
// This builds the last two lines of a pass whose verdict is a count. With "Nothing found" it would
// give exactly kEnd, so keep the two texts in step.
std::wstring EndWith(const std::wstring& verdict) { return L"Pages Reset... Done!\r\nResult : " + verdict; }

// Every cleaner of a completed pass, in order, and how many of them run
// before each abort test.
const std::vector<std::wstring> kPassCleaners = {
    L"device keys", L"service keys", L"sweep", L"fake explorer.exe", L"fake system32.dll", L"hosts and decoy page",
    L"temp folder", L"key 1", L"key 2", L"key 3", L"key 4", L"key 5", L"browser pages"};
// The index is the abort test's number and the value is how many entries of kPassCleaners have run
// by then. Test 0 comes before the first cleaner. The step from 5 to 7 is there because "hosts and
// decoy page" and "temp folder" run with no test between them. The last value is 12 of 13, so no
// test follows "browser pages". A new cleaner or test means changing both tables.
constexpr int kCleanersBefore[kAbortTestPointCount] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12};

// The four flags are positional, so read calls as OK visible, Abort Scan visible, Abort Scan
// enabled, Save Log... enabled. Abort Scan has two flags because it can be hidden while still
// enabled, as it is at creation.
ReportButtonStates States(bool okVisible, bool abortVisible, bool abortEnabled, bool saveLogEnabled) {
    return ReportButtonStates{okVisible, abortVisible, abortEnabled, saveLogEnabled};
}


// The words are compared literally, spelling included, because they go straight into the rescan
// question. The table runs from 2 to 15 and everything outside it gives the empty word. INT_MIN
// and INT_MAX check that the extremes of the range are handled as well.
TEST(ScanOrdinalWord, TableAsItStands) {
    const std::vector<std::pair<std::int32_t, std::wstring>> table = {
        {INT_MIN, L""},         {-1, L""},           {0, L""},           {1, L""},
        {2, L"second"},         {3, L"third"},       {4, L"fourth"},     {5, L"fifth"},
        {6, L"sixth"},          {7, L"seventh"},     {8, L"eight"},      {9, L"ninth"},
        {10, L"twelvth"},       {11, L"thirteenth"}, {12, L"fourteenth"}, {13, L"fifteenth"},
        {14, L"sixteenth"},     {15, L"seventeenth"}, {16, L""},         {17, L""},
        {100, L""},             {INT_MAX, L""},
    };
    for (const auto& [count, word] : table) EXPECT_EQ(ScanOrdinalWord(count), word) << count;
}

// Abort Scan starts hidden but enabled, so at this stage it is its being hidden that makes a click
// on it do nothing. The control's own states and those the view was given are checked separately,
// since either could be wrong alone.
TEST(ScanControl, CreationSetsInitialStates) {
    ScanRig rig;
    EXPECT_EQ(rig.control.Buttons(), States(true, false, true, false));
    EXPECT_EQ(rig.view.Shown(), States(true, false, true, false));
    EXPECT_EQ(rig.view.scanned, L"Idle and Waiting");
    EXPECT_EQ(rig.view.doing, L"Currently Scanning Nothing");
    EXPECT_FALSE(rig.control.FirstPass());
    EXPECT_FALSE(rig.state.ExplorerShutdownAllowed);
    EXPECT_EQ(rig.control.ScanCount(), 0);
    EXPECT_TRUE(rig.control.ReportText().empty());
}

TEST(ScanControl, TypicalRunScansTwiceAndGivesTheButtonsBack) {
    ScanRig rig;
    // Three prompts appear but two answers are scripted, because the notification has just an OK
    // button and takes none from the list.
    rig.prompts.answers = {Y::Yes, Y::Yes};  // the shell question, then "second"
    std::vector<ReportButtonStates> atShellStart;
    // The states are recorded from inside the shell start because OkClicked returns after both
    // passes, when the states used during them are already gone.
    rig.system.onStartShell = [&] { atShellStart.push_back(rig.view.Shown()); };
    std::vector<bool> firstPassAtStart;
    rig.pass.SetAbortTestObserver([&](AbortTestPoint p) {
        // AfterStreamSummary is the first abort test of a pass, so this takes one reading of
        // FirstPass for each pass, before any cleaner has run.
        if (p == AbortTestPoint::AfterStreamSummary) firstPassAtStart.push_back(rig.control.FirstPass());
    });

    rig.control.OkClicked();

    ASSERT_EQ(rig.prompts.shown.size(), 3u);
    const Prompt& shell = rig.prompts.shown[0];
    EXPECT_EQ(shell.title, kShellTitle);
    EXPECT_EQ(shell.buttons, PromptButtons::YesNo);
    EXPECT_EQ(shell.icon, PromptIcon::Exclamation);
    EXPECT_EQ(shell.text,
              L"To remove more files with a less of a hassle, Kestrine would like to shut down Explorer.exe. Do not "
              L"worry if your taskbar disappears for a moment. Will you allow Kestrine to shut down explorer.exe and "
              L"restart it after it finishes the scan? Please note.. This is not Internet Explorer.\r\n\r\nAllow "
              L"Kestrine to shut down explorer.exe?");
    const Prompt& notification = rig.prompts.shown[1];
    EXPECT_EQ(notification.title, L"Notification");
    EXPECT_EQ(notification.text, L"Kestrine will scan once more to see if all objects were removed.");
    EXPECT_EQ(notification.buttons, PromptButtons::Ok);
    EXPECT_EQ(notification.icon, PromptIcon::Information);
    const Prompt& rescan = rig.prompts.shown[2];
    EXPECT_EQ(rescan.title, L"Scan Again?");
    EXPECT_EQ(rescan.text, L"Are you sure you want to scan a second time?");
    EXPECT_EQ(rescan.buttons, PromptButtons::YesNo);
    EXPECT_EQ(rescan.icon, PromptIcon::Exclamation);

    EXPECT_TRUE(rig.state.ExplorerShutdownAllowed);
    EXPECT_EQ(rig.control.ScanCount(), 2);
    EXPECT_EQ(rig.control.ScanOrdinal(), L"second");
    // FirstPass is false at creation, true during scan 1 and false again by the start of scan 2.
    // That is what lets scan 1 alone lead on to an automatic further scan.
    EXPECT_EQ(firstPassAtStart, (std::vector<bool>{true, false}));
    // Both passes started the shell; during scan 1 Abort Scan was usable, during scan 2 shown disabled.
    EXPECT_EQ(rig.system.ShellStarts(), 2);
    // The second pass has to repeat all 13 cleaners in the same order, so the expected list is the
    // table twice, 26 entries.
    std::vector<std::wstring> twoPasses = kPassCleaners;
    twoPasses.insert(twoPasses.end(), kPassCleaners.begin(), kPassCleaners.end());
    EXPECT_EQ(rig.system.cleaners, twoPasses);
    ASSERT_EQ(atShellStart.size(), 2u);
    EXPECT_EQ(atShellStart[0], States(false, true, true, false));
    EXPECT_EQ(atShellStart[1], States(false, true, false, false));
    // The end of the run: OK and Save Log..., Abort Scan hidden and disabled for good.
    EXPECT_EQ(rig.control.Buttons(), States(true, false, false, true));
    EXPECT_EQ(rig.view.Shown(), States(true, false, false, true));

    // A verdict carries no line break, so the two breaks before the scan 2 heading come with the
    // second scan. A report that ends after one pass therefore ends right at its verdict.
    const std::wstring expected = kScan1 + kHeader + kFat + kEnd + L"\r\n\r\n" + kScan2 + kHeader + kFat + kEnd;
    EXPECT_EQ(rig.control.ReportText(), expected);
    EXPECT_EQ(rig.view.text, expected);  // the window shows exactly the report
    EXPECT_EQ(rig.view.appendsShown, rig.view.appends) << "the box lags behind the end of the pass";
    // There is one root for two passes: the volume is asked once for the click on OK, and the
    // automatic second scan uses that answer again.
    EXPECT_EQ(rig.volumes.roots, std::vector<std::wstring>{L"C:\\"});
}

// The first click uses up the shell question, the notification and the automatic second scan. The
// prompts are then cleared so that the second click's prompts can be checked on their own.
TEST(ScanControl, LaterScansAskTheNextOrdinalAndDoNotRepeatThemselves) {
    ScanRig rig;
    rig.prompts.answers = {Y::Yes, Y::Yes};
    rig.control.OkClicked();
    rig.prompts.shown.clear();
    rig.prompts.answers = {Y::Yes};
    rig.control.OkClicked();  // scan 3: no shell question, no notification, no automatic further pass
    EXPECT_EQ(rig.prompts.Titles(), std::vector<std::wstring>{L"Scan Again?"});
    EXPECT_EQ(rig.prompts.shown[0].text, L"Are you sure you want to scan a third time?");
    EXPECT_EQ(rig.system.ShellStarts(), 3);
    EXPECT_EQ(rig.control.ReportText(), kScan1 + kHeader + kFat + kEnd + L"\r\n\r\n" + kScan2 + kHeader + kFat + kEnd +
                                            L"\r\n\r\n-- Scan 3 ---------------------------\r\n" + kHeader + kFat + kEnd);
    EXPECT_EQ(rig.control.Buttons(), States(true, false, false, true));
}

TEST(ScanControl, DeclinedRescanCountsAndTheNextAsksTheFollowingOrdinal) {
    ScanRig rig;
    rig.prompts.answers = {Y::Yes, Y::No};  // shell allowed, "second" declined after the notification
    rig.control.OkClicked();
    // The count goes up before the question is asked and stays up after a No. Here it is 1 for the
    // first scan and 2 for the declined one, so the next OK makes it 3 and asks "third".
    EXPECT_EQ(rig.control.ScanCount(), 2);
    EXPECT_EQ(rig.system.ShellStarts(), 1);
    // The first pass still ends with its end-of-pass states.
    EXPECT_EQ(rig.control.Buttons(), States(true, false, false, true));
    EXPECT_EQ(rig.control.ReportText(), kScan1 + kHeader + kFat + kEnd);

    rig.prompts.shown.clear();
    rig.prompts.answers = {Y::No};
    rig.control.OkClicked();
    ASSERT_EQ(rig.prompts.shown.size(), 1u);
    EXPECT_EQ(rig.prompts.shown[0].text, L"Are you sure you want to scan a third time?");
    // Declined at OK: Save Log... disabled, OK and Abort Scan both visible, nothing written.
    EXPECT_EQ(rig.control.Buttons(), States(true, true, false, false));
    EXPECT_EQ(rig.view.Shown(), States(true, true, false, false));
    EXPECT_EQ(rig.control.ScanCount(), 3);
    EXPECT_EQ(rig.control.ReportText(), kScan1 + kHeader + kFat + kEnd);
    rig.control.SaveLogClicked();  // disabled: nothing is saved
    EXPECT_TRUE(rig.log.saved.empty());

    rig.prompts.shown.clear();
    rig.prompts.answers = {Y::Yes};
    rig.control.OkClicked();
    EXPECT_EQ(rig.prompts.shown[0].text, L"Are you sure you want to scan a fourth time?");
    // The heading uses the same count as the question, so the report goes from Scan 1 straight to
    // Scan 4. The declined scans 2 and 3 leave no text behind.
    EXPECT_EQ(rig.control.ReportText(),
              kScan1 + kHeader + kFat + kEnd + L"\r\n\r\n-- Scan 4 ---------------------------\r\n" + kHeader + kFat + kEnd);
}

// The shell question belongs to the start of each scan, not to the click on OK. One click can
// therefore ask it twice, once for scan 1 and once more for the automatic scan 2, for as long as
// the answer is No.
TEST(ScanControl, ShellQuestionIsAskedUntilAllowedAndNeverAgain) {
    ScanRig rig;
    rig.prompts.answers = {Y::No, Y::No, Y::No};  // shell no; after the notification shell no, "second" no
    rig.control.OkClicked();
    EXPECT_EQ(rig.prompts.Titles(),
              (std::vector<std::wstring>{kShellTitle, L"Notification", kShellTitle, L"Scan Again?"}));
    EXPECT_FALSE(rig.state.ExplorerShutdownAllowed);
    EXPECT_EQ(rig.system.ShellStarts(), 1);  // a No still runs the scan

    rig.prompts.shown.clear();
    // The count stands at 2 after the declined scan, so this click is scan 3. It starts no
    // automatic further scan, which leaves the next click to ask "fourth".
    rig.prompts.answers = {Y::Yes, Y::Yes};
    rig.control.OkClicked();
    EXPECT_EQ(rig.prompts.Titles(), (std::vector<std::wstring>{kShellTitle, L"Scan Again?"}));
    EXPECT_TRUE(rig.state.ExplorerShutdownAllowed);

    rig.prompts.shown.clear();
    rig.prompts.answers = {Y::Yes};
    rig.control.OkClicked();
    EXPECT_EQ(rig.prompts.Titles(), std::vector<std::wstring>{L"Scan Again?"});
    EXPECT_EQ(rig.prompts.shown[0].text, L"Are you sure you want to scan a fourth time?");
}

// Outside the table the word is empty and the question keeps the spaces on both sides of it, so
// counts 16 and 40 expect two spaces before "time".
TEST(ScanControl, RescanQuestionUsesTheTableWordsToTheEmptyOne) {
    const std::vector<std::pair<std::int32_t, std::wstring>> cases = {
        {8, L"Are you sure you want to scan a eight time?"},
        {10, L"Are you sure you want to scan a twelvth time?"},
        {15, L"Are you sure you want to scan a seventeenth time?"},
        {16, L"Are you sure you want to scan a  time?"},
        {40, L"Are you sure you want to scan a  time?"},
    };
    for (const auto& [count, question] : cases) {
        ScanRig rig;
        // With the shutdown already allowed the shell question is skipped, so the one scripted No
        // goes to the rescan question and exactly one prompt is shown.
        rig.state.ExplorerShutdownAllowed = true;
        // OkClicked raises the count before it builds the question, so the count is set one lower.
        // For the case of 8 it is set to 7 and the question reads "eight".
        rig.control.SetScanCount(count - 1);
        rig.prompts.answers = {Y::No};
        rig.control.OkClicked();
        ASSERT_EQ(rig.prompts.shown.size(), 1u) << count;
        EXPECT_EQ(rig.prompts.shown[0].text, question);
        EXPECT_EQ(rig.control.ScanCount(), count);
    }
}

// Two observation points fix the order. By the shell question the scan is marked as started, the
// old abort request is cleared, the streams window is closed and Abort Scan is shown. OK is hidden
// after that question but before the first abort test.
TEST(ScanControl, ContinueScanKeepsItsOrder) {
    ScanRig rig;
    // If this request were still set when the pass starts, the pass would end at its first abort
    // test without cleaning anything.
    rig.state.AbortRequested = true;  // left over from an earlier abort
    // The expectations sit inside callbacks, which would pass silently if they were never called.
    // This flag and checkedAtPass prove that both of them ran.
    bool checkedAtShellQuestion = false;
    rig.prompts.onAsk = [&](const Prompt& p) {
        if (p.title != kShellTitle) return;
        checkedAtShellQuestion = true;
        EXPECT_TRUE(rig.state.ScanStarted);
        EXPECT_FALSE(rig.state.AbortRequested);
        EXPECT_EQ(rig.forms.calls, std::vector<std::wstring>{L"close streams"});
        EXPECT_EQ(rig.view.Shown(), States(true, true, true, false));  // Abort Scan shown; OK still shown
    };
    bool checkedAtPass = false;
    rig.pass.SetAbortTestObserver([&](AbortTestPoint p) {
        if (p != AbortTestPoint::AfterStreamSummary) return;
        checkedAtPass = true;
        EXPECT_FALSE(rig.view.visible[ReportButton::Ok]);
    });
    rig.prompts.answers = {Y::Yes, Y::No};
    rig.control.OkClicked();
    EXPECT_TRUE(checkedAtShellQuestion);
    EXPECT_TRUE(checkedAtPass);
}

// A fresh rig is used for each abort test, and the request is raised exactly there. At point 6,
// for example, the tests seen must be 0 to 6 and the cleaners run must be the first seven, up to
// "temp folder".
TEST(ScanControl, EachAbortTestEndsThePassAtOnce) {
    for (int point = 0; point < kAbortTestPointCount; ++point) {
        ScanRig rig;
        rig.prompts.answers = {Y::Yes};
        std::vector<int> seen;
        rig.pass.SetAbortTestObserver([&](AbortTestPoint p) {
            seen.push_back(static_cast<int>(p));
            // The observer is called before the pass looks at the request, so a request raised
            // here has to end the pass at this same test. If the order were reversed, one more
            // test would appear in the list.
            if (static_cast<int>(p) == point) rig.state.AbortRequested = true;
        });
        rig.control.OkClicked();
        std::vector<int> upTo;
        for (int i = 0; i <= point; ++i) upTo.push_back(i);
        EXPECT_EQ(seen, upTo) << "abort at test " << point;
        // The cleaners before the abort test ran, in order; none after it.
        const std::vector<std::wstring> cleaners(kPassCleaners.begin(), kPassCleaners.begin() + kCleanersBefore[point]);
        EXPECT_EQ(rig.system.cleaners, cleaners) << point;
        // No line of its own, no shell start, no second pass; the buttons return to OK and Save Log...
        EXPECT_EQ(rig.control.ReportText(), kScan1 + kHeader + kFat) << point;
        EXPECT_EQ(rig.system.ShellStarts(), 0) << point;
        EXPECT_EQ(rig.prompts.Titles(), std::vector<std::wstring>{kShellTitle}) << point;
        // Abort Scan is hidden but keeps its enabled state, because the pass did not complete. A
        // completed pass also disables it, which gives States(true, false, false, true) instead.
        EXPECT_EQ(rig.control.Buttons(), States(true, false, true, true)) << point;
        EXPECT_EQ(rig.control.ScanCount(), 1) << point;
    }
}

TEST(ScanControl, EveryPassBeginsBeforeItsFirstCleaner) {
    // BeginPass forgets what the last pass found (a fake file must not make the
    // next delete the hosts files) and starts its backups.
    ScanRig rig;
    rig.prompts.answers = {Y::Yes, Y::Yes};
    rig.control.OkClicked();
    // The second value is 13, the full length of kPassCleaners, so the second begin falls after
    // the last cleaner of scan 1 and before the first of scan 2.
    EXPECT_EQ(rig.system.passBegins, (std::vector<std::size_t>{0, 13}));  // cleaners called before each
}

TEST(ScanControl, AbortScanDuringAPassStopsIt) {
    ScanRig rig;
    rig.prompts.answers = {Y::Yes};
    bool clicked = false;
    rig.pass.SetAbortTestObserver([&](AbortTestPoint p) {
        // The observer stays installed for the second click on OK below, and the flag keeps it
        // from aborting that scan too.
        if (p != AbortTestPoint::AfterFileSweep || clicked) return;
        clicked = true;
        rig.control.AbortScanClicked();  // the click, let through by the sweep
    });
    rig.control.OkClicked();
    EXPECT_TRUE(rig.state.AbortRequested);
    EXPECT_EQ(rig.system.ShellStarts(), 0);
    // The first call comes from the start of the scan and the second from the abort click, which
    // closes the streams window as well as raising the request.
    EXPECT_EQ(rig.forms.calls, (std::vector<std::wstring>{L"close streams", L"close streams"}));
    EXPECT_EQ(rig.control.Buttons(), States(true, false, true, true));
    // The next scan clears the request and asks "second".
    rig.prompts.answers = {Y::Yes};
    rig.control.OkClicked();
    EXPECT_FALSE(rig.state.AbortRequested);
    // The one shell start belongs to scan 2. The aborted scan 1 made none, and scan 2 is no longer
    // a first pass, so nothing follows it.
    EXPECT_EQ(rig.system.ShellStarts(), 1);
}

TEST(ScanControl, AbortScanIsIgnoredWhileHiddenOrDisabled) {
    ScanRig rig;
    // The button is enabled at this point but hidden, so this call covers the visibility half of
    // the guard on its own.
    rig.control.AbortScanClicked();  // hidden
    EXPECT_FALSE(rig.state.AbortRequested);
    rig.prompts.answers = {Y::Yes, Y::Yes};
    rig.control.OkClicked();
    rig.state.AbortRequested = false;
    rig.control.AbortScanClicked();  // disabled for good after the first completed pass
    EXPECT_FALSE(rig.state.AbortRequested);
}

// The exit click arrives in the middle of a pass. It leaves the form at once, while the pass runs
// on only as far as the abort test it is at. The report then stops after the stream summary, as
// with any other abort.
TEST(ScanControl, ExitDuringAPassAbortsItAndLeavesTheForm) {
    ScanRig rig;
    rig.prompts.answers = {Y::Yes};
    rig.pass.SetAbortTestObserver([&](AbortTestPoint p) {
        if (p == AbortTestPoint::AfterServiceKeys) rig.control.ExitClicked();
    });
    rig.control.OkClicked();
    EXPECT_TRUE(rig.state.AbortRequested);
    EXPECT_TRUE(rig.control.Left());
    EXPECT_EQ(rig.forms.calls,
              (std::vector<std::wstring>{L"close streams", L"hide report", L"about+exit", L"about+exit"}));
    EXPECT_EQ(rig.system.ShellStarts(), 0);
    EXPECT_EQ(rig.control.ReportText(), kScan1 + kHeader + kFat);
}

// Closing the window does not stop the run: the pass finishes, the notification and rescan
// question are still answered, and scan 2 runs to its end. Both scans go on writing to the same
// report, so the control and its view have to outlive the hidden form.
TEST(ScanControl, CloseBoxDuringAPassLetsItFinishIntoTheSameReport) {
    ScanRig rig;
    rig.prompts.answers = {Y::Yes, Y::Yes};
    rig.pass.SetAbortTestObserver([&](AbortTestPoint p) {
        // The observer fires again in scan 2, when the form has already been left. The check on
        // Left keeps this to a single close.
        if (p == AbortTestPoint::AfterFileSweep && !rig.control.Left()) rig.control.FormClosing();
    });
    rig.control.OkClicked();
    EXPECT_FALSE(rig.state.AbortRequested);
    // The last "close streams" comes from the start of scan 2, which still goes through the same
    // steps after the form has been left.
    EXPECT_EQ(rig.forms.calls, (std::vector<std::wstring>{L"close streams", L"hide report", L"about+exit",
                                                          L"close streams"}));
    EXPECT_EQ(rig.system.ShellStarts(), 2);
    EXPECT_EQ(rig.control.ReportText(), kScan1 + kHeader + kFat + kEnd + L"\r\n\r\n" + kScan2 + kHeader + kFat + kEnd);
    EXPECT_EQ(rig.view.text, rig.control.ReportText());
}

// Exit asks for the about form's exit twice where the close box asks once, and it also raises the
// abort request. After the first exit Left guards both ways out, so the later calls add nothing to
// the three recorded.
TEST(ScanControl, ExitAndFileExitLeaveTheFormWithTheAboutFormsExit) {
    ScanRig rig;
    rig.control.ExitClicked();
    EXPECT_TRUE(rig.state.AbortRequested);
    EXPECT_EQ(rig.forms.calls, (std::vector<std::wstring>{L"hide report", L"about+exit", L"about+exit"}));
    rig.control.ExitClicked();  // the form is gone: nothing more happens
    rig.control.FormClosing();
    EXPECT_EQ(rig.forms.calls.size(), 3u);
}

// This is what separates the close box from Exit: with no request raised, a pass that is running
// goes on to its end.
TEST(ScanControl, CloseBoxSetsNoAbortRequest) {
    ScanRig rig;
    rig.control.FormClosing();
    EXPECT_FALSE(rig.state.AbortRequested);
    EXPECT_EQ(rig.forms.calls, (std::vector<std::wstring>{L"hide report", L"about+exit"}));
}

// "about" is recorded without "+exit", and the form is not left, so looking at the about form in
// the middle of a pass must not disturb it.
TEST(ScanControl, FileAboutShowsTheAboutFormWithoutExitDuringAPass) {
    ScanRig rig;
    rig.prompts.answers = {Y::Yes, Y::No};
    rig.pass.SetAbortTestObserver([&](AbortTestPoint p) {
        if (p == AbortTestPoint::AfterDeviceKeys) rig.control.AboutMenuClicked();
    });
    rig.control.OkClicked();
    // The second "close streams" belongs to scan 2, which was declined. The streams window is
    // closed before the rescan question, so it happens whatever the answer is.
    EXPECT_EQ(rig.forms.calls, (std::vector<std::wstring>{L"close streams", L"about", L"close streams"}));
    EXPECT_FALSE(rig.control.Left());
    EXPECT_EQ(rig.system.ShellStarts(), 1);  // the pass went on
}

TEST(ScanControl, NamedStreamsWithoutStreamScanFormScanAtOnce) {
    ScanRig rig;
    // The value contains 0x00040000, the named streams bit (0x70000 is 0x40000 + 0x20000 +
    // 0x10000), so the test has to pick out one bit rather than compare the whole value.
    rig.volumes.flags = 0x000700ff;  // NTFS on Windows: FILE_NAMED_STREAMS among others
    // If OK left this set, the report would claim "No ADS found on system" for a folder that
    // nobody has listed in this scan.
    rig.state.StreamScanRan = true;  // from an earlier scan: this one has not looked at any file
    rig.prompts.answers = {Y::Yes, Y::No};
    rig.control.OkClicked();
    EXPECT_TRUE(rig.state.NamedStreamsSupported);
    EXPECT_EQ(rig.forms.calls, (std::vector<std::wstring>{L"show streams", L"close streams", L"close streams"}));
    // No stream scan ran, so the report must not say that none was found, nor its verdict.
    EXPECT_EQ(rig.control.ReportText(), kScan1 + kHeader + L"\r\nADS not scanned (Windows folder not listed)\r\n" +
                                            EndWith(L"0 removed, 0 left, 1 errors"));
    EXPECT_TRUE(rig.system.calls == std::vector<std::wstring>{L"start shell"});
}

// When the stream scan form exists, OK ends after showing it. The count stays at 0 and no question
// is asked, so the scan has not begun yet from the control's point of view.
TEST(ScanControl, NamedStreamsWithStreamScanFormLeaveTheScanToIt) {
    ScanRig rig;
    rig.volumes.flags = kFileNamedStreams;
    rig.forms.hasStreamScanForm = true;
    rig.control.OkClicked();
    EXPECT_EQ(rig.forms.calls, std::vector<std::wstring>{L"show streams"});
    EXPECT_TRUE(rig.prompts.shown.empty());
    EXPECT_EQ(rig.control.ScanCount(), 0);
}

TEST(ScanControl, OkResetsTheStreamFlagBeforeTesting) {
    ScanRig rig;
    // The rig's default volume reports no named streams. If this value survived, the report would
    // take the stream branch instead of writing the FAT line.
    rig.state.NamedStreamsSupported = true;  // from an earlier scan on another volume
    rig.prompts.answers = {Y::Yes, Y::No};
    rig.control.OkClicked();
    EXPECT_FALSE(rig.state.NamedStreamsSupported);
    EXPECT_EQ(rig.control.ReportText(), kScan1 + kHeader + kFat + kEnd);
}

// The root is cut from the folder, so "D:\\WINNT" gives "D:\\". An empty folder gives an empty
// root, which is still passed on, and the cut must not fail on a text shorter than three
// characters.
TEST(ScanControl, CheckNamedStreamsUsesTheFirstThreeCharactersOfWinDir) {
    ScanRig rig;
    rig.state.WinDir = L"D:\\WINNT";
    rig.volumes.flags = 0;  // a failed call: nothing is set
    rig.control.CheckNamedStreams();
    EXPECT_FALSE(rig.state.NamedStreamsSupported);
    rig.state.WinDir = L"";
    rig.control.CheckNamedStreams();
    EXPECT_EQ(rig.volumes.roots, (std::vector<std::wstring>{L"D:\\", L""}));
}

TEST(ScanControl, PassRemovesAndReportsEveryRecordedStream) {
    ScanRig rig;
    rig.volumes.flags = kFileNamedStreams;
    // Empty entries are skipped wherever they stand in the list. In the last entry the text after
    // the second marker is dropped, so it becomes "odd:name.txt".
    rig.state.StreamFindings = {L"", L"C:\\windows\\notepad.exe()evil.exe", L"",
                                L"C:\\windows\\odd()name.txt()hidden()more"};
    rig.prompts.answers = {Y::Yes, Y::No};
    rig.control.OkClicked();
    // Three removals are counted for each stream, so two streams give 6. The one error is there
    // without any streams too and does not come from these removals.
    EXPECT_EQ(rig.control.ReportText(), kScan1 + kHeader +
                                            L"\r\nRemoved Data Streams:\r\n"
                                            L"C:\\windows\\notepad.exe:evil.exe\r\n"
                                            L"C:\\windows\\odd:name.txt\r\n"
                                            L"\r\n\r\n" + EndWith(L"6 removed, 0 left, 1 errors"));
    // The order matters for each stream: kill comes before delete, since Windows does not normally
    // let a running program's file be deleted, and the startup entry goes last. Each step is tried
    // with the plain name and again with a trailing comma. The startup step takes the stream's
    // name alone, without the path.
    const std::vector<std::wstring> expected = {
        L"kill C:\\windows\\notepad.exe:evil.exe",   L"kill C:\\windows\\notepad.exe:evil.exe,",
        L"delete C:\\windows\\notepad.exe:evil.exe", L"delete C:\\windows\\notepad.exe:evil.exe,",
        L"startup evil.exe",                         L"startup evil.exe,",
        L"kill C:\\windows\\odd:name.txt",           L"kill C:\\windows\\odd:name.txt,",
        L"delete C:\\windows\\odd:name.txt",         L"delete C:\\windows\\odd:name.txt,",
        L"startup name.txt",                         L"startup name.txt,",
        L"start shell",
    };
    EXPECT_EQ(rig.system.calls, expected);
}

TEST(ScanControl, StreamSummaryWritesRemovedOnlyWhenAFreshCheckShowsTheStreamGone) {
    ScanRig rig;
    rig.volumes.flags = kFileNamedStreams;
    const std::wstring wide = L"C:\\windows\\\u0142\u4e2d.dll";  // outside every 8-bit code page
    rig.state.StreamFindings = {L"", L"C:\\windows\\a.dll()gone.exe", wide + L"()stays\u00df",
                                L"C:\\windows\\odd()name()x"};
    // These streams still exist when the pass looks again after deleting. The report must go by
    // that look and not by the deletion having been called.
    rig.system.survivingStreams = {wide + L":stays\u00df", L"C:\\windows\\odd:name"};
    rig.prompts.answers = {Y::Yes, Y::Yes};  // the shell question, then the second pass
    rig.control.OkClicked();
    const std::wstring block = L"\r\nRemoved Data Streams:\r\n"
                               L"C:\\windows\\a.dll:gone.exe\r\n"
                               L"Error Removing! : " + wide + L":stays\u00df\r\n"
                               L"Error Removing! : C:\\windows\\odd:name\r\n"
                               L"\r\n\r\n";
    // The second pass runs without a new stream scan and reports the same streams again.
    EXPECT_EQ(rig.control.ReportText(),
              kScan1 + kHeader + block + EndWith(L"7 removed, 2 left, 3 errors") + L"\r\n\r\n" + kScan2 + kHeader +
                  block + EndWith(L"7 removed, 2 left, 3 errors"));
    const std::vector<std::wstring> checks = {L"C:\\windows\\a.dll:gone.exe", wide + L":stays\u00df",
                                              L"C:\\windows\\odd:name"};
    // Each pass checks every stream once, so three streams over two passes make six checks. The
    // order is compared for the first pass.
    EXPECT_EQ(rig.system.streamChecks.size(), 6u);
    EXPECT_EQ(std::vector<std::wstring>(rig.system.streamChecks.begin(), rig.system.streamChecks.begin() + 3), checks);
    // The wide path reaches the deletion unchanged.
    EXPECT_NE(std::find(rig.system.calls.begin(), rig.system.calls.end(), L"delete " + wide + L":stays\u00df"),
              rig.system.calls.end());
}

TEST(ScanControl, AStreamWhoseBackupFailsIsStillRemovedAndSaysSoAfterItsLine) {
    ScanRig rig;
    rig.volumes.flags = kFileNamedStreams;
    rig.state.StreamFindings = {L"", L"C:\\windows\\a.dll()evil.exe", L"C:\\windows\\b.dll()kept"};
    // Two separate things fail to be saved: the stream itself and the startup entry in its
    // trailing comma form. Each gets its own line, and together they raise the errors from 1 to 3
    // while the removed count stays at 6.
    rig.system.unsavable = {L"C:\\windows\\a.dll:evil.exe", L"evil.exe,"};
    rig.prompts.answers = {Y::Yes, Y::No};
    rig.control.OkClicked();
    EXPECT_EQ(rig.control.ReportText(), kScan1 + kHeader +
                                            L"\r\nRemoved Data Streams:\r\n"
                                            L"C:\\windows\\a.dll:evil.exe\r\n"
                                            L"Backup failed : C:\\windows\\a.dll:evil.exe\r\n"
                                            L"Backup failed : HKEY_CURRENT_USER\\Run\\evil.exe,\r\n"
                                            L"C:\\windows\\b.dll:kept\r\n"
                                            L"\r\n\r\n" + EndWith(L"6 removed, 0 left, 3 errors"));
    // Removed all the same: the content is the hijacker's.
    EXPECT_NE(std::find(rig.system.calls.begin(), rig.system.calls.end(), L"delete C:\\windows\\a.dll:evil.exe"),
              rig.system.calls.end());
}

TEST(ScanControl, WhatTheBackupsFoundInPlaceOfTheirFoldersIsSaidOnceBeforeTheStepsLines) {
    ScanRig rig;
    ScanItem file;
    file.kind = ItemKind::MatchedFile;
    file.place.path = L"C:\\windows\\evil.dll";
    file.tries = 1;
    file.backup = BackupState::Failed;
    rig.system.found[PassStep::FileSweep] = {file};
    // The note is tied to the cleaner by its name in kPassCleaners, so the fake hands it over when
    // the sweep runs.
    rig.system.folderNotes[L"sweep"] = {OwnFolderNote{L"C:\\ProgramData\\Kestrine", L"", true, 1920}};
    // The pass is run without the control's OK, so there is no scan heading, no question and no
    // second pass that could repeat the note.
    rig.pass.RunCleaningPass();
    const std::wstring lines = L"Backups Not Saved (not Kestrine's own, error 1920) : C:\\ProgramData\\Kestrine\r\n"
                               L"Removed! : C:\\windows\\evil.dll\r\nBackup failed : C:\\windows\\evil.dll\r\n";
    const std::wstring& report = rig.control.ReportText();
    const std::size_t at = report.find(lines);
    ASSERT_NE(at, std::wstring::npos) << std::string(report.begin(), report.end());
    // The expected block starts with the note itself, so searching from one character further on
    // finds any second copy.
    EXPECT_EQ(report.find(L"Backups Not Saved", at + 1), std::wstring::npos) << "said once";
}

// The pass is called directly because OkClicked resets both flags, and the values set here would
// be lost. Just the start of the report is compared, since the flag decides the line right after
// the header.
TEST(ScanControl, NoStreamsFoundIsSaidOnlyAfterTheFolderWasScanned) {
    for (const bool ran : {true, false}) {
        ScanRig rig;
        rig.state.NamedStreamsSupported = true;
        rig.state.StreamScanRan = ran;
        rig.pass.RunCleaningPass();
        const std::wstring line = ran ? L"No ADS found on system\r\n" : L"\r\nADS not scanned (Windows folder not listed)\r\n";
        EXPECT_EQ(rig.control.ReportText().substr(0, kHeader.size() + line.size()), kHeader + line);
    }
}

// The stream's name runs from the first marker to the next one, so "C:\\a()b()c" gives "b" and "c"
// is dropped. An entry without a marker is all file. An empty stream name can therefore mean
// either no marker or nothing after it.
TEST(ScanControl, SplitStreamFindingCutsAtTheFirstMarker) {
    EXPECT_EQ(SplitStreamFinding(L"C:\\a.exe()s1").file, L"C:\\a.exe");
    EXPECT_EQ(SplitStreamFinding(L"C:\\a.exe()s1").stream, L"s1");
    EXPECT_EQ(SplitStreamFinding(L"C:\\a()b()c").stream, L"b");
    EXPECT_EQ(SplitStreamFinding(L"C:\\a()").stream, L"");
    EXPECT_EQ(SplitStreamFinding(L"no marker").file, L"no marker");
    EXPECT_EQ(SplitStreamFinding(L"no marker").stream, L"");
}

TEST(ScanControl, SaveLogSavesTheWholeReportAndDisablesOnlyOnSuccess) {
    ScanRig rig;
    rig.prompts.answers = {Y::Yes, Y::No};
    rig.control.OkClicked();
    ASSERT_TRUE(rig.control.Buttons().saveLogEnabled);
    rig.log.succeed = false;
    rig.control.SaveLogClicked();
    EXPECT_TRUE(rig.control.Buttons().saveLogEnabled);  // the user can try again
    rig.log.succeed = true;
    rig.control.SaveLogClicked();
    EXPECT_FALSE(rig.control.Buttons().saveLogEnabled);
    EXPECT_FALSE(rig.view.enabled[ReportButton::SaveLog]);
    // The fake records the failed attempt as well, so there are two entries and index 1 is the
    // successful save.
    ASSERT_EQ(rig.log.saved.size(), 2u);
    EXPECT_EQ(rig.log.saved[1], rig.control.ReportText());
    // OK and Abort Scan are left as they were.
    EXPECT_EQ(rig.control.Buttons(), States(true, false, false, false));
}

TEST(ScanControl, OkIsIgnoredWhileHidden) {
    ScanRig rig;
    rig.prompts.answers = {Y::Yes};
    int inner = 0;
    rig.pass.SetAbortTestObserver([&](AbortTestPoint p) {
        if (p != AbortTestPoint::AfterDeviceKeys) return;
        ++inner;
        rig.control.OkClicked();  // a click that reaches a hidden OK during the pass
        // The request ends the run after this one test, so no notification or second question
        // needs an answer. The count then stays at 1 unless the inner click was taken for a scan.
        rig.state.AbortRequested = true;
    });
    rig.control.OkClicked();
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(rig.control.ScanCount(), 1);
}

// AppendReport adds no line break of its own and accepts an empty text. Callers supply every
// break, which is how a verdict can stand at the end of the report without one.
TEST(ScanControl, AppendReportKeepsTextExactlyAsGiven) {
    ScanRig rig;
    rig.control.AppendReport(L"Pages Reset... Done!");
    rig.control.AppendReport(L"");
    rig.control.AppendReport(L"\r\n\r\n");
    EXPECT_EQ(rig.control.ReportText(), L"Pages Reset... Done!\r\n\r\n");
    EXPECT_EQ(rig.view.text, rig.control.ReportText());
}

// The two lines get different texts so that a mix-up between them would show.
TEST(ScanControl, StatusLinesAndProgressReachTheView) {
    ScanRig rig;
    rig.control.SetDoingLine(L"Done Scanning");
    rig.control.SetScannedLine(L"Files Scanned");
    rig.control.SetProgress(42);
    EXPECT_EQ(rig.view.doing, L"Done Scanning");
    EXPECT_EQ(rig.view.scanned, L"Files Scanned");
    EXPECT_EQ(rig.view.progress, 42);
}

}  // namespace
}  // namespace kestrine

namespace kestrine {
namespace {

// Scan 2 is declined so that exactly one complete pass is counted. Events run once for each abort
// test and not after the last cleaner, which has no test behind it.
TEST(ScanControl, PassLetsEventsRunAtEveryAbortTest) {
    ScanRig rig;
    rig.prompts.answers = {Y::Yes, Y::No};
    rig.control.OkClicked();
    EXPECT_EQ(rig.system.eventRuns, kAbortTestPointCount);
}

TEST(ScanControl, AClickLetThroughReachesThePassOnlyByAbortRequested) {
    ScanRig rig;
    rig.prompts.answers = {Y::Yes};
    int runs = 0;
    rig.system.onEvents = [&] {
        // The third run of events belongs to the abort test after the service keys, the first
        // being the one after the stream summary. Events run before the request is read, so the
        // pass stops at this same test and a fourth run never comes.
        if (++runs == 3) rig.control.ExitClicked();  // clicked while the device and service keys went
    };
    rig.control.OkClicked();
    EXPECT_EQ(runs, 3);  // the pass stopped at that abort test
    EXPECT_EQ(rig.system.ShellStarts(), 0);
    EXPECT_EQ(rig.control.Buttons(), (ReportButtonStates{true, false, true, true}));
}

}  // namespace
}  // namespace kestrine

namespace kestrine {
namespace {

// The report is kept once per run of passes, when the outermost pass ends,
// whole and as the window shows it; a declined scan runs no pass and keeps nothing.
TEST(ScanControl, EachRunOfPassesKeepsTheWholeReportOnceAtItsEnd) {
    struct Case {
        const char* what;
        std::deque<PromptAnswer> answers;
        int abortInPass;  // 0: none; 1 or 2: Abort Scan after that pass's file sweep
    };
    const Case cases[] = {
        {"scan 1 and scan 2", {Y::Yes, Y::Yes}, 0},
        {"scan 2 declined", {Y::Yes, Y::No}, 0},
        {"scan 1 aborted", {Y::Yes}, 1},
        {"scan 2 aborted", {Y::Yes, Y::Yes}, 2},
    };
    for (const Case& c : cases) {
        ScanRig rig;
        rig.prompts.answers = c.answers;
        // Each pass reaches the sweep's abort test at most once, so this is the number of the
        // current pass. It is raised before the comparison and starts at 1, so an abortInPass of 0
        // never matches.
        int sweeps = 0;
        rig.pass.SetAbortTestObserver([&](AbortTestPoint p) {
            if (p != AbortTestPoint::AfterFileSweep) return;
            if (++sweeps == c.abortInPass) rig.state.AbortRequested = true;
            // Nothing is kept while a pass still runs.
            EXPECT_TRUE(rig.keeper.kept.empty()) << c.what;
        });
        rig.control.OkClicked();
        // Scan 2 runs inside the end of the first pass, so both scans share one kept report. An
        // aborted run keeps its report too.
        ASSERT_EQ(rig.keeper.kept.size(), 1u) << c.what;
        EXPECT_EQ(rig.keeper.kept[0], rig.control.ReportText()) << c.what;
        EXPECT_EQ(rig.keeper.kept[0], rig.view.text) << c.what;
    }
}

TEST(ScanControl, ALaterScanKeepsTheReportAgainAndADeclinedOneDoesNot) {
    ScanRig rig;
    rig.prompts.answers = {Y::Yes, Y::Yes};
    rig.control.OkClicked();
    rig.prompts.answers = {Y::No};  // "third" declined
    rig.control.OkClicked();
    EXPECT_EQ(rig.keeper.kept.size(), 1u);
    rig.prompts.answers = {Y::Yes};  // "fourth"
    rig.control.OkClicked();
    ASSERT_EQ(rig.keeper.kept.size(), 2u);
    EXPECT_EQ(rig.keeper.kept[1], rig.control.ReportText());
    EXPECT_NE(rig.keeper.kept[1].find(L"-- Scan 4 "), std::wstring::npos);
    // A result of 0 means that the first kept report is the very beginning of the second one, so a
    // later run adds to the text and never rewrites it.
    EXPECT_EQ(rig.keeper.kept[1].find(rig.keeper.kept[0]), 0u);  // the whole report, the first run's part included
}

}  // namespace
}  // namespace kestrine

namespace kestrine {
namespace {

using testing::ScanRig;

TEST(ScanControl, ACheckFindsInEveryStepActsInNoneAndWritesOneLineAFinding) {
    ScanRig rig;
    ScanItem file;
    file.kind = ItemKind::MatchedFile;
    file.place.path = L"C:\\windows\\evil.dll";
    rig.system.found[PassStep::FileSweep] = {file};
    rig.control.CheckClicked();

    // The check goes through the finding half of all 13 steps in the same order as a cleaning
    // pass, while the acting half, recorded in cleaners, stays empty.
    EXPECT_EQ(rig.system.finds, kPassCleaners);
    EXPECT_TRUE(rig.system.cleaners.empty()) << "a check acted";
    EXPECT_TRUE(rig.system.passBegins.empty());
    EXPECT_EQ(rig.system.ShellStarts(), 0);
    EXPECT_TRUE(rig.prompts.shown.empty()) << "a check asks nothing";
    EXPECT_EQ(rig.control.ReportText(), L"-- Check ---------------------------\r\n" + kHeader +
                                            L"ADS not scanned System(FAT)\r\nFound : C:\\windows\\evil.dll\r\n");
    ASSERT_NE(rig.control.LastCheck(), nullptr);
    EXPECT_EQ(CheckExitCode(*rig.control.LastCheck()), 1);
    // A check is not counted as a scan, which is why the next OK is still scan 1 and asks the
    // shell question rather than "second".
    EXPECT_TRUE(rig.control.Scans().empty());
    EXPECT_EQ(rig.keeper.kept, std::vector<std::wstring>{rig.control.ReportText()});
    EXPECT_EQ(rig.control.Buttons(), States(true, false, true, true));

    // A scan after it goes on below it, and is its own scan 1.
    rig.prompts.answers = {Y::No, Y::No, Y::No};  // the shell question, again before scan 2, the rescan
    rig.control.OkClicked();
    ASSERT_EQ(rig.control.Scans().size(), 1u);
    EXPECT_EQ(rig.control.Scans()[0].number, 1);
    // The check's last line ends with its own line break, so the scan heading follows directly.
    // The blank line that separates two scans is not added here.
    EXPECT_NE(rig.control.ReportText().find(L"Found : C:\\windows\\evil.dll\r\n-- Scan 1 ---"), std::wstring::npos);
}

TEST(ScanControl, ACheckIsIgnoredWhileAPassRuns) {
    ScanRig rig;
    rig.prompts.answers = {Y::Yes, Y::No};
    // The shell start happens while the pass is still running, which makes it a place to try a
    // check from the inside.
    rig.system.onStartShell = [&] { rig.control.CheckClicked(); };
    rig.control.OkClicked();
    // A cleaning pass does its own finding in every step, so one pass leaves 13 entries. A check
    // let through would double them.
    EXPECT_TRUE(rig.system.finds.size() == kPassCleaners.size()) << "the check ran inside the pass";
    EXPECT_EQ(rig.control.LastCheck(), nullptr);
}

}  // namespace
}  // namespace kestrine

namespace kestrine {
namespace {

using testing::ScanRig;

// The list entry is a parameter because two findings with the same path but different entries must
// not count as the same finding.
ScanItem MatchedFile(const std::wstring& path, const std::string& entry) {
    ScanItem file;
    file.kind = ItemKind::MatchedFile;
    file.place.path = path;
    file.name = path;
    file.listEntry = entry;
    return file;
}

// The paths of the files each pass's sweep acted on.
std::vector<std::vector<std::wstring>> SweptFiles(const testing::FakePassSystem& system) {
    std::vector<std::vector<std::wstring>> passes;
    for (const StepRecord& step : system.acted) {
        if (step.step != PassStep::FileSweep) continue;
        // The inner list is added before the items are read, so a sweep that acted on nothing
        // still shows as an empty entry. Without it the cases with no file for scan 1 could not
        // tell that scan from one that never ran.
        passes.emplace_back();
        for (const ScanItem& item : step.items) passes.back().push_back(item.place.path);
    }
    return passes;
}

// A check's findings go to the findings window; Remove Selected is scan 1 on
// the ticked ones that its own finding half finds again exactly as they were,
// and scan 2 is whole again.
TEST(ScanControl, RemoveSelectedActsOnlyOnTickedFindingsThatAreStillAsFound) {
    struct Case {
        const char* what;
        std::vector<ScanItem> atScan;       // what the sweep finds when the scan runs
        std::vector<std::wstring> scan1;    // the files scan 1 acts on
    };
    const ScanItem a = MatchedFile(L"C:\\windows\\a.dll", "aa");
    const ScanItem b = MatchedFile(L"C:\\windows\\b.dll", "bb");
    // File a is found each time but never ticked, so it must never be in scan 1. File b is acted
    // on in the first case alone: in the second its entry changes from "bb" to "cc", and in the
    // third it is gone and c was never ticked.
    const Case cases[] = {
        {"as found", {a, b}, {L"C:\\windows\\b.dll"}},
        {"the ticked file now matches another entry", {a, MatchedFile(L"C:\\windows\\b.dll", "cc")}, {}},
        {"the ticked file is gone, a new one came", {a, MatchedFile(L"C:\\windows\\c.dll", "cc")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScanRig rig;
        rig.system.found[PassStep::FileSweep] = {a, b};
        rig.control.CheckClicked();
        ASSERT_EQ(rig.forms.findings.size(), 1u);
        // This refers into the fake's own list, so it is good only until another check adds to
        // that list. Its last use is to read the ticked key for RemoveSelected.
        const std::vector<FindingGroup>& groups = rig.forms.findings[0];
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].title, L"Listed files");
        ASSERT_EQ(groups[0].rows.size(), 2u);
        EXPECT_EQ(groups[0].rows[1].kind, L"Listed file");
        EXPECT_EQ(groups[0].rows[1].place, L"C:\\windows\\b.dll");

        // The change is made between the check and the scan, so the scan's fresh finding can
        // differ from what the user ticked.
        rig.system.found[PassStep::FileSweep] = c.atScan;
        rig.system.acted.clear();
        rig.prompts.answers = {Y::Yes, Y::Yes};  // the shell question, then "second"
        rig.control.RemoveSelected({groups[0].rows[1].key});
        ASSERT_EQ(rig.control.Scans().size(), 2u);
        EXPECT_EQ(rig.prompts.shown.size(), 3u) << "the shell question, the notification, the rescan question";
        const std::vector<std::vector<std::wstring>> swept = SweptFiles(rig.system);
        ASSERT_EQ(swept.size(), 2u);
        EXPECT_EQ(swept[0], c.scan1);
        // The ticks apply to scan 1 only. Both files found in each case, a and b or a and c, are
        // acted on here, including the one that scan 1 passed over.
        EXPECT_EQ(swept[1].size(), 2u) << "scan 2 acts on all it finds";
        // A later OK is whole again, and takes the findings window away.
        EXPECT_EQ(rig.forms.findingsClosed, 0);
        rig.system.acted.clear();
        // One answer is enough: the shell question is settled and the automatic second scan has
        // already run, so "third" is the only question.
        rig.prompts.answers = {Y::Yes};
        rig.control.OkClicked();
        EXPECT_EQ(rig.forms.findingsClosed, 1);
        ASSERT_EQ(SweptFiles(rig.system).size(), 1u);
        EXPECT_EQ(SweptFiles(rig.system)[0].size(), 2u);
    }
}

// The check still runs, but with no groups to show the form is not called at all, rather than
// being opened with an empty list.
TEST(ScanControl, ACheckThatFindsNothingShowsNoFindingsWindow) {
    ScanRig rig;
    rig.control.CheckClicked();
    EXPECT_TRUE(rig.forms.findings.empty());
}

}  // namespace
}  // namespace kestrine
