// The action library over the program's services: once the program's wiring installed them,
// each drawing action draws on the device exactly what the drawing call it stands for draws,
// action_sleep ends and begins a frame, the dialog, CD, window, high-score and mouse actions
// reach their back ends, and the replacement actions change the resource tables.
#include "builtins/Builtins_Hooks.h"
#include "builtins/Draw_TestSupport.h"

#include "app/Main_Actions.h"
#include "app/Main_Graphics.h"
#include "audio/Audio_CD.h"
#include "builtins/Builtin_Action.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Text.h"
#include "gfx/Gfx_Hooks.h"
#include "input/Input_Main.h"
#include "input/Input_State.h"
#include "platform/Dialog_Backend.h"
#include "platform/File_SaveArea.h"
#include "platform/HighScore_Table.h"
#include "platform/Platform_Hooks.h"
#include "resources/Background_Class.h"
#include "resources/Font_Main.h"
#include "resources/Resource_Files.h"
#include "resources/Resources_Hooks.h"
#include "resources/Sprite_Class.h"
#include "resources/Sprite_Main.h"
#include "support/Builtin_Results.h"
#include "world/Run_Main.h"
#include "world/Variable_Global_BuiltIn.h"

#include "support/Hooks_Edit.h"
#include "support/Test_Values.h"
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <unistd.h>

namespace {

using draw_test::Drawn;
using draw_test::Numbers;

// ---- back-end stand-ins the platform offers for tests -------------------------------------------

struct DialogRecord {
    std::vector<std::string> shown; // "message|caption|text", "question|caption|text"
    // Only the question entry returns this. The message entry answers Ok whatever is stored here.
    DialogAnswer answer = DialogAnswer::Ok;
};
// The recording lambdas capture nothing, so they reach their record through this global. SetUp
// assigns a new one so that texts and answers don't carry over from one test to the next.
DialogRecord g_dialogs;

// Each entry joins its kind, caption and text with bars, so a single vector comparison checks
// which dialog was shown, with what text and in what order.
const DialogBackend kRecordingDialogs = {
    [](const char* caption, const char* text) {
        g_dialogs.shown.push_back(std::string("message|") + caption + "|" + text);
        return DialogAnswer::Ok;
    },
    [](const char* caption, const char* text) {
        g_dialogs.shown.push_back(std::string("question|") + caption + "|" + text);
        // The answer is read when the dialog is shown, so a test has to set it before it runs the
        // action.
        return g_dialogs.answer;
    },
    nullptr,
    nullptr,
    nullptr,
    false,
};

// A machine with a CD in its drive: every command recorded, the presence query answered.
std::vector<std::string> g_mciSent;
// CD commands are plain strings, so recording them is enough to compare an action with the direct
// call.
const MciCalls kRecordingMci = {
    [](const char* command, char* reply, size_t size) -> uint32_t {
        g_mciSent.emplace_back(command);
        // Only the exact presence query gets "true"; any other command gets an empty reply. The
        // size bound keeps the reply inside the caller's buffer, terminator included.
        std::snprintf(reply, size, "%s", std::string(command) == "status cdaudio media present" ? "true" : "");
        // Zero is the MCI code for success, so each command counts as accepted.
        return 0;
    },
    [](uint32_t error) { return "error " + std::to_string(error); },
};

// The hooks, back ends, text state and folders used here are global to the process. SetUp
// therefore puts each into a known state and TearDown takes the test's wiring out again, so that
// tests don't depend on the order they run in.
class ActionServicesTest : public draw_test::DrawBuiltinTest {
protected:
    void SetUp() override {
        DrawBuiltinTest::SetUp();
        Font_InstallTextHooks();
        // Font and alignment are global draw state that the tests change (action_font sets
        // alignment 2), so each test starts from no font and alignment 0.
        Text_SetFont(-1);
        Text_SetHAlign(0);
        Variable_GlobalState_Reset();
        // The files a game names are read from the save area through the graphics wiring.
        Main_InstallGraphicsRunHooks();
        Main_InstallActionServices();
        g_dialogs = DialogRecord{};
        Dialog_SetBackend(&kRecordingDialogs);
        g_mciSent.clear();
        Mci_SetCalls(&kRecordingMci);
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/main_actions_XXXXXX";
        m_root = ::mkdtemp(pattern);
        // Only the save folder is created. The game folder named in the next call does not exist
        // on disk.
        std::filesystem::create_directories(m_root + "/save");
        LoadSave_SetFolders((m_root + "/save").c_str(), (m_root + "/game").c_str(), nullptr);
        // Take hands over what was drawn so far and starts a new record. Dropping the result here
        // keeps anything drawn during set-up out of a test's first comparison.
        Take();
    }
    void TearDown() override {
        // The hooks are copied, changed in one member and set again as a whole, so the other
        // members keep their values. The resource and graphics hooks below are handled in the same
        // way.
        BuiltinsHooks builtins = Builtins_Hooks();
        builtins.actions = {};
        Builtins_SetHooks(builtins);
        ResourcesHooks resources = Resources_Hooks();
        resources.readFile = nullptr;
        Resources_SetHooks(resources);
        GfxHooks gfx = Gfx_Hooks();
        gfx.savePathMapper = nullptr;
        Gfx_SetHooks(gfx);
        ReplaceWorldHooks(&WorldHooks::frame, {nullptr, nullptr});
        Dialog_SetBackend(nullptr);
        Mci_SetCalls(nullptr);
        LoadSave_SetFolders(nullptr, nullptr, nullptr);
        // With an error code remove_all reports a failure through it and not by a filesystem
        // exception, so the remaining clean-up steps still run.
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
        Variable_GlobalState_Reset();
        g_Display.fullScreen = false;
        Text_Shutdown();
        GR_Draw_ResetColour();
        DrawBuiltinTest::TearDown();
    }

