// What the program hands the run when the game starts: the command line's frame settings and
// the loaded game's header and option facts.
#include "support/GameFile_Fixture.h"

#include <gtest/gtest.h>

#include "app/Main_CommandLine.h"
#include "app/Main_Services.h"
#include "support/Hooks_Edit.h"
#include "world/Frame_Diagnostics.h"
#include "world/Run_Main.h"

#include <string>

namespace {

// Each case writes a game file in memory, loads it and compares the facts derived from it. The
// draw colour starts as the text of a constant, "0xFF", and has to arrive as the number 255.
TEST(MainRunGameInfo, TakesVersionTwoModeGameSpeedDebugByteCursorAndDrawColourFromTheGame) {
    struct Case {
        const char* what;
        gamefile::HeaderDef header;
        gamefile::OptionsDef options;
        RunGameInfo want;
    };
    const Case cases[] = {
        {"version 1, cursor shown",
         {.version = 16, .major = 1},
         {.flags = 0x10},
         {.version2 = false, .debug = 0, .hasGameSpeed = false, .gameSpeed = 0.0, .drawColour = 0, .showCursor = true}},
        {"version 2 at 50 frames, debug build, no cursor, a start draw colour",
         {.debug = 1, .version = 16, .major = 2, .game_speed = 50.0f},
         {.flags = 0x200, .constants = {{"@@DrawColour", "0xFF"}}},
         {.version2 = true,
          .debug = 1,
          .hasGameSpeed = true,
          .gameSpeed = 50.0,
          .drawColour = 255,
          .showCursor = false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gamefile::Writer writer;
        writer.Header(c.header);
        writer.Options(c.options);
        LoadedGame game(writer.Build());
        // Nothing derived from the data means anything after a failed load, so the test stops here
        // and prints the loader's error.
        ASSERT_TRUE(game.Load()) << game.data.error;
        const RunGameInfo info = Main_RunGameInfo(game.data);
        EXPECT_EQ(info.version2, c.want.version2);
        EXPECT_EQ(info.debug, c.want.debug);
        EXPECT_EQ(info.hasGameSpeed, c.want.hasGameSpeed);
        EXPECT_DOUBLE_EQ(info.gameSpeed, c.want.gameSpeed);
        EXPECT_EQ(info.drawColour, c.want.drawColour);
        EXPECT_EQ(info.showCursor, c.want.showCursor);
    }
}

// Written by the profilerInit hook, a plain function pointer that cannot capture a local.
std::string g_profilerInit;

TEST(MainRunStart, TheProgramsRunStartHandsManualVSyncAndTheProfileDumpToTheRun) {
    RunnerServices& services = Main_Services();
    MainSettings& settings = Main_Settings();
    // A copy, not a reference: the test changes the process-wide settings and puts them back from
    // here.
    const MainSettings saved = settings;
    Run_Reset();
    FrameDiagnostics diagnostics{};
    diagnostics.profilerInit = [](const char* file, int32_t frames) {
        g_profilerInit = std::string(file != nullptr ? file : "(none)") + " " + std::to_string(frames);
    };
    // The hook must be in place before Run_Start, which is what calls it.
    ReplaceWorldHooks(&WorldHooks::diagnostics, diagnostics);
    settings.manualVsync = true;
    settings.profileDumpFile = "frames.txt";
    // The number is handed on unconverted: 300 here reaches the hook's second argument as 300.
    settings.profileDumpSeconds = 300;
    ASSERT_NE(services.Run_Start, nullptr);
    services.Run_Start();
    EXPECT_TRUE(Run_ManualVSync());
    EXPECT_EQ(g_profilerInit, "frames.txt 300");
    settings = saved;
    // The hooks and the run state are shared by the whole process, so both go back to empty for
    // the tests that follow.
    ReplaceWorldHooks(&WorldHooks::diagnostics, {});
    Run_Reset();
}

} // namespace
