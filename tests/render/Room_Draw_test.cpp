// The room drawing pass on the recording device: the order in which backgrounds, tiles and
// instances reach the batch (ties included), the view that follows before it is drawn, the
// application surface copy and the GUI events, an unbalanced surface stack, and a room drawn
// with its views off.
#include "Room_Draw_TestGame.h"

#include "core/Error_Runtime.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_Transform.h"
#include "gfx/Window_Helpers.h"
#include "render/AppSurface_Main.h"
#include "render/Room_Draw.h"
#include "render/View_Main.h"
#include "support/Gfx_Test_Support.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace room_draw_test {
namespace {

class RoomDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Display = SDisplayState{};
        ASSERT_TRUE(GR_D3D_Init(nullptr, kRoomWidth, kRoomHeight, 0, true));
        device = dynamic_cast<gfx::RecordingDevice*>(g_Display.device);
        ASSERT_NE(device, nullptr);
        GR_ViewPort_Init();
        AppSurface_ResetForGame(kRoomWidth, kRoomHeight);
        game = std::make_unique<DrawGame>();
        ASSERT_TRUE(game->Start()) << game->data.error;
        room = Room_Current();
        ASSERT_NE(room, nullptr);
        ASSERT_TRUE(GR_BeginFrame());
        device->ClearRecord();
    }
    void TearDown() override {
        GR_EndFrame(false);
        game.reset();
        GR_Surface_FreeAll();
        GR_Shutdown();
    }
    // What each drawn quad is, from where it lies: the checker background, the sprites of the
    // three instances, the two tiles, or the copy of the application surface; consecutive quads
    // of the same thing count once.
    std::vector<std::string> DrawnThings() {
        std::vector<std::string> things;
        const std::vector<GR_QuadVertex> vertices = gfx::test::TakeDrawnQuads(device);
        for (size_t quad = 0; quad + 6 <= vertices.size(); quad += 6) {
            float left = vertices[quad].x, top = vertices[quad].y, right = left;
            for (size_t i = quad; i < quad + 6; ++i) {
                left = std::min(left, vertices[i].x);
                top = std::min(top, vertices[i].y);
                right = std::max(right, vertices[i].x);
            }
            std::string thing = "?";
            if (right - left >= kRoomWidth - 1)
                thing = "surface";
            else if (vertices[quad].v >= 0.5f)
                thing = "checker";
            else {
                const struct {
                    float x, y;
                    const char* name;
                } known[] = {{182, 132, "red"},
                             {192, 142, "green"},
                             {202, 152, "blue"},
                             {180, 150, "tile depth 5"},
                             {196, 136, "tile depth 0"}};
                for (const auto& k : known) {
                    if (std::fabs(left - k.x) < 1.0f && std::fabs(top - k.y) < 1.0f) thing = k.name;
                }
            }
            if (things.empty() || things.back() != thing) things.push_back(thing);
        }
        return things;
    }
    std::unique_ptr<DrawGame> game;
    gfx::RecordingDevice* device = nullptr;
    CRunningRoom* room = nullptr;
};

TEST_F(RoomDrawTest, BackgroundsThenInstancesAndTilesFromTheGreatestDepthThenTheSurfaceCopy) {
    DrawRoom();
    // Red 10, tile 5, green 0 before the tile at 0 (an instance comes first at a tie), blue -10.
    EXPECT_EQ(DrawnThings(),
              (std::vector<std::string>{"checker", "red", "tile depth 5", "green", "tile depth 0", "blue", "surface"}));
    EXPECT_EQ(Log(), (std::vector<std::string>{"PreDraw", "Draw", "DrawGUI", "DrawGUIEnd"}));
}

TEST_F(RoomDrawTest, TheViewFollowsItsObjectBeforeItIsDrawnAndFillsTheSurface) {
    DrawRoom();
    // obj_green at (200, 150) with a border of 40 in a 160 x 120 view.
    EXPECT_EQ(room->views[0].x, 80);
    EXPECT_EQ(room->views[0].y, 70);
    // One 320 x 240 port over a 320 x 240 surface.
    EXPECT_EQ(g_Screen.portScaleX, 1.0f);
    EXPECT_EQ(View_Current(), 0);
    EXPECT_TRUE(GR_Surface_Exists(g_ApplicationSurface.id));
    EXPECT_EQ(GR_Surface_StackDepth(), 0);
}

TEST_F(RoomDrawTest, ALaterDepthChangeOrHiddenInstanceChangesTheOrder) {
    CInstance* red = CInstance::Find(100001);
    ASSERT_NE(red, nullptr);
    red->visible = 0;
    CInstance* blue = CInstance::Find(100003);
    blue->SetDepth(20);
    Instance_ApplyPendingLists();
    DrawRoom();
    EXPECT_EQ(DrawnThings(),
              (std::vector<std::string>{"checker", "blue", "tile depth 5", "green", "tile depth 0", "surface"}));
}