    // Runs an action from whichever list registers it; the result (the caller frees it).
    RValue Run(const char* name, std::vector<RValue> args) { return CallFromLists(m_lists, name, std::move(args)); }
    // For actions tested by their effect: the result still has to be released, so it is discarded
    // here and not ignored.
    void Act(const char* name, std::vector<RValue> args) { DiscardResult(Run(name, std::move(args))); }
    // For actions that answer with a number, such as the action_if_ ones, which give 1.0 or 0.0.
    double ActNumber(const char* name, std::vector<RValue> args) { return TakeNumber(Run(name, std::move(args))); }
    // A PNG of a single colour in the save area.
    void WritePng(const char* name, int32_t width, int32_t height, uint32_t rgba) {
        std::vector<uint8_t> pixels(static_cast<size_t>(width * height) * 4);
        // The colour is read from its highest byte down: 0xFF0000FF gives the shifts 24, 16, 8 and
        // 0 the bytes FF, 00, 00, FF, which is opaque red.
        for (size_t i = 0; i < pixels.size(); i += 4)
            for (int c = 0; c < 4; ++c) pixels[i + c] = static_cast<uint8_t>(rgba >> (24 - 8 * c));
        std::string png;
        // A failed assertion returns from this helper only. The calling test goes on, without the
        // file.
        ASSERT_TRUE(GR_EncodePNG(pixels.data(), width, height, &png));
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before an action opens it.
        std::ofstream(m_root + "/save/" + name, std::ios::binary) << png;
    }

