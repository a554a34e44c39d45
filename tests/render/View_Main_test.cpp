// Room views on the recording device: the view variables' index rule and rounding, following an
// instance with borders, the room clamp and speeds, the port scale and the window size a room
// asks for.
#include "Room_Draw_TestGame.h"

#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_Transform.h"
#include "render/View_Main.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"

#include <gtest/gtest.h>

namespace room_draw_test {
namespace {

// Checks room views against a small started game on a device that records instead of drawing.
// SetUp brings up the display, then the game, and picks out the current room and one instance as
// the thing to follow. The tests write view fields directly or through the variable calls, run the
// room's update or sizing functions, and read the outcome from the view, the screen state or
// output arguments. Views, room and screen state are shared, so what a test changes stays in force
// until it overwrites it.
class ViewTest : public ::testing::Test {
protected:
    // The device has to exist before the game starts, and the room and instance pointers are valid
    // only after Start. The ASSERTs stop a test here rather than let it run on a null pointer.
    void SetUp() override {
        g_Display = SDisplayState{};
        ASSERT_TRUE(GR_D3D_Init(nullptr, kRoomWidth, kRoomHeight, 0, true));
        game = std::make_unique<DrawGame>();
        ASSERT_TRUE(game->Start()) << game->data.error;
        room = Room_Current();
        ASSERT_NE(room, nullptr);
        green = CInstance::Find(100002);
        ASSERT_NE(green, nullptr);
    }
    // The game goes first, while the device it was started on still exists.
    void TearDown() override {
        game.reset();
        GR_Shutdown();
    }
    // The odd starting value makes a read that reports success without filling the result show up
    // as a mismatch.
    double Get(ViewVariable which, int32_t index) {
        RValue out = make_real(-12345);
        EXPECT_TRUE(View_GetVariable(which, index, out));
        return out.real;
    }
    void Set(ViewVariable which, int32_t index, double value) {
        EXPECT_TRUE(View_SetVariable(which, index, make_real(value)));
    }
    std::unique_ptr<DrawGame> game;
    CRunningRoom* room = nullptr;
    CInstance* green = nullptr;
};

TEST_F(ViewTest, IntegerVariablesRoundHalvesToEvenAndFlagsNeedMoreThanAHalf) {
    struct Case {
        ViewVariable which;
        double written;
        double read;
    };
    // Exact halves go to the even neighbour: 10.5 gives 10, 11.5 gives 12 and -2.5 gives -2. Flags
    // turn on only above a half, so 0.5 is off and 0.6 on. XView keeps its fraction, and Angle
    // passes through a float, hence the comparison with 0.1f rather than 0.1.
    const Case cases[] = {
        {ViewVariable::XPort, 10.5, 10}, {ViewVariable::XPort, 11.5, 12},     {ViewVariable::HBorder, -2.5, -2},
        {ViewVariable::HSpeed, 3.49, 3}, {ViewVariable::Visible, 0.5, 0},     {ViewVariable::Visible, 0.6, 1},
        {ViewVariable::Visible, 1.4, 1}, {ViewVariable::XView, 10.25, 10.25}, {ViewVariable::Angle, 0.1, 0.1f},
        {ViewVariable::Enabled, 0.4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        Set(c.which, 0, c.written);
        EXPECT_EQ(Get(c.which, 0), c.read);
    }
}

TEST_F(ViewTest, AnIndexOutsideTheEightViewsReadsAndWritesViewZero) {
    room->views[0].x = 33;
    room->views[3].x = 44;
    // Valid indices are 0 to 7. Index 9 falls back to view 0 and gives 33, while 3 is in range and
    // gives 44.
    EXPECT_EQ(Get(ViewVariable::XView, 9), 33);
    EXPECT_EQ(Get(ViewVariable::XView, 3), 44);
    Set(ViewVariable::XView, -1, 77);
    EXPECT_EQ(room->views[0].x, 77);
    Set(ViewVariable::WPort, 8, 99);
    EXPECT_EQ(room->views[0].port_width, 99);
    // view_current is read-only.
    Set(ViewVariable::Current, 0, 5);
    // Set expects success even here: the write is accepted and dropped, so the value stays 0.
    EXPECT_EQ(Get(ViewVariable::Current, 0), 0);
}

TEST_F(ViewTest, AFollowingViewKeepsItsBordersStaysInTheRoomAndMovesAtItsSpeed) {
    struct Case {
        const char* name;
        int32_t roomWidth, roomHeight;
        float viewWidth, viewHeight;
        int32_t border, speed;
        float startX, startY;
        float targetX, targetY;
        float x, y;
    };
    // With speed -1 the view jumps at once: the right border gives 300 + 40 - 160 = 180, the left
    // one 300 - 40 = 260. A border of half the width centres the target and drops its fraction:
    // 500.7 gives 500 - 160 = 340. Speed 4 stops the same push after 4. The clamp works last: 10 -
    // 40 = -30 becomes 0, and a view wider than the room ends at 400 - 640 = -240, so the right
    // edge wins over the left.
    const Case cases[] = {
        {"larger than the room", 400, 300, 640, 480, 32, -1, 0, 0, 200, 150, -240, -180},
        {"border of half the width centres", 1000, 1000, 320, 240, 160, -1, 0, 0, 500.7f, 400, 340, 280},
        {"right border pushes", 1000, 1000, 160, 120, 40, -1, 0, 0, 300, 100, 180, 20},
        {"left border pulls", 1000, 1000, 160, 120, 40, -1, 500, 500, 300, 520, 260, 480},
        {"inside the borders stays", 1000, 1000, 160, 120, 40, -1, 100, 100, 150, 150, 100, 100},
        {"speed 4 moves 4", 1000, 1000, 160, 120, 40, 4, 0, 0, 300, 100, 4, 4},
        {"speed 0 never moves", 1000, 1000, 160, 120, 40, 0, 0, 0, 300, 100, 0, 0},
        {"clamped at the room's left", 1000, 1000, 160, 120, 40, -1, 50, 50, 10, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        room->width = c.roomWidth;
        room->height = c.roomHeight;
        RoomView& view = room->views[0];
        view.width = c.viewWidth;
        view.height = c.viewHeight;
        view.border_x = view.border_y = c.border;
        view.speed_x = view.speed_y = c.speed;
        view.x = c.startX;
        view.y = c.startY;
        // Here follow holds an object index; the next test puts an instance id in the same field.
        view.follow = 1;
        green->x = c.targetX;
        green->y = c.targetY;
        Room_UpdateViews(room);
        EXPECT_EQ(view.x, c.x);
        EXPECT_EQ(view.y, c.y);
    }
}

TEST_F(ViewTest, AViewFollowsAnInstanceByIdAndNotAMarkedOrDeactivatedOne) {
    RoomView& view = room->views[0];
    view.follow = 100002;
    green->x = 250;
    Room_UpdateViews(room);
    EXPECT_EQ(view.x, 130); // 250 + 40 - 160
    green->x = 30;
    // Were the marked instance still followed, its new x of 30 would pull the view left to 30 -
    // 40, clamped to 0. Staying at 130 proves it is ignored.
    green->marked = 1;
    Room_UpdateViews(room);
    EXPECT_EQ(view.x, 130);
    green->marked = 0;
    green->deactivated = 1;
    Room_UpdateViews(room);
    EXPECT_EQ(view.x, 130);
    green->deactivated = 0;
    view.follow = 99; // an object index without object
    Room_UpdateViews(room);
    EXPECT_EQ(view.x, 130);
}

TEST_F(ViewTest, TheVisiblePortsAreStretchedOverTheApplicationSurface) {
    for (RoomView& view : room->views) view.visible = false;
    // The two ports lie side by side and span 640 x 240. Over a 1280 x 480 surface that gives 1280
    // / 640 = 2 and 480 / 240 = 2.
    room->views[0] = RoomView{.visible = true, .port_x = 0, .port_y = 0, .port_width = 320, .port_height = 240};
    room->views[1] = RoomView{.visible = true, .port_x = 320, .port_y = 0, .port_width = 320, .port_height = 240};
    g_ApplicationSurface.width = 1280;
    g_ApplicationSurface.height = 480;
    Room_UpdateViews(room);
    EXPECT_EQ(g_Screen.portScaleX, 2.0f);
    EXPECT_EQ(g_Screen.portScaleY, 2.0f);
    EXPECT_TRUE(g_Screen.entries[1].used);
    // The entry keeps the port position unscaled, 320 and not 640.
    EXPECT_EQ(g_Screen.entries[1].portX, 320.0f);
    EXPECT_FALSE(g_Screen.entries[2].used);
    // Ports without area leave the scale at 1 rather than dividing by zero.
    room->views[0].port_width = 0;
    room->views[1].visible = false;
    room->views[0].port_height = 0;
    Room_UpdateViews(room);
    EXPECT_EQ(g_Screen.portScaleX, 1.0f);
    EXPECT_EQ(g_Screen.portScaleY, 1.0f);
}

TEST_F(ViewTest, TheWindowTakesTheUnionOfTheVisiblePortsOrTheRoomSize) {
    int32_t w = 0, h = 0;
    for (RoomView& view : room->views) view.visible = false;
    Room_WindowSizeFor(room, &w, &h);
    // With views on but none visible there is no port to measure, and the size falls to a floor of
    // 8 x 8.
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    room->views[2] = RoomView{.visible = true, .port_x = 100, .port_y = 50, .port_width = 200, .port_height = 100};
    Room_WindowSizeFor(room, &w, &h);
    // The size reaches from the origin to the far port edge: 100 + 200 = 300 and 50 + 100 = 150,
    // so the empty strip before the port counts too.
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 150);
    room->views_enabled = false;
    room->width = 300;
    room->height = 200;
    Room_WindowSizeFor(room, &w, &h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
    // Never larger than the display.
    room->width = Display_GetWidth() + 100;
    Room_WindowSizeFor(room, &w, &h);
    EXPECT_EQ(w, Display_GetWidth());
}

TEST_F(ViewTest, TheCurrentRoomSizesTheScreenToTheSizeItAsksFor) {
    for (RoomView& view : room->views) view.visible = false;
    room->views[1] = RoomView{.visible = true, .port_x = 20, .port_y = 10, .port_width = 140, .port_height = 90};
    int32_t w = 0, h = 0;
    Room_WindowSizeFor(room, &w, &h);
    ASSERT_EQ(w, 160);
    ASSERT_EQ(h, 100);
    GR_GetScreenSize(&w, &h);
    // If the screen already had the wanted size, the checks after the call would pass without it
    // doing anything.
    ASSERT_NE(w, 160) << "the screen starts at the room's size";
    Room_SetWindowSizeToCurrent();
    GR_GetScreenSize(&w, &h);
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 100);
}

} // namespace
} // namespace room_draw_test
