// Game speed, debug output, the overlay bit, debug events, sleep and the call stack.
#include "builtins/Builtin_Debug.h"
#include "builtins/Builtin_Families.h"
#include "builtins/Builtin_TestSupport.h"
#include "core/Function_Table.h"
#include "core/Support_Timer.h"
#include "core/vm/VM_CallStack.h"
#include "core/vm/VM_StackTrace.h"
#include "support/Console_Capture.h"
#include "support/Hooks_Edit.h"
#include "support/Test_Clock.h"
#include "world/Frame_Diagnostics.h"
#include "world/Run_Main.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Exercises the debug built-ins through their tables and checks them by the state they leave
// behind: the game speed, the debug display bits, captured console text, tags passed to a hook,
// and a clock that moves only as the test lets it. Speed and SetSpeed wrap the game speed calls,
// in which type 0 means frames per second and type 1 microseconds per frame. Timer, display bits
// and hooks are global, so the fixture resets them after each test. A ConsoleCapture has to be
// alive before the call whose output is examined, which is why loops create a new one per case.
double Speed(double type) {
    return CallReal(Debug_Builtins(), "game_get_speed", {make_real(type), make_real(0)});
}

// The speed comes before the type here, while game_get_speed takes the type first.
void SetSpeed(double speed, double type) {
    CallBuiltin(Debug_Builtins(), "game_set_speed", {make_real(speed), make_real(type)});
}

class DebugBuiltins : public ::testing::Test {
protected:
    void TearDown() override {
        Run_GameSpeedTimer().SetFPS(0);
        Run_SetHasGameSpeed(false);
        Frame_SetDebugDisplay(0);
        // An empty set of diagnostics removes the tag counter, which would otherwise go on
        // counting in later tests.
        ReplaceWorldHooks(&WorldHooks::diagnostics, {});
    }
};

TEST_F(DebugBuiltins, GameSpeedInFramesPerSecondOrMicrosecondsPerFrame) {
    SetSpeed(60, 0);
    EXPECT_EQ(Speed(0), 60);
    // 1000000 / 60 = 16666.67 microseconds. In the other direction, 20000 microseconds per frame
    // give 1000000 / 20000 = 50 frames per second.
    EXPECT_NEAR(Speed(1), 16666.67, 0.01);
    SetSpeed(20000, 1);
    EXPECT_EQ(Speed(0), 50);
    SetSpeed(30, 7);
    EXPECT_EQ(Speed(0), 50) << "another type changes nothing";
    // Zero means zero in both units: neither setting nor reading may divide by it and produce an
    // infinite speed.
    SetSpeed(0, 1);
    EXPECT_EQ(Speed(0), 0);
    EXPECT_EQ(Speed(1), 0);
}

TEST_F(DebugBuiltins, ANegativeGameSpeedIsRefusedWithAReport) {
    SetSpeed(45, 0);
    // The capture begins after the valid call, so the text can only come from the refused one. The
    // earlier speed of 45 must survive.
    ConsoleCapture console;
    SetSpeed(-1, 0);
    EXPECT_EQ(Speed(0), 45);
    EXPECT_NE(console.error.text.find("game_set_speed() - game time can't run backwards"), std::string::npos)
        << console.error.text;
}

TEST_F(DebugBuiltins, DebugMessagesGoToTheOutputConsoleAsText) {
    struct Case {
        RValue value;
        const char* line;
    };
    // Whole numbers print without decimals and others with two; each message ends in one newline.
    const Case cases[] = {{make_real(2), "2\n"}, {make_real(2.5), "2.50\n"}, {Text("hello"), "hello\n"}};
    for (const Case& c : cases) {
        ConsoleCapture console;
        CallBuiltin(Debug_Builtins(), "show_debug_message", {c.value});
        EXPECT_EQ(console.error.text, c.line);
    }
}

// The hook's lambda captures nothing, so its count has to live outside the test.
int g_tags = 0;

TEST_F(DebugBuiltins, DebugTextsAreTaggedForTheDebuggerInVersion2ModeOnly) {
    FrameDiagnostics diagnostics{};
    diagnostics.addTag = [](const char*, int32_t kind) { g_tags += kind == 1; };
    ReplaceWorldHooks(&WorldHooks::diagnostics, diagnostics);
    const struct {
        BuiltinContext context;
        int tags;
    } cases[] = {{{false, 800, 0}, 0}, {{true, 800, 0}, 2}, {{true, 800, 1}, 0}};
    // The two built-ins tag once each, which makes 2 for the middle row. Changing either the first
    // or the last field of that context brings the count to 0.
    for (const auto& c : cases) {
        ConsoleCapture console;
        // The function table is emptied before it is set up again for the next context, and once
        // more after the loop so that no context is left over.
        Function_Free();
        ASSERT_TRUE(InitVTLFunctions(c.context));
        g_tags = 0;
        CallBuiltin(Debug_Builtins(), "show_debug_message", {Text("tagged")});
        CallBuiltin(Debug_Builtins(), "debug_event", {Text("tagged")});
        EXPECT_EQ(g_tags, c.tags);
    }
    Function_Free();
}