    // Run searches just these lists, so an action that a new test calls must be registered in one
    // of them.
    const std::vector<BuiltinImplList> m_lists{ActionMotion_Builtins(), ActionInstance_Builtins(),
                                               ActionScore_Builtins(), ActionEffect_Builtins()};
    std::string m_root;
};

// Puts the numbers after the leading values: With({S("Hi")}, {3, 4}) gives "Hi", 3, 4. The text
// actions take their text before the position, while action_draw_score and action_draw_life take
// it last.
std::vector<RValue> With(std::vector<RValue> head, const std::vector<double>& numbers) {
    for (RValue& v : Numbers(numbers)) head.push_back(v);
    return head;
}

struct DrawCase {
    const char* name;
    // A function and not a ready list, so the values are made just before the action that consumes
    // them and not while the table is built.
    std::function<std::vector<RValue>()> args;
    std::function<void()> direct; // the drawing call the action stands for
};

// Each case runs the action, takes what the device recorded, then runs the direct call and
// compares the two records. The gradient rows differ only in corner order: horizontal passes the
// colours as first, second, second, first, vertical as first, first, second, second.
TEST_F(ActionServicesTest, EachDrawingActionDrawsWhatItsDrawingCallDraws) {
    // These values reappear in the expected calls: 12 and 3 in the captions, 40 as the amount of
    // the health bar.
    Variable_GlobalState().score = 12;
    Variable_GlobalState().lives = 3;
    Variable_GlobalState().health = 40;
    // clang-format off
    const std::vector<DrawCase> cases = {
        {"action_draw_rectangle", [] { return Numbers({10, 20, 30, 40, 1}); },
         [] { GR_Draw_Rectangle(10, 20, 30, 40, 1); }},
        {"action_draw_rectangle", [] { return Numbers({10, 20, 30, 40, 0}); },
         [] { GR_Draw_Rectangle(10, 20, 30, 40, 0); }},
        {"action_draw_gradient_hor", [] { return Numbers({0, 0, 20, 10, 0xFF, 0xFF00}); },
         [] { GR_Draw_RectangleColour(0, 0, 20, 10, 0xFF, 0xFF00, 0xFF00, 0xFF, 0); }},
        {"action_draw_gradient_vert", [] { return Numbers({0, 0, 20, 10, 0xFF, 0xFF00}); },
         [] { GR_Draw_RectangleColour(0, 0, 20, 10, 0xFF, 0xFF, 0xFF00, 0xFF00, 0); }},
        {"action_draw_ellipse", [] { return Numbers({5, 5, 25, 15, 1}); }, [] { GR_Draw_Ellipse(5, 5, 25, 15, 1); }},
        {"action_draw_ellipse", [] { return Numbers({5, 5, 25, 15, 0}); }, [] { GR_Draw_Ellipse(5, 5, 25, 15, 0); }},
        {"action_draw_ellipse_gradient", [] { return Numbers({5, 5, 25, 15, 0xFF, 0xFF0000}); },
         [] { GR_Draw_EllipseColour(5, 5, 25, 15, 0xFF, 0xFF0000, 0); }},
        {"action_draw_line", [] { return Numbers({1, 2, 30, 40}); }, [] { GR_Draw_Line(1, 2, 30, 40); }},
        {"action_draw_arrow", [] { return Numbers({1, 2, 30, 40, 8}); }, [] { GR_Draw_Arrow(1, 2, 30, 40, 8); }},
        // Back colour index 3, bar colour index 0 (red, yellow, green).
        {"action_draw_health", [] { return Numbers({0, 0, 50, 8, 3, 0}); },
         [] { GR_Draw_Healthbar(0, 0, 50, 8, 40, 0xC0C0C0, 0xFF, 0xFFFF, 0xFF00, 0, true, true); }},
        {"action_draw_text", [] { return With({S("Hi there")}, {3, 4}); },
         [] { Text_Draw(3, 4, "Hi there", -1, -1); }},
        {"action_draw_variable", [] { return With({N(2.5)}, {3, 4}); }, [] { Text_Draw(3, 4, "2.50", -1, -1); }},
        {"action_draw_text_transformed", [] { return With({S("Hi")}, {3, 4, 2, 1, 30}); },
         [] { Text_DrawTransformed(3, 4, "Hi", -1, -1, 2, 1, 30); }},
    };
    // clang-format on
    for (const DrawCase& c : cases) {
        Act(c.name, c.args());
        // The record must be taken between the two calls, or the action's drawing would be counted
        // as part of the expected one.
        const std::vector<Drawn> acted = Take();
        c.direct();
        const std::vector<Drawn> expected = Take();
        // Two empty records would compare equal, so this makes sure the direct call really drew
        // something.
        EXPECT_FALSE(expected.empty()) << c.name;
        EXPECT_EQ(acted, expected) << c.name;
    }
    // The caption with the value printed after it.
    Act("action_draw_score", {N(3), N(4), S("Score: ")});
    // The whole number 12 is printed without decimals, whereas action_draw_variable above turns
    // 2.5 into "2.50".
    const std::vector<Drawn> score = Take();
    Text_Draw(3, 4, "Score: 12", -1, -1);
    EXPECT_EQ(score, Take());
    Act("action_draw_life", {N(3), N(4), S("Lives ")});
    const std::vector<Drawn> lives = Take();
    Text_Draw(3, 4, "Lives 3", -1, -1);
    EXPECT_EQ(lives, Take());
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Reports().empty()) << Reports().front();
}

