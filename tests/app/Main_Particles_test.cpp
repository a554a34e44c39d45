// The particle service in the program: the hooks it installs, and the drawing stage that draws
// the automatically drawn systems among the instances' Draw events by depth.
#include "app/Main_Particles.h"
#include "app/Main_Services.h"
#include "app/Main_Views.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_TPage.h"
#include "gfx/Image_Table.h"
#include "gfx/device/recording/Recording_Device.h"
#include "particles/Particle_Effects.h"
#include "particles/Particle_Shapes.h"
#include "particles/Particle_System.h"
#include "particles/Particle_Type.h"
#include "render/Room_Draw.h"
#include "support/Hooks_Edit.h"
#include "world/Room_Main.h"
#include "world/Step_TestGame.h"

namespace {

using namespace step_test;

// Objects at depths 100 and -100, one instance each; their Draw events note how many particle
// quads had been drawn before them.
void FillDepthGame(gamefile::Writer& writer) {
    gamefile::ObjectDef deep{.name = "obj_deep", .depth = 100};
    deep.events = {Ev(8, 0, kDraw)};
    gamefile::ObjectDef shallow{.name = "obj_shallow", .depth = -100};
    shallow.events = {Ev(8, 0, kDraw)};
    writer.Objects({deep, shallow});
    gamefile::RoomDef room{.name = "room_depths", .speed = 30};
    room.instances = {{.x = 0, .y = 0, .object = 1, .id = 100001}, {.x = 0, .y = 0, .object = 0, .id = 100002}};
    writer.Rooms({room});
}

class DrawStageTest : public ::testing::Test {
protected:
    DrawStageTest()
        : game(FillDepthGame, 24, gamefile::HeaderDef{.version = 16, .last_instance_id = 100010, .room_order = {0}}) {}
    void SetUp() override {
        ASSERT_TRUE(game.loaded) << game.Error();
        g_Display = SDisplayState{};
        ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 64, 0, true));
        device = dynamic_cast<gfx::RecordingDevice*>(g_Display.device);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(GR_BuiltinImages_Set(GR_BuiltinImages_Table, GR_BuiltinImages_TableSize));
        Particle_Init();
        ParticleShapes_CreateTextures();
        Log().clear();
        Actions().clear();
        saved_runner = World_Hooks().events.codeRunner;
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner, LogEvent);
        Run_Reset();
        ReplaceWorldHooks(&WorldHooks::step, {});
        Run_Start();
        Log().clear();
        Actions()[kDraw] = [this](CInstance*) {
            GR_Batch_Flush();
            int32_t vertices = 0;
            for (const gfx::RecordedDraw& draw : device->Draws()) vertices += draw.vertexCount;
            Log().push_back("quads " + std::to_string(vertices / 6));
        };
    }
    void TearDown() override {
        ReplaceWorldHooks(&WorldHooks::step, {});
        Run_Reset();
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner, saved_runner);
        Actions().clear();
        Particle_FreeAll();
        GR_Surface_FreeAll(); // the application surface of the room drawing pass
        GR_Texture_FreeAll();
        GR_Shutdown();
    }
    int32_t QuadsDrawn() {
        GR_Batch_Flush();
        int32_t vertices = 0;
        for (const gfx::RecordedDraw& draw : device->Draws()) vertices += draw.vertexCount;
        return vertices / 6;
    }
    object_test::TableGame game;
    gfx::RecordingDevice* device = nullptr;
    EventCodeRunner saved_runner = nullptr;
};

// Systems at 200, 0 (two particles) and -200: the deepest before every instance, the middle one
// between the instances, the shallowest after them.
TEST_F(DrawStageTest, SystemsAreDrawnAmongTheDrawEventsByDepth) {
    const int32_t type = ParticleType_Create();
    ParticleType_SetShape(type, PT_SHAPE_DISK);
    for (float depth : {0.0f, 200.0f, -200.0f}) {
        const int32_t system = ParticleSystem_Create(-1, true);
        ParticleSystem_SetDepth(system, depth);
        ParticleSystem_CreateParticles(system, 10, 10, type, depth == 0 ? 2 : 1);
    }
    device->ClearRecord();
    const int32_t box[4] = {0, 0, 64, 64};
    DrawTheRoom(Room_Current(), box);
    EXPECT_EQ(Log(), (std::vector<std::string>{"Draw 100002", "quads 1", "Draw 100001", "quads 3"}));
    EXPECT_EQ(QuadsDrawn(), 4);
}

TEST_F(DrawStageTest, TheInstalledHooksUpdateAndDrawTheSystemsEveryStep) {
    RunnerServices services = Main_RunnerServices();
    Main_InstallParticleHooks();
    Main_InstallViewHooks(); // the room drawing pass, which draws the systems among the instances
    EXPECT_EQ(services.shutdown[static_cast<int>(MainShutdownStep::Particles)], &Particle_FreeAll);
    EXPECT_EQ(services.Particle_CreateTextures, &ParticleShapes_CreateTextures);
    EXPECT_EQ(World_Hooks().run.effectParticlesClear, &Effect_Clear);

    const int32_t type = ParticleType_Create();
    ParticleType_SetSpeed(type, 1, 1, 0, 0);
    const int32_t system = ParticleSystem_Create(-1, true);
    ParticleSystem_CreateParticles(system, 10, 10, type, 1);
    device->ClearRecord();
    DoAStep();
    EXPECT_EQ(ParticleSystem_Get(system)->particles[0].age, 1);
    // The system (depth 0) is drawn between the deep instance and the shallow one; the pass then
    // puts the application surface on the screen.
    EXPECT_EQ(Log(), (std::vector<std::string>{"Draw 100002", "quads 0", "Draw 100001", "quads 1"}));
    EXPECT_EQ(QuadsDrawn(), 2);
}

} // namespace
