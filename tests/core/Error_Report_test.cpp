// The runtime error report: its exact text with the call stack, the dialog and its
// answers, the latch, the catch flag and the ending of the run through the hooks.
#include "core/Error_Runtime.h"
#include "core/vm/VM_StackTrace.h"
#include "support/Console_Capture.h"
#include "support/Hooks_Edit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Checks the runtime error report by raising errors and comparing what reaches the console, the
// dialog and the run hooks. The hooks installed by the fixture only append to a shared event list,
// so a test can compare the order of calls and carry on after an "exit". The fixture puts the
// global error state, context and run hooks into a known condition before a test and restores them
// afterwards. Some tests skip the hooks and call the text builders directly, to pin the exact
// layout and the cutting to a buffer.
std::vector<std::string> s_events; // what the hooks were asked
bool s_answerAbort = false;
std::string s_dialogText;

const char* EventName(int32_t type, int32_t sub) {
    // Static so that the returned pointer outlives the call; the next call overwrites the text.
    static char name[64];
    // Type 3 with sub 0 gives "Step Event0", while type 7 with sub 10 takes the other branch and
    // gives "Event 7,10".
    if (type == 3)
        std::snprintf(name, sizeof name, "Step Event%d", sub);
    else
        std::snprintf(name, sizeof name, "Event %d,%d", type, sub);
    return name;
}
const char* ObjectName(int32_t index) {
    // Null stands for an object without a name, which the report prints as "<undefined>"; index 99
    // is used for that below.
    return index == 4 ? "obj_player" : nullptr;
}
const char* TimelineName(int32_t index) {
    return index == 1 ? "tl_intro" : nullptr;
}

// The lambdas capture nothing because what they touch lives at namespace scope. The exit hook
// returns instead of ending the process, so code after a fatal error still runs here, and later
// checks depend on that.
ErrorRunHooks RecordingHooks() {
    ErrorRunHooks hooks{};
    hooks.showDialog = [](const char* text, bool ignoreAllowed) {
        s_dialogText = text;
        s_events.push_back(ignoreAllowed ? "dialog with Ignore" : "dialog without Ignore");
        // The preset answer plays the user's choice: true is Abort, false lets the run go on.
        return s_answerAbort;
    };
    hooks.leaveFullScreen = [] { s_events.push_back("leave full screen"); };
    hooks.clearInput = [] { s_events.push_back("clear input"); };
    hooks.endGame = [](int32_t code) { s_events.push_back("end game " + std::to_string(code)); };
    hooks.exitProcess = [](int32_t code) { s_events.push_back("exit " + std::to_string(code)); };
    return hooks;
}

// Isolates the tests from one another, since the error state, event context and core hooks are
// global. The tests change the state flags freely and leave the clean-up to TearDown.
class ErrorReport : public ::testing::Test {
protected:
    void SetUp() override {
        s_events.clear();
        s_answerAbort = false;
        s_dialogText.clear();
        // Comes before the save, so that a latch left by an earlier error is neither saved nor
        // able to silence this test's reports.
        Error_ResetState();
        savedState_ = g_ErrorState;
        savedContext_ = g_ErrorContext;
        // Event type 3, sub 0, object 4, action 0: the report turns this into "Step Event0",
        // "obj_player" and, counting actions from one, "action number 1".
        g_ErrorContext = {3, 0, 4, 0, nullptr, false};
        test_support::ChangeCoreHooks([&](CoreHooks& core) {
            core.errors.names = {&EventName, &ObjectName, &TimelineName, nullptr};
        });
        // Must be read before the next line installs the recording hooks, or TearDown would
        // restore the recorders.
        savedHooks_ = Core_Hooks().errors.run;
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.errors.run = RecordingHooks(); });
    }
    void TearDown() override {
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.errors.run = savedHooks_; });
        test_support::ChangeCoreHooks([&](CoreHooks& core) { core.errors.names = {}; });
        g_ErrorContext = savedContext_;
        g_ErrorState = savedState_;
        Error_ResetState();
    }
    ConsoleCapture consoles_;
    ErrorRunHooks savedHooks_{};
    ErrorState savedState_{};
    ErrorEventContext savedContext_{};
};

