// Reading input scripts: the actions by frame, taps and holds as a down and an up, the first bad
// line named; the named globals written beside each frame hash; and a frame's hash line written
// once the frame has been shown.
#include "gfx/Gfx_Hooks.h"
#include "input/Input_Script.h"

#include "core/Object_Base.h"
#include "core/Value_RValue.h"
#include "core/Variable_BuiltIn.h"
#include "core/Variable_Global.h"
#include "core/Variable_Ids.h"
#include "core/Variable_Names.h"
#include "core/Variable_Slots.h"
#include "gfx/GR_Display.h"
#include "support/Hooks_Edit.h"
#include "support/Scoped_Env.h"
#include "support/Scratch_Folder.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
#include "world/Variable_Global_BuiltIn.h"
#include "world/Variable_Instance_BuiltIn.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

using Kind = InputScriptAction::Kind;

// One expected action. `file` is an empty string for kinds that carry no file name, and `key`
// counts only for key actions.
struct Expected {
    int64_t frame;
    Kind kind;
    int32_t key;
    const char* file;
};

void ExpectActions(const InputScriptParse& parsed, const std::vector<Expected>& expected) {
    ASSERT_EQ(parsed.problem, "");
    // The size check has to be an ASSERT: it leaves this helper before the loop could index past
    // the end of the shorter list.
    ASSERT_EQ(parsed.actions.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(parsed.actions[i].frame, expected[i].frame);
        EXPECT_EQ(parsed.actions[i].kind, expected[i].kind);
        // The other kinds have no key, so the 0 in their rows is a filler and is not compared.
        if (expected[i].kind == Kind::KeyDown || expected[i].kind == Kind::KeyUp) {
            EXPECT_EQ(parsed.actions[i].key, expected[i].key);
        }
        EXPECT_EQ(parsed.actions[i].file, expected[i].file);
    }
}

TEST(InputScript, ActionsComeInFrameOrderWithTapsAndHoldsAsDownAndUp) {
    // The lines are out of frame order on purpose and mix in a comment, a blank line, leading
    // spaces and a CRLF ending, none of which may disturb the parse.
    const std::string text = "# the road\n"
                             "\n"
                             "  200 tap Z\n"
                             "10 hold 5 Left Shift\r\n"
                             "12 down Up\n"
                             "300 up Up\n"
                             "15 screenshot shots/paused.png\n"
                             "20 paced\n"
                             "400 quit\n";
    // A tap becomes a down on its frame and an up one frame later: 200 gives 200 and 201. A hold
    // adds its count: frame 10 held for 5 goes up on 15. Two actions share frame 15, and the key
    // up stands first, as its line does in the script.
    ExpectActions(InputScript_Parse(text), {
                                               {10, Kind::KeyDown, SDLK_LSHIFT, ""},
                                               {12, Kind::KeyDown, SDLK_UP, ""},
                                               {15, Kind::KeyUp, SDLK_LSHIFT, ""},
                                               {15, Kind::Screenshot, 0, "shots/paused.png"},
                                               {20, Kind::Paced, 0, ""},
                                               {200, Kind::KeyDown, SDLK_z, ""},
                                               {201, Kind::KeyUp, SDLK_z, ""},
                                               {300, Kind::KeyUp, SDLK_UP, ""},
                                               {400, Kind::Quit, 0, ""},
                                           });
}

