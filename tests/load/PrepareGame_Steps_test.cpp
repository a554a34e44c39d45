// The prepare steps after the second chunk pass: their order and log lines, and the message a
// failing step shows before the preparation stops.
#include "core/Console_Output.h"
#include "load/Game_Prepare.h"
#include "load/Load_Hooks.h"
#include "support/Hooks_Edit.h"
#include "support/Object_TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gamefile::Writer;
using object_test::TableGame;

TEST(PrepareGameSteps, RunInOrderAndLogEachStep) {
    TableGame game([](Writer& writer) {
        // The parent is given as an object index, so obj_b descends from obj_a. The event and the
        // timeline moment below use code ids 1 and 2, giving the object and timeline steps some
        // code to prepare.
        writer.Objects({{.name = "obj_a", .events = {{0, 0, {1}}}}, {.name = "obj_b", .parent = 0}});
        writer.Timelines({{.name = "tl", .moments = {{.time = 5, .code_ids = {2}}}}});
    });
    ASSERT_TRUE(game.loaded) << game.Error();
    // Drops what loading printed, so the comparison below starts at the first prepare step.
    game.console.startup.text.clear();
    // Without the program's sound service the sound steps are the stand-ins.
    const LoadHooks saved = Load_Hooks();
    LoadHooks load = saved;
    load.soundPrepare = nullptr;
    load.audioGroupsPrepareDefault = nullptr;
    Load_SetHooks(load);
    EXPECT_TRUE(PrepareGame_Steps());
    Load_SetHooks(saved);
    // The whole text is compared, so an extra, missing or moved line fails the test. The
    // InitGraphics and finishing lines follow the table's seven steps and are not entries in it.
    EXPECT_EQ(game.console.startup.text, "Extension_Prepare() \n"
                                         "stand-in Extension_Prepare\n"
                                         "Code_Constant_Prepare() \n"
                                         "Script_Prepare() \n"
                                         "TimeLine_Prepare() \n"
                                         "Object_Prepare() \n"
                                         "Preparing 2 objects:\n"
                                         "\tObjects 0: obj_a\n"
                                         "\tObjects 1: obj_b\n"
                                         "Room_Prepare() \n"
                                         "Sound_Prepare() \n"
                                         "stand-in Sound_Prepare\n"
                                         "stand-in AudioGroup_PrepareDefault\n"
                                         "InitGraphics() \n"
                                         "Finished PrepareGame() \n");
    EXPECT_EQ(game.console.error.text, "");
}

std::vector<std::string> g_stepsShown;
// Takes the place of a step's function to make that step fail on demand.
bool Fails() {
    return false;
}
// The message boxes shown: the text, after its caption when one was given.
bool RecordBox(const char* caption, const char* text) {
    g_stepsShown.emplace_back(caption != nullptr ? std::string(caption) + "\n" + text : text);
    return true;
}

TEST(PrepareGameSteps, AFailingStepShowsItsMessageAndStopsThePreparation) {
    ConsoleCapture console;
    size_t count;
    const PrepareStep* table = PrepareGame_StepTable(&count);
    // A step added to the table fails here first, a reminder to give it a row in the cases below.
    ASSERT_EQ(count, 7u);
    struct Case {
        size_t step;
        const char* log;
        const char* message; // null: the step cannot fail
    };
    const Case cases[] = {
        {0, "Extension_Prepare() \n", "Failed to prepare extension packages."},
        {1, "Code_Constant_Prepare() \n", "Failed to define the constants."},
        {2, "Script_Prepare() \n", "Failed to compile the scripts."},
        {3, "TimeLine_Prepare() \n", "Failed to compile the actions in the time lines."},
        {4, "Object_Prepare() \n", "Failed to compile the actions in the objects."},
        {5, "Room_Prepare() \n", nullptr},
        {6, "Sound_Prepare() \n", "Failed to prepare the sounds."},
    };
    test_support::ChangeCoreHooks([&](CoreHooks& core) { core.console.messageBox = RecordBox; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        // Each case works on its own copy, so the replaced function neither touches the real table
        // nor carries over to the next case. Steps before the replaced one keep their real
        // functions: in the Script_Prepare case the extension and constant steps run first, with
        // no game loaded by this test.
        std::vector<PrepareStep> steps(table, table + count);
        EXPECT_STREQ(steps[c.step].log, c.log);
        steps[c.step].run = Fails;
        g_stepsShown.clear();
        console.startup.text.clear();
        const bool prepared = PrepareGame_RunSteps(steps.data(), steps.size());
        const std::string& log = console.startup.text;
        // A step without a message has its false result ignored: the room step fails here, yet the
        // run goes on to the finishing line and reports success.
        if (c.message == nullptr) {
            EXPECT_TRUE(prepared);
            EXPECT_TRUE(g_stepsShown.empty());
            EXPECT_NE(log.find("Finished PrepareGame() \n"), std::string::npos);
            continue;
        }
        EXPECT_FALSE(prepared);
        EXPECT_EQ(g_stepsShown, std::vector<std::string>{c.message});
        // The failing step was logged; nothing after it ran.
        ASSERT_GE(log.size(), std::string(c.log).size());
        // The log has to end with the failing step's own line. For "Script_Prepare() \n" that is
        // the last 18 characters; the size check above keeps the subtraction from wrapping around
        // on a shorter log.
        EXPECT_EQ(log.substr(log.size() - std::string(c.log).size()), c.log) << log;
        EXPECT_EQ(log.find("Finished PrepareGame()"), std::string::npos);
    }
    // The hook outlives this test, and the next one needs it to be null.
    test_support::ChangeCoreHooks([&](CoreHooks& core) { core.console.messageBox = nullptr; });
}

// With no message box hook set, the runner falls back to the error console and ends the message
// with a line break. A table of one failing step is enough, since PrepareGame_RunSteps takes
// whatever array and count it is given.
TEST(PrepareGameSteps, WithoutADialogTheMessageGoesToTheErrorConsole) {
    ConsoleCapture console;
    PrepareStep steps[] = {{"Script_Prepare() \n", "Failed to compile the scripts.", Fails}};
    EXPECT_FALSE(PrepareGame_RunSteps(steps, 1));
    EXPECT_EQ(console.error.text, "Failed to compile the scripts.\n");
}

} // namespace