// The opening row of a report. With its line break it takes 93 characters, which is the offset
// that the substr(93) calls below skip.
const std::string kHashes(92, '#');
const std::string kDashes(92, '-');
} // namespace

TEST_F(ErrorReport, FatalErrorInAStepEventGoldenText) {
    StackTraceScope event("vtl_Object_obj_player_Step_0", 0);
    event.SetLine(12);
    StackTraceScope script("vtl_Script_scr_fire", 3);
    // A line of -1 leaves out the "(line n)" part. Frames are opened from the outside in and
    // printed from the innermost out, so this one comes first.
    StackTraceScope builtin("instance_create", -1);
    Error_Runtime("Variable %s not set before reading it.", "obj_player.hp");

    const std::string report = kHashes +
                               "\n"
                               "FATAL ERROR in\n"
                               "action number 1\n"
                               "of Step Event0\n"
                               "for object obj_player:\n"
                               "\n\n"
                               "Variable obj_player.hp not set before reading it.\n" +
                               kHashes + "\n" + kDashes + "\n" +
                               "called from - instance_create\n"
                               "called from - vtl_Script_scr_fire (line 3)\n"
                               "called from - vtl_Object_obj_player_Step_0 (line 12)\n";
    // The console copy adds a prefix and one more line break to a report that already ends in one.
    EXPECT_EQ(consoles_.error.text, "ERROR!!! :: " + report + "\n");
    EXPECT_EQ(Error_LastText(), report);
    EXPECT_STREQ(Error_LastMessage(), "Variable obj_player.hp not set before reading it.");
    // Full screen is left before the dialog opens, and input is cleared after it closes. Both
    // endings appear because the recorded hooks return.
    EXPECT_EQ(s_events, (std::vector<std::string>{"leave full screen", "dialog without Ignore", "clear input",
                                                  "end game -400", "exit 1"}));
    EXPECT_TRUE(g_ErrorState.fatalLatch);
    EXPECT_TRUE(g_ErrorState.errorShown);
}

TEST_F(ErrorReport, TheLatchDropsLaterReports) {
    Error_Runtime("first");
    consoles_.error.text.clear();
    s_events.clear();
    Error_Runtime("second");
    Error_Display("third", false);
    EXPECT_EQ(consoles_.error.text, "");
    // The dropped fatal error still asks for the exit, but the dropped display does nothing at
    // all.
    EXPECT_EQ(s_events, std::vector<std::string>{"exit 1"});
    EXPECT_NE(std::string(Error_LastText()).find("first"), std::string::npos);
    // The reset opens the latch, so the next error is reported again.
    Error_ResetState();
    Error_Runtime("after a game switch");
    EXPECT_NE(consoles_.error.text.find("after a game switch"), std::string::npos);
}

TEST_F(ErrorReport, AChildRunEndsItsGameInsteadOfTheProcess) {
    g_ErrorState.childRun = true;
    Error_Runtime("boom");
    // The child run swaps the process exit for a second end of game, with code -100.
    EXPECT_EQ(s_events.back(), "end game -100");
    for (const std::string& e : s_events) EXPECT_NE(e, "exit 1");
}

