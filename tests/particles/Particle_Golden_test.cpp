// The particles on real pixels: a demo of the 14 shapes and the 12 built-in effects drawn by the
// OpenGL device on Mesa's software renderer (SDL's offscreen driver), compared with a golden
// image within a small tolerance.
//
// The demo runs in a child process that leaves with _exit: Mesa's worker threads would make the
// leak checker's tracer crash at the end of the process, and this way the rest of the particle
// tests keep their leak checks. Without a golden image (or with RUNNER_UPDATE_GOLDEN set) the
// child writes one and the test fails, asking for it to be looked at.
#include "core/Support_Random.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_Target.h"
#include "gfx/Image_Table.h"
#include "particles/Particle_Draw.h"
#include "particles/Particle_Effects.h"
#include "particles/Particle_Shapes.h"
#include "particles/Particle_System.h"
#include "particles/Particle_Type.h"
#include "support/Child_Process.h"
#include "support/Gfx_Golden.h"
#include "support/Gfx_Test_Support.h"
#include "world/Room_Main.h"
#include "world/Variable_Global_BuiltIn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 320, kHeight = 240;
constexpr int kSkipped = test_support::kChildSkipped;
const std::string kGolden = std::string(RUNNER_SOURCE_DIR) + "/tests/particles/golden/particle_demo.png";

// Fourteen shapes in two rows, each its own colour, some turned; then every effect once in
// the lower half, given six steps to spread.
void BuildDemo() {
    Random_SetSeed(2101988);
    const int32_t shapes = ParticleSystem_Create(-1, true);
    static const int32_t kColours[7] = {0xFFFFFF, 0x4040FF, 0x40FF40, 0xFF8040, 0x40FFFF, 0xFF40FF, 0xFFFF40};
    for (int32_t shape = 0; shape < PARTICLE_SHAPE_COUNT; ++shape) {
        const int32_t type = ParticleType_Create();
        ParticleType_SetShape(type, shape);
        ParticleType_SetSize(type, 0.6f, 0.6f, 0, 0);
        ParticleType_SetOrientation(type, shape * 15.0f, shape * 15.0f, 0, 0, false);
        ParticleType_SetColor1(type, kColours[shape % 7]);
        ParticleType_SetLife(type, 1000, 1000);
        const float x = 24.0f + static_cast<float>(shape % 7) * 45.0f;
        const float y = shape < 7 ? 26.0f : 74.0f;
        ParticleSystem_CreateParticles(shapes, x, y, type, 1);
    }
    static const int32_t kEffectColours[4] = {0x2080FF, 0xFFC040, 0x80FF80, 0xFF60C0};
    for (int32_t kind = 0; kind < EFFECT_KIND_COUNT; ++kind) {
        const float x = 30.0f + static_cast<float>(kind % 6) * 52.0f;
        const float y = kind < 6 ? 140.0f : 200.0f;
        Effect_Create(kind % 2 == 0, kind, x, y, 1, kEffectColours[kind % 4]);
    }
    for (int step = 0; step < 6; ++step) ParticleSystem_UpdateAll();
}

// The child's work: 0 when the drawing matches the golden image, kSkipped without OpenGL.
int RenderAndCompare() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!gfx::test::OpenWindowOnGL(kWidth, kHeight).empty()) return kSkipped;
    if (!GR_BuiltinImages_Set(GR_BuiltinImages_Table, GR_BuiltinImages_TableSize)) return 3;
    CRunningRoom room;
    room.width = kWidth;
    room.height = kHeight;
    room.speed = 30;
    Room_SetCurrent(&room);
    Variable_GlobalState().fps = 30;
    Particle_Init();
    ParticleShapes_CreateTextures();
    if (!GR_BeginFrame()) return 3;
    GR_Clear(0xFF182030u, 1.0f, 7);
    BuildDemo();
    ParticleDepthMerge merge;
    merge.DrawRest();
    const std::vector<uint8_t> bgra = gfx::test::ReadBackBufferBGRA(kWidth, kHeight);
    // Another build of the software renderer may round a few edges differently.
    gfx::test::GoldenCheck check;
    check.outlierShare = 1.0 / 500;
    check.background = 0x182030;
    const std::string problem = gfx::test::CompareWithGolden(
        kGolden, gfx::test::RGBAFromBGRA(bgra.data(), kWidth, kHeight), kWidth, kHeight, check);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    return 0;
}

TEST(ParticleGolden, TheShapesAndEffectsDrawAsTheGoldenImage) {
    test_support::RunInChildProcess(RenderAndCompare, "no OpenGL 3.3 context can be made here", "the drawing process");
}

} // namespace
