// The fixture skeleton on real pixels: draw_skeleton in the middle of its walk (its mesh deformed,
// its constraints applied) and draw_skeleton_collision over it, drawn by the OpenGL device on
// Mesa's software renderer in an X server of the test's own (Xvfb), compared with a golden image
// within a small tolerance.
//
// The drawing runs in a child process that leaves with _exit (Mesa's worker threads would make
// the leak checker's tracer crash at the end of the process). RUNNER_WRITE_GOLDEN=1 writes the
// golden image instead (look at it before committing it).
#include "Skeleton_TestSupport.h"
#include "app/Runner_Process.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Target.h"
#include "gfx/GR_Transform.h"
#include "gfx/Image_Table.h"
#include "resources/Sprite_Main.h"
#include "skeleton/Skeleton_Builtins.h"
#include "support/Builtin_ListCaller.h"
#include "support/Child_Process.h"
#include "support/Console_Capture.h"
#include "support/Gfx_Golden.h"
#include "support/Gfx_Test_Support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSkeletonGolden_Width = 200, kSkeletonGolden_Height = 180;
constexpr int kSkeletonGolden_Skipped = test_support::kChildSkipped;

std::vector<RValue> SkeletonGolden_Args(std::initializer_list<double> numbers, int textAt = -1,
                                        const char* text = nullptr) {
    std::vector<RValue> args;
    int i = 0;
    for (double number : numbers) {
        args.push_back(i == textAt ? make_string(text) : make_real(number));
        ++i;
    }
    return args;
}

// The child's work: 0 when the drawing matches the golden image, skipped without OpenGL.
int SkeletonGolden_Render(const std::string& display, const std::string& folder) {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (!gfx::test::OpenWindowOnGL(kSkeletonGolden_Width, kSkeletonGolden_Height).empty())
        return kSkeletonGolden_Skipped;
    if (!GR_BuiltinImages_Set(GR_BuiltinImages_Table, GR_BuiltinImages_TableSize)) return 3;
    ConsoleCapture console;
    skeleton_test::SkeletonHooksScope hooks;
    Sprite_Init();
    const int32_t hero = Sprite_Add((folder + "/hero.json").c_str(), 1, true, false, false, true, 0, 0);
    if (hero < 0) {
        std::fprintf(stderr, "the fixture skeleton did not load: %s\n", console.debug.text.c_str());
        return 2;
    }
    if (!GR_BeginFrame()) return 3;
    GR_SetViewport(0, 0, kSkeletonGolden_Width, kSkeletonGolden_Height);
    GR_SetViewProjection(0, 0, kSkeletonGolden_Width, kSkeletonGolden_Height, 0);
    GR_SetBlendMode(0);
    GR_Clear(0xFF202020u, 1.0f, 7);

    // Frame 12 of 30 of the walk: the hip turned and moved, the cape deformed, the draw order
    // changed at half way not yet; the red skin's head and linked cape.
    const BuiltinImplList list = Skeleton_Builtins();
    RValue drawn =
        CallFromList(list, "draw_skeleton",
                     SkeletonGolden_Args({double(hero), 0, 0, 12, 100, 160, 1.2, 1.2, 0, 0xFFFFFF, 1}, 1, "walk"));
    RValue_Free(drawn);
    RValue red =
        CallFromList(list, "draw_skeleton",
                     SkeletonGolden_Args({double(hero), 0, 0, 12, 160, 150, 0.8, 0.8, 20, 0x80FFFF, 0.75}, 2, "red"));
    RValue_Free(red);
    GR_Draw_SetColour(0x40FF40);
    RValue overlay = CallFromList(list, "draw_skeleton_collision",
                                  SkeletonGolden_Args({double(hero), 0, 12, 100, 160, 1.2, 1.2, 0, 0}, 1, "walk"));
    RValue_Free(overlay);
    const std::vector<uint8_t> bgra = gfx::test::ReadBackBufferBGRA(kSkeletonGolden_Width, kSkeletonGolden_Height);
    gfx::test::GoldenCheck check;
    check.outlierShare = 1.0 / 200; // edges of triangles and lines may round differently elsewhere
    check.background = 0x202020;
    const std::string problem = gfx::test::CompareWithGolden(
        std::string(SKELETON_GOLDEN_DIR) + "/skeleton_draw.png",
        gfx::test::RGBAFromBGRA(bgra.data(), kSkeletonGolden_Width, kSkeletonGolden_Height), kSkeletonGolden_Width,
        kSkeletonGolden_Height, check);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    return 0;
}

TEST(SkeletonGolden, DrawSkeletonWithItsCollisionOverlayDrawsAsTheGoldenImage) {
    if (!runner_process::XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed (tools/packages.txt lists it)";
    runner_process::XvfbServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not report a display";
    skeleton_test::TemporaryFolder folder;
    skeleton_test::WriteHeroFiles(folder.path);
    test_support::RunInChildProcess([&] { return SkeletonGolden_Render(server.Display(), folder.path); },
                                    "no OpenGL 3.3 context can be made here", "the drawing process");
}

} // namespace