TEST_F(ErrorReport, NonFatalReportsAnsweredWithIgnoreOrAbort) {
    struct Case {
        bool abort;
        std::vector<std::string> events;
        bool latched;
    };
    // Ignore leaves the run going and the latch open. Abort ends the game with -400 and sets the
    // latch, yet does not ask for a process exit as a fatal error does.
    const Case cases[] = {
        {false, {"leave full screen", "dialog with Ignore", "clear input"}, false},
        {true, {"leave full screen", "dialog with Ignore", "clear input", "end game -400"}, true},
    };
    for (const Case& c : cases) {
        // An Abort sets the latch, so without this a case placed after one would report nothing.
        Error_ResetState();
        s_events.clear();
        s_answerAbort = c.abort;
        Error_ReportRuntime("not so bad", false);
        EXPECT_EQ(s_events, c.events);
        EXPECT_EQ(g_ErrorState.fatalLatch, c.latched);
        // The leading line break matters: "FATAL ERROR in" would also contain "ERROR in", but not
        // directly after a line break.
        EXPECT_NE(std::string(Error_LastText()).find("\nERROR in\naction number 1\n"), std::string::npos);
    }
}

TEST_F(ErrorReport, AbortOnAllErrorsMakesEveryReportFatal) {
    // The flag overrides the false passed below: Ignore is not offered and the game ends, although
    // the dialog's answer is not Abort.
    g_ErrorState.abortOnAllErrors = true;
    Error_Display("warning text", false);
    EXPECT_EQ(s_events,
              (std::vector<std::string>{"leave full screen", "dialog without Ignore", "clear input", "end game -400"}));
}