TEST(InputScript, TheFirstBadLineIsNamedAndNothingIsKept) {
    struct Case {
        const char* text;
        const char* problem;
    };
    // The first case has a good line before the bad one, so it checks both the line count and that
    // the good action is thrown away. In "5 hold Z" the Z stands where the frame count belongs, so
    // the complaint is about the count and not the key.
    const Case cases[] = {
        {"1 tap Z\nZ tap\n", "line 2: a frame number 0 or above comes first"},
        {"-4 tap Z\n", "line 1: a frame number 0 or above comes first"},
        {"5\n", "line 1: an action follows the frame number"},
        {"5 press Z\n", "line 1: unknown action \"press\""},
        {"5 tap NoSuchKey\n", "line 1: unknown key \"NoSuchKey\""},
        {"5 down\n", "line 1: unknown key \"\""},
        {"5 hold 0 Z\n", "line 1: hold needs a frame count of 1 or more"},
        {"5 hold Z\n", "line 1: hold needs a frame count of 1 or more"},
        {"5 screenshot\n", "line 1: screenshot needs a file name"},
        {"5 quit now\n", "line 1: quit takes nothing more"},
        {"5 paced 60\n", "line 1: paced takes nothing more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const InputScriptParse parsed = InputScript_Parse(c.text);
        EXPECT_EQ(parsed.problem, c.problem);
        EXPECT_TRUE(parsed.actions.empty());
    }
}

TEST(InputScript, TheNamedGlobalsFollowEachHashWithTheirValues) {
    // Names are split at commas, trimmed of spaces, and empty entries are dropped, so stray commas
    // do no harm.
    EXPECT_EQ(InputScript_GlobalNames(" graze, ,score,,lives "), (std::vector<std::string>{"graze", "score", "lives"}));
    EXPECT_TRUE(InputScript_GlobalNames("").empty());

    Variable_SetUseGameFileTables(true);
    Variable_Init(4, 1);
    // Names are tied to slots 0, 1 and 2 by hand; the Variable_Global_Set calls below fill the
    // same numbers.
    Variable_SetName("graze", SCOPE_GLOBAL, 0);
    Variable_SetName("name", SCOPE_GLOBAL, 1);
    Variable_SetName("count", SCOPE_GLOBAL, 2);
    EXPECT_EQ(InputScript_GlobalValues({"graze"}), " graze=?") << "no global object yet";
    ZOObjectBase* global = ZOObjectBase_Create(4, VALUE_UNSET, true);
    Variable_SetGlobalObject(global);
    Variable_Global_Set(0, make_real(12.5));
    RValue text = make_string("Velka");
    Variable_Global_Set(1, text);
    RValue_Free(text);
    Variable_Global_Set(2, make_int32(7));
    // Numbers print their value, while a string and an unknown name both print "?". A leading
    // space before each name lets the result be appended straight after the hash.
    EXPECT_EQ(InputScript_GlobalValues({"graze", "name", "count", "missing"}), " graze=12.5 name=? count=7 missing=?");
    EXPECT_EQ(InputScript_GlobalValues({}), "");
    // The runner's global built-in variables by their names; an instance one has no value here.
    BuiltinVars_InstallRegistrars();
    Variable_BuiltIn_Init();
    Variable_GlobalState().lives = 3;
    Variable_GlobalState().score = 120;
    // Built-in variables and the game's own globals can be mixed in one list, and the output keeps
    // the order asked for.
    EXPECT_EQ(InputScript_GlobalValues({"lives", "score", "x", "graze"}), " lives=3 score=120 x=? graze=12.5");
    Variable_GlobalState_Reset();
    Variable_BuiltIn_Free();
    // The global object is detached before it is released, so the variable code is not left
    // pointing at a freed object. The names and built-ins are cleared as well, because these
    // tables outlive the test.
    Variable_SetGlobalObject(nullptr);
    ZOObjectBase_Release(global);
    Variable_Names_Clear();
}

// What the hash file held when the frame end (the graphics layer's: it ends the scene and shows
// the frame) ran.
std::string s_hashesWhenShown;
// Shared through a static because the frame-end hook is a plain function pointer and cannot carry
// the path itself.
std::string s_hashFile;

// A file that does not exist yet reads as an empty string, which is what the test expects before
// the first hash line.
std::string ReadText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Takes the place of the real frame end and notes what the hash file holds at that moment, so the
// order of showing and writing can be checked afterwards.
void RecordShownFrame(bool) {
    s_hashesWhenShown = ReadText(s_hashFile);
}

// A watcher takes the arrival of a frame's hash line for the moment the frame was on the screen.
TEST(InputScript, AFrameHashLineIsWrittenOnceTheFrameHasBeenShown) {
    const ScratchFolder folder("input_script_");
    s_hashFile = folder.Path() + "/hashes.txt";
    // The hooks are program-wide, so they are copied before anything is replaced and put back
    // further down.
    const StepHooks step = World_Hooks().step;
    const RunFrameBegin begin = World_Hooks().frame.begin;
    const RunFrameEnd end = World_Hooks().frame.end;
    const SDisplayHooks display = Gfx_Hooks().display;
    // The recorder goes in before InputScript_Install, so that the script's own frame end wraps it
    // and calls it.
    ReplaceWorldHooks(&WorldHooks::frame, {begin, RecordShownFrame});
    bool installed = false;
    {
        // The variable is set just for the installation. The frame end runs after this scope, so
        // the path has to be kept from the install step.
        const ScopedEnv hashes("RUNNER_FRAME_HASHES", s_hashFile.c_str());
        installed = InputScript_Install();
    }
    const RunFrameEnd scripted = World_Hooks().frame.end;
    // The result of the install is not asserted yet: a failed ASSERT returns at once and would
    // leave the replaced hooks in place for later tests.
    if (installed && scripted != nullptr) scripted(true);
    // The program's hooks come back for the suite's other tests.
    ReplaceWorldHooks(&WorldHooks::step, step);
    ReplaceWorldHooks(&WorldHooks::frame, {begin, end});
    // Works on a copy of the full graphics hooks and changes the display part alone, so the other
    // groups stay as they are.
    GfxHooks gfx = Gfx_Hooks();
    gfx.display = display;
    Gfx_SetHooks(gfx);
    ASSERT_TRUE(installed);
    ASSERT_NE(scripted, RecordShownFrame) << "the script wraps the frame end";
    EXPECT_EQ(s_hashesWhenShown, "") << "no line before the frame is shown";
    const std::string lines = ReadText(s_hashFile);
    // One frame end gives exactly one line, read after the wrapped call has returned.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
}

} // namespace