TEST_F(ActionServicesTest, ColourAndFontActionsSetTheDrawState) {
    Act("action_color", Numbers({0x123456}));
    // The mask compares the 24 colour bits only and leaves the top byte out of the check.
    EXPECT_EQ(GR_Draw_GetColour() & 0xFFFFFFu, 0x123456u);
    Act("action_colour", Numbers({0x654321}));
    EXPECT_EQ(GR_Draw_GetColour() & 0xFFFFFFu, 0x654321u);
    // The first argument is the font, where -1 selects none, and the second is the horizontal
    // alignment checked below.
    Act("action_font", Numbers({-1, 2}));
    EXPECT_EQ(Text_GetHAlign(), 2);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ActionServicesTest, BackgroundsAreDrawnAndReplacedFromTheSaveArea) {
    // The two images differ in both width and height, so the sizes alone show which one the
    // background holds.
    WritePng("red.png", 2, 2, 0xFF0000FFu);
    WritePng("blue.png", 4, 1, 0x0000FFFFu);
    // A bare file name is enough here because the installed wiring looks it up in the save folder.
    const int32_t index = Background_Add("red.png", false, false, false);
    ASSERT_GE(index, 0);

    Act("action_draw_background", Numbers({static_cast<double>(index), 5, 6, 0}));
    const std::vector<Drawn> acted = Take();
    // The action's last argument, 0, means no tiling, which is the pair of false flags here. The
    // scale of 1, white blend and alpha of 1 leave the image unchanged.
    Background_Data(index)->DrawTiled(5, 6, 1, 1, false, false, 0, 0, 0, 0, 0xFFFFFF, 1);
    const std::vector<Drawn> expected = Take();
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(acted, expected);
    Act("action_draw_background", Numbers({99, 0, 0, 0}));
    EXPECT_TRUE(Reported("Trying to draw a non-existing background."));

    Act("action_replace_background", {N(index), S("blue.png")});
    EXPECT_EQ(Background_Data(index)->GetWidth(), 4);
    EXPECT_EQ(Background_Data(index)->GetHeight(), 1);
    Act("action_replace_background", {N(index), S("none.png")});
    EXPECT_TRUE(Reported("File does not exist."));
    // A replacement that fails must leave the earlier one in place, so the width is still the 4 of
    // blue.png.
    EXPECT_EQ(Background_Data(index)->GetWidth(), 4);
    // The file exists this time, so the report can only come from the unknown index.
    Act("action_replace_background", {N(99), S("blue.png")});
    EXPECT_TRUE(Reported("Trying to replace non-existing resource."));
    EXPECT_FALSE(Reported("not implemented"));
}

TEST_F(ActionServicesTest, EveryServiceHasABackEnd) {
    const ActionServices& s = Builtins_Hooks().actions;
    // The entries have different function types, and casting them to const void* lets one loop
    // check them. A service added to the struct is not covered until it is listed here too.
    for (const void* entry :
         {(const void*)s.drawText,         (const void*)s.drawBackground,    (const void*)s.drawRoom,
          (const void*)s.endFrame,         (const void*)s.beginFrame,        (const void*)s.soundPlay,
          (const void*)s.soundStop,        (const void*)s.soundIsPlaying,    (const void*)s.cdPlay,
          (const void*)s.cdPresent,        (const void*)s.showMessage,       (const void*)s.showQuestion,
          (const void*)s.showVideo,        (const void*)s.openWebPage,       (const void*)s.setFullscreen,
          (const void*)s.getFullscreen,    (const void*)s.drawHighscore,     (const void*)s.clearHighscore,
          (const void*)s.mouseDown,        (const void*)s.mouseReleased,     (const void*)s.mouseButton,
          (const void*)s.fileExists,       (const void*)s.soundExists,       (const void*)s.soundReplace,
          (const void*)s.backgroundExists, (const void*)s.backgroundReplace, (const void*)s.spriteReplace}) {
        EXPECT_NE(entry, nullptr);
    }
}