TEST_F(RoomDrawTest, AnUnbalancedSurfaceStackSuppressesTheGuiForOneFrame) {
    const int32_t surface = GR_Surface_Create(16, 16, -1);
    Actions()[kDraw] = [surface](CInstance*) { GR_Surface_SetTarget(0, surface); };
    DrawRoom();
    const std::vector<std::string> reports = ConsoleErrorReports(game->console.error.text);
    ASSERT_EQ(reports.size(), 1u) << game->console.error.text;
    EXPECT_NE(reports[0].find(kUnbalancedSurfaceStack), std::string::npos);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "DrawGUI"), 0);
    const std::vector<std::string> things = DrawnThings();
    EXPECT_EQ(std::count(things.begin(), things.end(), "surface"), 0); // no copy of the application surface

    // The next frame balances the stack (the event resets what the last one left) and draws
    // normally.
    Log().clear();
    Actions()[kDraw] = [](CInstance*) { GR_Surface_ResetTarget(); };
    DrawRoom();
    EXPECT_EQ(ConsoleErrorReports(game->console.error.text).size(), 1u);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "DrawGUI"), 1);
    EXPECT_EQ(GR_Surface_StackDepth(), 0);
    EXPECT_EQ(DrawnThings().back(), "surface");
}

TEST_F(RoomDrawTest, WithViewsOffTheRoomIsDrawnOnceThroughItsOwnRectangle) {
    room->views_enabled = false;
    DrawRoom();
    const gfx::Viewport& viewport = g_GRTransform.viewport;
    // The GUI's viewport is the last one set: the whole back buffer.
    EXPECT_EQ(viewport.width, kRoomWidth);
    EXPECT_EQ(room->views[0].x, 0); // no follow with views off
    EXPECT_EQ(DrawnThings(),
              (std::vector<std::string>{"checker", "red", "tile depth 5", "green", "tile depth 0", "blue", "surface"}));
}

TEST_F(RoomDrawTest, TheGuiEventsRunInGuiSpaceWithTheirFlagSet) {
    bool inGui = false;
    int32_t box[4] = {};
    Actions()[kGuiDraw] = [&](CInstance*) {
        inGui = Gui_Settings().in_gui;
        std::copy(g_GRTransform.viewBox, g_GRTransform.viewBox + 4, box);
    };
    DrawRoom();
    EXPECT_TRUE(inGui);
    EXPECT_FALSE(Gui_Settings().in_gui);
    EXPECT_EQ(box[0], 0);
    EXPECT_EQ(box[1], 0);
    EXPECT_EQ(box[2], kRoomWidth);
    EXPECT_EQ(box[3], kRoomHeight);
}

} // namespace
} // namespace room_draw_test

namespace room_draw_test {
namespace {

TEST_F(RoomDrawTest, ViewCurrentNamesTheViewBeingDrawnAndTheLastIndexAfterTheLoop) {
    int32_t inDraw = -1, inGui = -1;
    Actions()[kDraw] = [&](CInstance*) { inDraw = View_Current(); };
    Actions()[kGuiDraw] = [&](CInstance*) { inGui = View_Current(); };
    room->views[0].visible = false;
    room->views[3] = room->views[0];
    room->views[3].visible = true;
    DrawRoom();
    EXPECT_EQ(inDraw, 3);
    EXPECT_EQ(inGui, 7);
    EXPECT_EQ(View_Current(), 0);
}

TEST_F(RoomDrawTest, AViewWhoseSurfaceWasFreedIsDrawnIntoItsPort) {
    const int32_t surface = GR_Surface_Create(64, 64, -1);
    room->views[0].surface = surface;
    room->views[0].port_x = 10;
    room->views[0].port_width = 300;
    gfx::Viewport during{};
    Actions()[kDraw] = [&](CInstance*) { during = g_GRTransform.viewport; };
    DrawRoom();
    EXPECT_EQ(during.width, 64); // into its own surface
    GR_Surface_Free(surface, false);
    DrawRoom();
    // The port (10, 300 wide) is the only one, stretched by 320 / 300 over the surface.
    EXPECT_EQ(during.x, 10);
    EXPECT_EQ(during.width, 320);
    EXPECT_FLOAT_EQ(g_Screen.portScaleX, 320.0f / 300.0f);
}

} // namespace
} // namespace room_draw_test

namespace room_draw_test {
namespace {

// The colours of the clears the device saw, in order.
std::vector<uint32_t> Clears(const gfx::RecordingDevice* device) {
    std::vector<uint32_t> colours;
    for (const gfx::RecordedCall& call : device->Calls())
        if (call.kind == gfx::RecordedCallKind::Clear) colours.push_back(call.second);
    return colours;
}

TEST_F(RoomDrawTest, TheBackBufferIsClearedBeforeTheFirstPreDrawEventOrElseBeforePostDraw) {
    constexpr uint32_t kWindowGreen = 0xFF00FF00u, kRoomBlue = 0xFF002040u;
    Window_SetColour(0x00FF00);
    DrawRoom();
    EXPECT_EQ(Clears(device), (std::vector<uint32_t>{kWindowGreen, kRoomBlue}));

    // Without an instance that has a pre-draw event the clear comes late, after the views.
    CInstance::Find(100004)->visible = 0;
    device->ClearRecord();
    DrawRoom();
    EXPECT_EQ(Clears(device), (std::vector<uint32_t>{kRoomBlue, kWindowGreen}));

    // Not at all when the room keeps the display buffer.
    room->clear_display_buffer = false;
    device->ClearRecord();
    DrawRoom();
    EXPECT_EQ(Clears(device), (std::vector<uint32_t>{kRoomBlue}));
    Window_SetColour(0);
}

} // namespace
} // namespace room_draw_test