// Headless, the dialog's text is left on stderr instead; with error dialogs off nothing is.
TEST_F(ErrorReport, HeadlessOrHiddenErrorsShowNoDialog) {
    g_ErrorState.headless = true;
    testing::internal::CaptureStderr();
    Error_Display("logged only", false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "logged only\n");
    // Headless, full screen is not left either, but input is still cleared.
    EXPECT_EQ(s_events, std::vector<std::string>{"clear input"});
    EXPECT_EQ(consoles_.error.text, "ERROR!!! :: logged only\n");
    // Switched off so that the next part shows the effect of hidden errors alone: full screen is
    // left, but no dialog follows.
    g_ErrorState.headless = false;
    g_ErrorState.showErrors = false;
    s_events.clear();
    testing::internal::CaptureStderr();
    Error_Display("still logged", false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(s_events, (std::vector<std::string>{"leave full screen", "clear input"}));
    // With both set, hiding wins over headless and stderr stays empty.
    g_ErrorState.headless = true;
    testing::internal::CaptureStderr();
    Error_Display("hidden headless too", false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ErrorReport, TheCatchFlagOnlyFlagsTheError) {
    // Catching comes before everything else: no log, no dialog and no exit, even for a fatal
    // error.
    g_ErrorState.catchErrors = true;
    Error_Runtime("caught");
    EXPECT_TRUE(g_ErrorState.errorOccurred);
    EXPECT_TRUE(s_events.empty());
    EXPECT_EQ(consoles_.error.text, "");
}

TEST_F(ErrorReport, TimelineShaderAndInterpretedForms) {
    char text[ERROR_REPORT_MAX];
    // For a timeline the second value is the time step, the third the timeline index and the
    // fourth the action, so 2 becomes "action number 3".
    g_ErrorContext = {ERROR_EVENT_TIMELINE, 40, 1, 2, nullptr, false};
    Error_BuildReport("bad moment", true, text, sizeof text);
    EXPECT_EQ(std::string(text).substr(93),
              "FATAL ERROR in\naction number 3\nat time step40\nof time line tl_intro:\n\n\nbad moment\n" + kHashes +
                  "\n" + kDashes + "\n");

    // The last value picks "Fragment". The heading says FATAL although the call passes false.
    g_ErrorContext = {ERROR_EVENT_SHADER, 0, 0, 0, "sh_glow", true};
    Error_BuildReport("syntax error", false, text, sizeof text);
    // The shader form ends its own line and the report adds the line break of every form.
    EXPECT_EQ(std::string(text).substr(93),
              "FATAL ERROR in Fragment Shader compilation\n\nShaderName: sh_glow\n\n\nsyntax error\n\n" + kHashes +
                  "\n" + kDashes + "\n");

    // The context's action 0 would print as 1, but the expected text has 5, the number that ends
    // the code name supplied by the position hook.
    g_ErrorContext = {7, 10, 99, 0, nullptr, false};
    test_support::ChangeCoreHooks([&](CoreHooks& core) {
        core.errors.names = {&EventName, &ObjectName, &TimelineName, [](ErrorCodePosition* out) {
                                 *out = {"vtl_Object_obj_enemy_Other_10_5", 17, "hp -= dmg;"};
                                 return true;
                             }};
    });
    Error_BuildReport("oops", false, text, sizeof text);
    EXPECT_EQ(std::string(text), kHashes +
                                     "\nERROR in\naction number 5\nof Event 7,10\nfor object <undefined>:\n\n\noops\n"
                                     " at vtl_Object_obj_enemy_Other_10_5 (line 17) - hp -= dmg;\n" +
                                     kHashes + "\n" + kDashes + "\n");
}

TEST_F(ErrorReport, ReportsAreCutToTheirBuffer) {
    std::string huge(40000, 'z');
    // Larger than the report limit, so the limit and not the buffer does the cutting.
    std::vector<char> text(ERROR_REPORT_MAX + 100, 'q');
    size_t length = Error_BuildReport(huge.c_str(), true, text.data(), text.size());
    EXPECT_EQ(length, ERROR_REPORT_MAX - 1);
    EXPECT_EQ(std::strlen(text.data()), ERROR_REPORT_MAX - 1);
    char small[16];
    // Sixteen bytes hold 15 characters and the terminator, so only the start of the hash row fits.
    EXPECT_EQ(Error_BuildReport("m", true, small, sizeof small), 15u);
    EXPECT_EQ(std::string(small), std::string(15, '#'));
}

TEST_F(ErrorReport, DialogTextTurnsLineEndsIntoCrLfAndTabsIntoBlanks) {
    char out[256];
    Error_BuildDialogText("a\nb\r\nc\n\nd\te\rf", out, sizeof out);
    // A lone \n, a lone \r and a \r\n pair each become one \r\n, the doubled \n shrinks to a
    // single break, and the tab becomes seven blanks.
    EXPECT_EQ(std::string(out), "\r\n" + std::string(43, '_') + "\r\na\r\nb\r\nc\r\nd       e\r\nf");
    s_answerAbort = true;
    Error_ReportRuntime("line one\n\nline two", false);
    EXPECT_NE(s_dialogText.find("line one\r\nline two"), std::string::npos);

    // The Abort above set the latch, which would keep the next dialog from opening.
    Error_ResetState();
    s_answerAbort = false;
    Error_Display("\t\t\t\tend", false); // tabs grow the text sevenfold: none of it is lost
    EXPECT_EQ(s_dialogText, "\r\n" + std::string(43, '_') + "\r\n" + std::string(28, ' ') + "end");
}

TEST_F(ErrorReport, InterpreterErrorsEndWithMinusOneOrStopTheCodeWhenCaught) {
    Error_RuntimeVM(nullptr, "stack overflow at %d", 3);
    EXPECT_EQ(s_events.back(), "exit -1");
    EXPECT_TRUE(g_ErrorState.errorOccurred);
    EXPECT_NE(consoles_.error.text.find("stack overflow at 3\n"), std::string::npos);

    Error_ResetState();
    s_events.clear();
    g_ErrorState.catchErrors = true;
    // Static so that the captureless handler below can write to it.
    static void* s_stopped;
    s_stopped = nullptr;
    Error_SetInterpreterStop([](void* vm) { s_stopped = vm; });
    // Only its address matters: the handler must receive the same pointer that was passed in.
    int vm = 0;
    Error_RuntimeVM(&vm, "caught");
    // Removed again because the handler is global and would outlast this test.
    Error_SetInterpreterStop(nullptr);
    EXPECT_EQ(s_stopped, &vm);
    EXPECT_TRUE(g_ErrorState.errorOccurred);
    EXPECT_TRUE(s_events.empty());
}