TEST_F(ActionServicesTest, SpritesAreReplacedFromTheSaveAreaKeepingTheirFlagsAndOrigin) {
    WritePng("red.png", 2, 2, 0xFF0000FFu);
    WritePng("strip.png", 8, 2, 0x0000FFFFu);
    // Precise is off, smooth is on and the origin is (1, 1), so the checks below can tell kept
    // settings from ones reset to zero.
    const int32_t index = Sprite_Add("red.png", 1, false, false, true, false, 1, 1);
    ASSERT_GE(index, 0);
    // Copied as a value before the replacement, to be compared with the sprite's flag afterwards.
    const bool preload = Sprite_Data(index)->preload;
    Act("action_replace_sprite", {N(index), S("strip.png"), N(2)});
    // Fetched after the replacement and not before it, so the checks don't rely on a pointer to
    // the earlier sprite.
    const CSprite* sprite = Sprite_Data(index);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->frame_count, 2);
    // The strip is 8 pixels wide and holds 2 frames, so each frame is 8 / 2 = 4 wide and keeps the
    // full height of 2.
    EXPECT_EQ(sprite->width, 4);
    EXPECT_EQ(sprite->height, 2);
    EXPECT_EQ(sprite->origin_x, 1);
    EXPECT_EQ(sprite->origin_y, 1);
    EXPECT_FALSE(sprite->precise);
    EXPECT_TRUE(sprite->smooth);
    EXPECT_EQ(sprite->preload, preload);
    Act("action_replace_sprite", {N(index), S("none.png"), N(1)});
    EXPECT_TRUE(Reported("File does not exist."));
    EXPECT_EQ(Sprite_Data(index)->width, 4);
    Act("action_replace_sprite", {N(999), S("strip.png"), N(1)});
    EXPECT_TRUE(Reported("Trying to replace non-existing resource."));
    EXPECT_FALSE(Reported("not implemented"));
}

TEST_F(ActionServicesTest, SleepWithRedrawPresentsAFrameAndBeginsTheNext) {
    // A frame has to be open first, since the action starts by ending the current one. Clearing
    // the record then leaves only the action's own calls.
    GR_BeginFrame();
    m_device->ClearRecord();
    // The first argument is the waiting time, 0 to keep the test quick; the second asks for the
    // redraw.
    Act("action_sleep", Numbers({0, 1}));
    std::vector<gfx::RecordedCallKind> frame;
    for (const gfx::RecordedCall& call : m_device->Calls()) {
        // Only the frame boundaries are kept, so other device calls in between don't affect the
        // expected order.
        if (call.kind == gfx::RecordedCallKind::EndScene || call.kind == gfx::RecordedCallKind::Present ||
            call.kind == gfx::RecordedCallKind::BeginScene) {
            frame.push_back(call.kind);
        }
    }
    EXPECT_EQ(frame,
              (std::vector<gfx::RecordedCallKind>{gfx::RecordedCallKind::EndScene, gfx::RecordedCallKind::Present,
                                                  gfx::RecordedCallKind::BeginScene}));
    // Without redraw nothing reaches the device.
    m_device->ClearRecord();
    Act("action_sleep", Numbers({0, 0}));
    EXPECT_TRUE(m_device->Calls().empty());
    // The first sleep left the frame it began open, so it is closed here without leaving it to a
    // later test.
    GR_EndFrame(false);
}

