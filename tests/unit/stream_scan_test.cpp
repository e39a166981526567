// The stream scan against a faked stream listing and folder: which streams
// are recorded, what the window shows, the walk, Form5's load and its close
// question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan_control_fakes.h"
#include "stream_scan_fakes.h"
#include "streams/stream_scan.h"
#include "streams/stream_scan_load.h"

namespace kestrine {
namespace {

using testing::FakeFolder;
using testing::FakeNamedStreams;
using testing::FakeScanWindow;

// A size cut to 32 bits would lose this part entirely, so k4GiB + 100 would pass for 100.
const std::uint64_t k4GiB = std::uint64_t{1} << 32;

// Holds the scan state and the fakes for one scan. Tests build a fresh one for each case, because
// findings, logs and counters add up from call to call.
struct StreamScanRig {
    ScanState state;
    FakeNamedStreams streams;
    FakeFolder folder;
    FakeScanWindow window;
    std::vector<std::string> sizeList{"1024"};

    // The size list is built anew on each call, so a test can change sizeList right up to the
    // scan.
    void ScanOne(const std::wstring& path) {
        const StreamSizeList sizes(sizeList);
        StreamScanParts parts{state, sizes, streams, folder, window};
        ScanFileStreams(path, parts);
    }
    // Skips the empty element that StreamFindings keeps at its front. The list must hold at least
    // that element, or the range would start past its end; a fresh ScanState already has it.
    std::vector<std::wstring> Recorded() const {
        return std::vector<std::wstring>(state.StreamFindings.begin() + 1, state.StreamFindings.end());
    }
};

// Blanks and tabs are dropped even between digits, so " 1 0\t2 4 " is 1024, and reading stops at
// the first letter. Text without a leading number gives 0, not an absent value. Absent is for
// numbers that cannot be a byte count: negative ones, those above 64 bits and those with a
// fraction other than zero. ParseSizeEntry is stricter and refuses both "1 2" and "12a".
TEST(SizeEntryNumber, ReadsTheLeadingWholeNumberInSixtyFourBits) {
    const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> table = {
        {"1024", 1024},
        {" 1 0\t2 4 ", 1024},
        {"12abc", 12},
        {"4294967396", k4GiB + 100},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", std::nullopt},  // no 64-bit byte count
        {"abc", 0},
        {"", 0},
        {"+7", 7},
        {"-5", std::nullopt},
        {"- 0", 0},
        {"12.5", std::nullopt},
        {"12.00", 12},
        {"12.", 12},
    };
    for (const auto& [text, number] : table) EXPECT_EQ(SizeEntryNumber(text), number) << text;
}

TEST(ScanFileStreams, WhichStreamsAreRecorded) {
    struct Case {
        const char* what;
        std::vector<std::string> sizeList;
        std::vector<StreamRecord> listing;
        std::vector<std::wstring> recorded;  // bare names, in order
    };
    const std::wstring q = L"Q30lsldxJoudresxAaaqpcawXc";
    // A stream of length zero is recorded as soon as the size list has one entry, whatever it
    // says, while an empty list records nothing at all. Other lengths must equal an entry's
    // number. The entries "1024" and " 1024" are the same number, and a stream that matches both
    // is still recorded once.
    const std::vector<Case> cases = {
        {"main stream only", {"1024"}, {{L"::$DATA", 1024}}, {}},
        {"the system's encryptable stream", {"1024"}, {{L":encryptable:$DATA", 0}}, {}},
        {"a capital E is any other stream", {"1024"}, {{L":Encryptable:$DATA", 0}}, {L"Encryptable"}},
        {"zero length, whatever the entry", {"not a number"}, {{L":x:$DATA", 0}}, {L"x"}},
        {"zero length with an empty size list", {}, {{L":x:$DATA", 0}}, {}},
        {"listed size with an empty size list", {}, {{L":x:$DATA", 1024}}, {}},
        {"property stream of a listed size", {"1024"}, {{L":\u0005" + q + L":$DATA", 1024}}, {}},
        {"property stream in capitals", {"7"}, {{L":{4C8CC155-6C1E-11D1-8E41-00C04FB9386D}:$DATA", 7}}, {}},
        {"listed and unlisted", {"1024"}, {{L":a:$DATA", 1024}, {L":b:$DATA", 1025}}, {L"a"}},
        {"size of two entries, recorded once", {"1024", " 1024"}, {{L":a:$DATA", 1024}}, {L"a"}},
        {"4 GiB + 100 is not 100", {"100"}, {{L":big:$DATA", k4GiB + 100}}, {}},
        {"4 GiB + 100 matches its own number", {"4294967396"}, {{L":big:$DATA", k4GiB + 100}}, {L"big"}},
        {"listing order", {"5"}, {{L"::$DATA", 5}, {L":z:$DATA", 5}, {L":a:$DATA", 0}}, {L"z", L"a"}},
        {"an empty bare name never names the file itself", {"5"}, {{L":$DATA", 0}, {L"x", 5}}, {}},
        {"names outside the code page", {"5"}, {{L":\u4e2d\u0142:$DATA", 5}}, {L"\u4e2d\u0142"}},
    };
    for (const auto& c : cases) {
        StreamScanRig rig;
        rig.sizeList = c.sizeList;
        rig.streams.files[L"C:\\W\\f.dll"] = c.listing;
        rig.ScanOne(L"C:\\W\\f.dll");
        std::vector<std::wstring> expected;
        // A finding is the file's path, then "()", then the bare stream name.
        for (const auto& name : c.recorded) expected.push_back(L"C:\\W\\f.dll()" + name);
        EXPECT_EQ(rig.Recorded(), expected) << c.what;
        // The bar moves once for the file, however many streams it has or records.
        EXPECT_EQ(rig.window.progress, 1) << c.what;
        // The window keeps only the latest name, so with several findings it shows the last one in
        // listing order.
        EXPECT_EQ(rig.window.lastFound, c.recorded.empty() ? L"None" : c.recorded.back()) << c.what;
        EXPECT_EQ(rig.window.red, !c.recorded.empty()) << c.what;
    }
}

// The path appears before the pause and the bar moves before the finding is shown. Event runs are
// not in the log, so they are counted separately.
TEST(ScanFileStreams, WindowAndPaceForOneFile) {
    StreamScanRig rig;
    rig.streams.files[L"C:\\W\\a.dll"] = {{L"::$DATA", 1}, {L":evil.exe:$DATA", 1024}};
    rig.ScanOne(L"C:\\W\\a.dll");
    EXPECT_EQ(rig.window.log,
              (std::vector<std::wstring>{L"scanning C:\\W\\a.dll", L"pause 55", L"step", L"found evil.exe"}));
    EXPECT_GE(rig.window.events, 2) << "events run after the comparison and after the stream";
}

// An empty listing and a missing one are different cases. The file a.dll is present with no
// records, so it counts as opened, while locked.dll is absent from the fake and does not open.
TEST(ScanFileStreams, FileThatDoesNotOpenLeavesNoTrace) {
    StreamScanRig rig;
    rig.streams.files[L"C:\\W\\a.dll"] = {};  // opens, but the query gave nothing
    rig.ScanOne(L"C:\\W\\a.dll");
    rig.ScanOne(L"C:\\W\\locked.dll");
    EXPECT_EQ(rig.window.scanning, L"C:\\W\\a.dll") << "the box keeps the previous path";
    EXPECT_EQ(rig.window.progress, 1) << "a failed query still moves the bar; a failed open does not";
    EXPECT_EQ(rig.state.StreamFindings, std::vector<std::wstring>{L""});
}

// Of the nine entries three are scanned. A name that starts with a dot is skipped even when it is
// a file, as are an empty name and a folder called x.dll.
TEST(ScanFolderStreams, WalksOnlyTheFilesDirectlyInTheFolder) {
    StreamScanRig rig;
    rig.folder.entries = {{L".", true},         {L"..", true},         {L".hidden.dll", false}, {L"", false},
                          {L"system32", true},  {L"b.exe", false},     {L"a.dll", false},       {L"x.dll", true},
                          {L"\u0142.sys", false}};
    for (const auto* name : {L"C:\\W\\b.exe", L"C:\\W\\a.dll", L"C:\\W\\\u0142.sys"})
        rig.streams.files[name] = {{L":s:$DATA", 0}};
    const StreamSizeList sizes(rig.sizeList);
    StreamScanParts parts{rig.state, sizes, rig.streams, rig.folder, rig.window};
    EXPECT_TRUE(ScanFolderStreams(L"C:\\W\\", parts));
    // This has to be checked before the count at the end, which lists the same folder again and
    // adds another pattern to the fake's log.
    EXPECT_EQ(rig.folder.patterns, std::vector<std::wstring>{L"C:\\W\\*.*"});
    // The findings alone would not prove the skips, because .hidden.dll has no listing in the fake
    // and would leave none even if it were asked for. The list of paths asked for does.
    EXPECT_EQ(rig.streams.listed,
              (std::vector<std::wstring>{L"C:\\W\\b.exe", L"C:\\W\\a.dll", L"C:\\W\\\u0142.sys"}));
    EXPECT_EQ(rig.Recorded(), (std::vector<std::wstring>{L"C:\\W\\b.exe()s", L"C:\\W\\a.dll()s",
                                                         L"C:\\W\\\u0142.sys()s"}))
        << "walk order";
    // The count has to apply the same skips as the walk, since each file the walk opens moves the
    // bar one step.
    EXPECT_EQ(CountScannedEntries(L"C:\\W\\", rig.folder), 3);
}

// Runs the whole load instead of one file. The callback copies the findings at the moment it runs,
// so a test can tell that the walk had finished by then, and it writes to the window's log to fix
// its place in the order.
struct LoadRig : StreamScanRig {
    int continued = 0;
    std::vector<std::wstring> atContinue;  // StreamFindings when ContinueScan ran
    void Load() {
        RunStreamScanLoad(StreamScanLoadParts{state, sizeList, streams, folder, window, [this] {
                                                  ++continued;
                                                  atContinue = state.StreamFindings;
                                                  window.log.push_back(L"continue");
                                              }});
    }
};

// The load clears the old findings and ScanStarted before it walks. The bar's maximum is one more
// than the files counted: a.dll and b.dll give 3. WinDir has no final backslash here, yet the
// paths scanned have one.
TEST(StreamScanLoad, ResetsScansAndContinuesInOrder) {
    LoadRig rig;
    rig.state.StreamFindings = {L"", L"C:\\W\\old()s"};  // from the scan before
    rig.state.ScanStarted = true;
    rig.state.WinDir = L"C:\\W";
    rig.folder.entries = {{L"a.dll", false}, {L"b.dll", false}, {L"sub", true}};
    rig.streams.files[L"C:\\W\\a.dll"] = {{L":s:$DATA", 1024}};
    // Turns false at the first event run that finds ScanStarted clear. Starting from true makes
    // the check fail also when the walk lets no events run.
    bool startedDuringWalk = true;
    rig.window.onEvents = [&] { startedDuringWalk = startedDuringWalk && rig.state.ScanStarted; };
    rig.Load();
    EXPECT_EQ(rig.window.log, (std::vector<std::wstring>{L"black", L"show", L"maximum 3", L"scanning C:\\W\\a.dll",
                                                         L"pause 55", L"step", L"found s", L"continue"}));
    EXPECT_FALSE(startedDuringWalk) << "ScanStarted is clear while the walk runs";
    EXPECT_EQ(rig.atContinue, (std::vector<std::wstring>{L"", L"C:\\W\\a.dll()s"}));
    EXPECT_TRUE(rig.state.StreamScanRan);
}

// The program must go on even when nothing can be scanned, and an old finding must not survive
// into that step. Zero files still give the bar a maximum of 1. An empty folder sets
// StreamScanRan, a folder that cannot be listed does not.
TEST(StreamScanLoad, EmptyOrUnlistableFolderStillContinues) {
    for (const bool starts : {true, false}) {
        LoadRig rig;
        rig.state.WinDir = L"C:\\W";
        rig.state.StreamFindings = {L"", L"C:\\W\\old()s"};
        rig.folder.starts = starts;
        rig.Load();
        EXPECT_EQ(rig.continued, 1);
        EXPECT_EQ(rig.atContinue, std::vector<std::wstring>{L""}) << "exactly one empty element";
        EXPECT_NE(std::find(rig.window.log.begin(), rig.window.log.end(), L"maximum 1"), rig.window.log.end());
        EXPECT_EQ(rig.state.StreamScanRan, starts) << "only a listing that started counts as a scan";
    }
}

// The question depends on ScanStarted being clear, which is its state during the walk. No keeps
// the form open and Yes ends the program. Once the flag is set the form closes without a prompt,
// which is why that row has no answers.
TEST(StreamScanClose, AsksWhileTheScanRunsAndClosesQuietlyAfter) {
    struct Case {
        bool scanStarted;
        std::vector<PromptAnswer> answers;
        StreamScanClose expected;
        bool asked;
    };
    const std::vector<Case> cases = {
        {false, {PromptAnswer::No}, StreamScanClose::Refuse, true},
        {false, {PromptAnswer::Yes}, StreamScanClose::EndProgram, true},
        {true, {}, StreamScanClose::Close, false},
    };
    for (const auto& c : cases) {
        ScanState state;
        state.ScanStarted = c.scanStarted;
        testing::ScriptedPrompter prompts;
        prompts.answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(StreamScanCloseRequested(state, prompts), c.expected);
        // This must stop the test when no prompt was shown, because the checks below read the
        // first one.
        ASSERT_EQ(prompts.shown.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(prompts.shown[0].text, L"Unloading this form will close the program, continue?");
            EXPECT_EQ(prompts.shown[0].title, L"Kestrine");
            EXPECT_EQ(prompts.shown[0].buttons, PromptButtons::YesNo);
            EXPECT_EQ(prompts.shown[0].icon, PromptIcon::Information);
        }
    }
}

}  // namespace
}  // namespace kestrine
