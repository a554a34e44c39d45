// The stage-0 corridor on real pixels: the real game on the program's own window and OpenGL device
// (Mesa's software renderer through SDL's offscreen video driver), the background alone in the
// title room and the game paused so that the camera stands still. The back buffer is read at the
// end of the frame, before it is shown, and compared with the golden image
// tests/game/golden/stage0_corridor.png. Then the background's surface is lost, freed behind the
// instance's back or taken by a device reset, and the next frame shows the same picture again.
//
// The game runs in a child process that leaves with _exit: Mesa's worker threads would make the
// leak checker's tracer crash at the end of the process, and this way the rest of the game tests
// keep their leak checks. The child reports through the test's own expectations (printed as they
// fail) and its exit status.
#include "game/Game_Harness.h"
#include "game/Game_RoomFixture.h"

#include "core/Error_Runtime.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Surface.h"
#include "gfx/Gfx_Hooks.h"
#include "support/Child_Process.h"
#include "support/Gfx_Golden.h"
#include "support/Gfx_Test_Support.h"
#include "support/Hooks_Edit.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/Run_Main.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;
const std::filesystem::path kGolden = std::filesystem::path(RUNNER_GOLDEN_DIR) / "stage0_corridor.png";

// The back buffer as the last frame left it, read just before the frame was shown.
std::vector<uint8_t> s_frame;
RunFrameEnd s_endFrame = nullptr;

void ReadThenEndFrame(bool present) {
    s_frame = gfx::test::ReadBackBufferRGBA(kWidth, kHeight);
    s_endFrame(present);
}

// The comparison: the room and the surface are cleared to black, and the corridor fills nearly all
// of the picture (its far end lies above the top edge, the camera looking 35 degrees down).
gfx::test::GoldenCheck CorridorCheck() {
    gfx::test::GoldenCheck check;
    check.background = 0x000000;
    check.minimumPainted = kWidth * kHeight * 9 / 10;
    return check;
}

// What the picture must show whatever the golden image holds: the stone texture's blue-grey (blue
// above red above green, mortar lines included) nearly everywhere, so that the walls and the floor
// are textured, lit as drawn (no lighting turned them black) and cover the picture.
void ExpectStoneEverywhere(const std::vector<uint8_t>& rgba) {
    ASSERT_EQ(rgba.size(), size_t(kWidth) * kHeight * 4);
    int64_t stone = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) stone += rgba[i + 2] > rgba[i] && rgba[i] > rgba[i + 1];
    EXPECT_GT(stone, int64_t(kWidth) * kHeight * 95 / 100) << "pixels of the stone texture";
}

// The game started on its own window, the title room emptied of its instances, the background
// placed alone and the game paused; the frame end reads the back buffer. Null when it did not start.
CInstance* StartWithTheCorridorAlone(GameHarness& game) {
    if (!game.Start()) {
        ADD_FAILURE() << "the game did not start on its window:\n" << game.Log();
        return nullptr;
    }
    Error_SetLastText(""); // whatever an earlier test in this process left
    game.RequestRoom(kRoom_rm_menu);
    game.Run(2);
    EXPECT_EQ(game.Room(), kRoom_rm_menu);
    for (CInstance* instance : game.AllInstances()) Command_InstanceDestroy(instance);
    CInstance* background = game.Create(kObject_obj_stage0_background, 0, 0);
    SetGlobalNumber(kGlobal_pause, 1);
    s_endFrame = World_Hooks().frame.end;
    EXPECT_NE(s_endFrame, nullptr) << "the program installs its frame end";
    if (s_endFrame != nullptr) ReplaceWorldHooks(&WorldHooks::frame, {World_Hooks().frame.begin, ReadThenEndFrame});
    // The golden-image check writes its pictures where the test names them, not into the game's
    // save area (nothing else in this process writes a picture).
    GfxHooks gfx = Gfx_Hooks();
    gfx.savePathMapper = nullptr;
    Gfx_SetHooks(gfx);
    return background;
}

// The program's own window and OpenGL device in place of the recording device.
HarnessOptions OnItsWindow() {
    HarnessOptions options;
    options.headless = false;
    return options;
}

// Neither an error of the game's code nor one the runner reported on its own (a refused surface
// is reported without ending the game).
void ExpectNoRuntimeError(const GameHarness& game) {
    EXPECT_TRUE(game.Errors().empty()) << game.Log();
    EXPECT_STREQ(Error_LastText(), "");
}

int32_t SurfaceOf(CInstance* background) {
    return static_cast<int32_t>(InstanceNumber(background, kSelf_surf_3d));
}

// The child's run of `body`: 0 when its expectations held, kChildSkipped when no OpenGL 3.3
// context can be made here, else 1.
int InChild(void (*body)()) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    gfx::test::GLFixture probe;
    if (!probe.Open(64, 64)) {
        std::fprintf(stderr, "%s\n", probe.reason.c_str());
        return test_support::kChildSkipped;
    }
    probe.Close();
    body();
    return ::testing::Test::HasFailure() ? 1 : 0;
}

void RunInChild(void (*body)()) {
    test_support::RunInChildProcess([body] { return InChild(body); }, "no OpenGL 3.3 context can be made here",
                                    "the game's process");
}

void DrawTheCorridor() {
    GameHarness game(OnItsWindow());
    CInstance* background = StartWithTheCorridorAlone(game);
    if (background == nullptr) return;
    game.Run(1);
    EXPECT_TRUE(GR_Surface_Exists(SurfaceOf(background)));
    EXPECT_FLOAT_EQ(background->y, 0) << "paused: the camera stands at the corridor's start";
    ExpectStoneEverywhere(s_frame);
    gfx::test::ExpectGoldenImage(kGolden, s_frame, kWidth, kHeight, CorridorCheck());
    ExpectNoRuntimeError(game);
}

TEST(BackgroundCorridorGL, TheCorridorDrawsAsTheGoldenImage) {
    RunInChild(DrawTheCorridor);
}

void SurviveLostSurfaces() {
    GameHarness game(OnItsWindow());
    CInstance* background = StartWithTheCorridorAlone(game);
    if (background == nullptr) return;
    game.Run(1);
    struct Loss {
        const char* name;
        void (*lose)(int32_t surface);
    };
    const Loss losses[] = {
        {"the surface freed behind the instance's back", [](int32_t surface) { GR_Surface_Free(surface, true); }},
        {"a device reset, which loses every surface's image", [](int32_t) { EXPECT_TRUE(GR_Display_Reset()); }},
    };
    for (const Loss& loss : losses) {
        SCOPED_TRACE(loss.name);
        const int32_t lost = SurfaceOf(background);
        ASSERT_TRUE(GR_Surface_Exists(lost));
        loss.lose(lost);
        ASSERT_FALSE(GR_Surface_Exists(lost));
        s_frame.clear();
        game.Run(1);
        EXPECT_TRUE(GR_Surface_Exists(SurfaceOf(background))) << "made again";
        ExpectStoneEverywhere(s_frame);
        gfx::test::ExpectGoldenImage(kGolden, s_frame, kWidth, kHeight, CorridorCheck(), false);
    }
    ExpectNoRuntimeError(game);
}

TEST(BackgroundCorridorGL, ALostSurfaceOrADeviceResetLeavesTheNextFrameTheSame) {
    RunInChild(SurviveLostSurfaces);
}

} // namespace
