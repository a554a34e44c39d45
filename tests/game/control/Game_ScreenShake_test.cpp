// The screen shake's jolt and settling of view 0, and the four border walls around the field.
#include "game/Game_RoomFixture.h"

#include "Game_Assets.h"
#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/Instance_Queries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace {

using View = ViewDouble;
// Stands a double in for the game's view and lets the real shake controller move it. A test sets
// the view or the shake request, runs steps and compares corner and size in one go, where a
// default View is the resting state: corner 0, 0 and size 640 by 480. The wall test leaves the
// view alone and probes the room with collision queries.
ViewDouble& s_screenShakeView = WorldDoubles_View();

class GameScreenShake : public GameRoomSuite {
protected:
    // The double goes in after the room suite is set up and comes out before that suite is torn
    // down, so the order in the two functions is mirrored.
    static void SetUpTestSuite() {
        GameRoomSuite::SetUpTestSuite();
        WorldDoubles_InstallViews();
    }
    static void TearDownTestSuite() {
        WorldDoubles_UninstallViews();
        GameRoomSuite::TearDownTestSuite();
    }
    // The double outlives each test, so it is put back to rest here.
    void SetUp() override { s_screenShakeView = View{}; }
};

TEST_F(GameScreenShake, AJoltMovesCornerAndSizeTogetherAndSettlesAPixelAStep) {
    CInstance* shaker = game_->Instances(kObject_obj_screenShake).front();
    EXPECT_EQ(InstanceNumber(shaker, kSelf_pausable), 0);
    int moved = 0;
    for (int request = 0; request < 12; ++request) {
        // Starting from rest makes the view after the step equal to the jolt itself, with nothing
        // left over from the previous request.
        s_screenShakeView = View{};
        Variable_Global_Set(kGlobal_screenShake, make_real(1));
        game_->Run(1);
        EXPECT_EQ(game_->GlobalNumber(kGlobal_screenShake), 0) << "served";
        const double jy = InstanceNumber(shaker, kSelf_amounty1);
        const double jx = InstanceNumber(shaker, kSelf_amountx1);
        EXPECT_EQ(jy, std::round(jy));
        EXPECT_EQ(jx, std::round(jx));
        EXPECT_LE(std::fabs(jy), 5);
        EXPECT_LE(std::fabs(jx), 5);
        // Corner and size take the same offset: a jolt of -2 across and 3 down gives -2, 3, 638,
        // 483.
        EXPECT_EQ(s_screenShakeView, (View{jx, jy, 640 + jx, 480 + jy}));
        moved += jx != 0 || jy != 0;
        // Back at rest within the larger of the two jolts, one pixel a step on each axis.
        const int settle = static_cast<int>(std::max(std::fabs(jx), std::fabs(jy)));
        // For that jolt the larger offset is 3: across is home after two steps, down after three.
        // A jolt of 0, 0 needs no step.
        game_->Run(settle);
        EXPECT_EQ(s_screenShakeView, View{}) << "after " << settle << " steps";
    }
    EXPECT_GE(moved, 6) << "jolts are drawn from -5 to 5";
}

TEST_F(GameScreenShake, TheViewSettlesFromWhereverItStands) {
    // After a jolt of 3 down and 2 left.
    s_screenShakeView = View{-2, 3, 638, 483};
    // The axes settle independently, and the repeated last row shows that a view at rest stays
    // there.
    const View expected[] = {{-1, 2, 639, 482}, {0, 1, 640, 481}, {0, 0, 640, 480}, {0, 0, 640, 480}};
    for (const View& view : expected) {
        game_->Run(1);
        EXPECT_EQ(s_screenShakeView, view);
    }
}

TEST_F(GameScreenShake, AJoltIsServedWhilePaused) {
    PauseWithKey(*game_);
    s_screenShakeView = View{4, -4, 644, 476};
    Variable_Global_Set(kGlobal_screenShake, make_real(1));
    game_->Run(1);
    EXPECT_EQ(game_->GlobalNumber(kGlobal_screenShake), 0);
    // Ten steps are enough even if a jolt of 5 came on top of the 4 the view already stood off: 9
    // pixels at one a step.
    game_->Run(10);
    EXPECT_EQ(s_screenShakeView, View{}) << "the view settles while paused";
    CloseMenus(*game_);
    game_->Run(1);
}

TEST_F(GameScreenShake, FourWallsCloseTheFieldOnEverySide) {
    const std::vector<CInstance*> walls = game_->Instances(kObject_obj_border_bullet);
    ASSERT_EQ(walls.size(), 4u);
    for (CInstance* wall : walls) {
        EXPECT_FALSE(wall->visible);
        EXPECT_EQ(InstanceNumber(wall, kSelf_pausable), 0);
    }
    struct Case {
        float x, y;
        bool wall;
    };
    // Points on both sides of each edge pin it to a few pixels, such as -63 and -65 at the top.
    // The points far out at the corners show that the walls leave no gap there.
    const Case cases[] = {
        {-10, 200, true}, {-1, 200, true},   {1, 200, false},   {320, 240, false},  {638, 200, false},
        {641, 200, true}, {830, 0, true},    {320, -63, false}, {320, -65, true},   {320, 542, false},
        {320, 546, true}, {-190, 760, true}, {890, 700, true},  {-250, -250, true}, {700, -250, true},
    };
    for (const Case& c : cases) {
        // Both corners are the same point, so the rectangle query tests a single spot. The walls
        // are found although they are invisible.
        const bool hit =
            Command_CollisionRectangle(nullptr, c.x, c.y, c.x, c.y, kObject_obj_border_bullet, false, false) != nullptr;
        EXPECT_EQ(hit, c.wall) << c.x << ", " << c.y;
    }
}

} // namespace