TEST_F(DebugBuiltins, TheOverlayBitFollowsTheArgumentAndKeepsTheOthers) {
    Frame_SetDebugDisplay(0x10);
    CallBuiltin(Debug_Builtins(), "show_debug_overlay", {make_real(1)});
    EXPECT_EQ(Frame_DebugDisplay(), 0x12);
    // 0.5 counts as false, so bit 0x02 is cleared while 0x10, set beforehand, stays.
    CallBuiltin(Debug_Builtins(), "show_debug_overlay", {make_real(0.5)});
    EXPECT_EQ(Frame_DebugDisplay(), 0x10);
}

// A text dumps when it begins with the whole word "DumpMemory"; a shorter start such as "DumpMe" does not.
TEST_F(DebugBuiltins, OnlyTheWholeWordDumpMemoryLogsTheTotal) {
    // "DumpMessages" is longer than the word looked for and shares its first six letters, so
    // neither a length check nor a short prefix is enough.
    const struct {
        const char* text;
        bool dumps;
    } cases[] = {{"DumpMemoryNow", true}, {"DumpMemory", true}, {"DumpMe", false}, {"DumpMessages", false}};
    for (const auto& c : cases) {
        ConsoleCapture console;
        CallBuiltin(Debug_Builtins(), "debug_event", {Text(c.text)});
        EXPECT_EQ(console.debug.text.find("Total memory used = ") != std::string::npos, c.dumps) << c.text;
    }
}

// The wait in microseconds is computed without overflow: a sleep of 3,000,000 ms waits the three seconds
// of the bound, not a negative time.
TEST_F(DebugBuiltins, SleepWaitsItsMillisecondsUpToThreeSeconds) {
    TestClock clock(0, 50); // moves when slept on and a little on every reading
    const struct {
        double milliseconds;
        int64_t atLeast, below;
    } cases[] = {{0, 0, 1}, {-10, 0, 1}, {5, 5000, 5200}, {3000000, 3000000, 3000200}};
    // 3,000,000 ms are 3,000,000,000 microseconds, more than a signed 32-bit number holds. The 200
    // microseconds of slack cover the 50 that each clock reading adds.
    for (const auto& c : cases) {
        Timing_Init();
        const int64_t start = clock.now;
        clock.sleeps.clear();
        CallBuiltin(Sleep_Builtins(), "sleep", {make_real(c.milliseconds)});
        // Reading the clock moves it, so for zero and negative sleeps the elapsed time would not
        // be 0. Only the time actually slept is counted there.
        const int64_t waited = c.milliseconds <= 0 ? clock.Slept() : clock.now - start;
        EXPECT_GE(waited, c.atLeast) << c.milliseconds;
        EXPECT_LT(waited, c.below) << c.milliseconds;
    }
}

TEST(CallStackBuiltin, ListsTheFramesInnermostFirst) {
    RValue none = CallBuiltin(CallStack_Builtins(), "debug_get_callstack", {});
    ASSERT_EQ(RValue_ArrayRowLength(none, 0), 1);
    EXPECT_EQ(RefArray_ElementPtr(none, 0)->real, 0) << "no frame: the single number 0";
    RValue_Free(none);

    // Each scope puts a frame on the stack for as long as it lives, so the one declared last is
    // innermost and listed first.
    StackTraceScope outer("gml_Script_outer", 4);
    StackTraceScope builtin("inner_builtin", -1);
    RValue stack = CallBuiltin(CallStack_Builtins(), "debug_get_callstack", {});
    ASSERT_EQ(RValue_ArrayRowLength(stack, 0), 2);
    EXPECT_STREQ(RValue_GetText(*RefArray_ElementPtr(stack, 0)), "inner_builtin");
    // Line numbers are stored from 0 and shown from 1, so 4 appears as 5. The frame with line -1
    // shows its name alone.
    EXPECT_STREQ(RValue_GetText(*RefArray_ElementPtr(stack, 1)), "gml_Script_outer:5");
    RValue_Free(stack);
}

} // namespace