TEST_F(ActionServicesTest, MessagesAndQuestionsReachTheDialogs) {
    // The message dialog uses this name as its caption. The question dialog is given an empty
    // caption, as the expected strings below show.
    Variable_GlobalState().display_name = "Barrage";
    Act("action_message", {S("Hello")});
    g_dialogs.answer = DialogAnswer::Ok;
    EXPECT_EQ(ActNumber("action_if_question", {S("Again?")}), 1.0);
    g_dialogs.answer = DialogAnswer::Cancel;
    EXPECT_EQ(ActNumber("action_if_question", {S("Quit?")}), 0.0);
    EXPECT_EQ(g_dialogs.shown,
              (std::vector<std::string>{"message|Barrage|Hello", "question||Again?", "question||Quit?"}));
}

TEST_F(ActionServicesTest, CdActionsSendTheCdCommands) {
    g_mciSent.clear();
    CD_Play(2, 4);
    // The commands are taken from the direct call and not written out here, so this test checks
    // that the action forwards its arguments and not how the commands are worded.
    const std::vector<std::string> direct = g_mciSent;
    ASSERT_FALSE(direct.empty());
    g_mciSent.clear();
    Act("action_cd_play", Numbers({2, 4}));
    EXPECT_EQ(g_mciSent, direct);
    // The presence query is answered with "true" by the recording calls, which the action turns
    // into 1.0.
    EXPECT_EQ(ActNumber("action_cd_present", {}), 1.0);
    g_mciSent.clear();
    Act("action_cd_stop", {});
    EXPECT_FALSE(g_mciSent.empty());
}

TEST_F(ActionServicesTest, WindowHighScoreAndMouseActionsReachThePlatform) {
    g_Display.fullScreen = false;
    Act("action_fullscreen", Numbers({0}));
    EXPECT_TRUE(g_Display.fullScreen);
    // Mode 1 is run twice to show that it sets the windowed state: a toggle would be back in full
    // screen after the second call. Mode 0 above did leave the window, and mode 2 below sets full
    // screen.
    Act("action_fullscreen", Numbers({1}));
    Act("action_fullscreen", Numbers({1}));
    EXPECT_FALSE(g_Display.fullScreen);
    Act("action_fullscreen", Numbers({2}));
    EXPECT_TRUE(g_Display.fullScreen);

    // The first place gets a score other than zero, so that the clearing can be seen.
    HighScore_SetName(1, "ace", 900);
    Act("action_highscore_clear", {});
    EXPECT_EQ(HighScore_Value(1), 0);

    IO_ResetState();
    EXPECT_EQ(ActNumber("action_if_mouse", Numbers({0})), 1.0); // no button held
    EXPECT_EQ(ActNumber("action_if_mouse", Numbers({1})), 0.0);
    IO_SetMouseButton(1, 0);
    IO_Current().mouseDown[0][0] = 1;     // the left button held
    IO_Current().mouseReleased[0][2] = 1; // the middle one released this step
    // The action counts buttons from 1 and the state arrays from 0, so button 1 reads index 0 and
    // button 3 reads index 2.
    EXPECT_EQ(ActNumber("action_if_mouse", Numbers({1})), 1.0);
    EXPECT_EQ(ActNumber("action_if_mouse", Numbers({2})), 0.0);
    // Button 3 has only its released flag set, so this passes only if a release in the current
    // step counts as well as a held button.
    EXPECT_EQ(ActNumber("action_if_mouse", Numbers({3})), 1.0);
    EXPECT_EQ(ActNumber("action_if_mouse", Numbers({0})), 0.0);
    IO_ResetState();

    // A headless run opens no browser.
    PlatformHooks hooks = Platform_Hooks();
    hooks.headless = true;
    // The headless flag was set on a copy, so the live hooks read here are still unchanged and can
    // be put back after the action.
    const PlatformHooks saved = Platform_Hooks();
    Platform_SetHooks(hooks);
    Act("action_webpage", {S("https://example.org/")});
    Platform_SetHooks(saved);
    EXPECT_TRUE(Reported("Failed to open the webpage."));
}

} // namespace
