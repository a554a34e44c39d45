// The motion built-ins on a writer-built world: random placement on a grid, wrapping with a
// margin, contact and bounce against solid instances, distances, paths, and the motion-planning
// built-ins passing their arguments on (the planners have their own tests).
#include "Builtin_WorldGame.h"

#include "physics/MotionPlanning_Grid.h"
#include "physics/MotionPlanning_Linear.h"
#include "resources/Path_Main.h"

#include <cmath>

namespace world_test {
namespace {

// The grids, planner settings and paths live in global tables, so the fixture clears them after
// each test. A path or grid left behind would change the indexes and results the next test sees.
class MotionBuiltins : public WorldGame {
protected:
    // The motion state goes first and the base class takes down its world last, the reverse of the
    // order in which they were built up.
    void TearDown() override {
        MotionGrid_FreeAll();
        Motion_ResetPotentialSettings();
        Path_Init();
        WorldGame::TearDown();
    }
    // A wall instance made without events.
    CInstance* Wall(float x, float y) { return Room_Current()->CreateInstance(x, y, kWall); }
};

// The places are random, so the checks hold for any draw: fmod by 32 gives 0 only on the grid, and
// adding the 16 pixels of self's box keeps the whole box inside 640 by 480. Fifty draws make a
// stray place likely to show.
TEST_F(MotionBuiltins, MoveRandomLandsOnTheGridInsideTheRoom) {
    for (int i = 0; i < 50; ++i) {
        Call("move_random", {N(32), N(32)});
        EXPECT_EQ(std::fmod(self->x, 32.0f), 0.0f);
        EXPECT_EQ(std::fmod(self->y, 32.0f), 0.0f);
        EXPECT_GE(self->x, 0.0f);
        EXPECT_LE(self->x + 16, 640.0f);
        EXPECT_LE(self->y + 16, 480.0f);
    }
}

TEST_F(MotionBuiltins, MoveRandomStaysWhenNoPlaceIsFree) {
    // Walls 16 pixels wide at steps of 16 leave no gap: 40 columns by 30 rows cover the room. Self
    // waits at (-100, -100), outside it, so a kept position cannot be mistaken for a drawn one.
    for (int x = 0; x < 640; x += 16)
        for (int y = 0; y < 480; y += 16) Wall(static_cast<float>(x), static_cast<float>(y));
    self->SetPosition(-100, -100);
    Call("move_random", {N(1), N(1)});
    EXPECT_EQ(self->x, -100.0f);
    EXPECT_EQ(self->y, -100.0f);
}

TEST_F(MotionBuiltins, MoveWrapUsesTheMarginNotTheSprite) {
    struct Case {
        float x, y;
        bool h, v;
        float margin, ex, ey;
    } cases[] = {{-1, 10, true, false, 0, 639, 10},   {641, 10, true, false, 0, 1, 10},
                 {-1, -1, false, true, 0, -1, 479},   {-5, 10, true, false, 10, -5, 10},
                 {-15, 10, true, false, 10, 645, 10}, {700, 500, true, true, 0, 60, 20},
                 {640, 480, true, true, 0, 640, 480}};
    // The margin widens the room on both sides. With margin 10, x = -5 is not yet past -10 and
    // stays, while -15 moves by 640 + 2 * 10 to 645. With margin 0, 700 becomes 60, and exactly
    // 640 stays because the edge itself is not outside.
    for (const Case& c : cases) {
        self->SetPosition(c.x, c.y);
        Call("move_wrap", {N(c.h), N(c.v), N(c.margin)});
        EXPECT_EQ(self->x, c.ex) << c.x << "," << c.y;
        EXPECT_EQ(self->y, c.ey) << c.x << "," << c.y;
    }
}

TEST_F(MotionBuiltins, ContactStopsBesideASolidWallAndOutsideLeavesIt) {
    Wall(150, 100); // box 150..165; self's box 100..115
    // The last free place is x = 134, where self's box is 134..149 and the wall begins at 150. The
    // limit of 100 is not reached.
    Call("move_contact_solid", {N(0), N(100)});
    EXPECT_EQ(self->x, 134.0f);
    self->SetPosition(100, 100);
    Call("move_contact_solid", {N(0), N(10)});
    EXPECT_EQ(self->x, 110.0f); // limited by the distance
    // From inside the wall move_contact moves out along the direction.
    self->SetPosition(145, 100);
    // At 145 the box overlaps the wall. Going left, 134 is the first x whose box, 134..149, is
    // clear of it.
    Call("move_contact", {N(180)});
    EXPECT_EQ(self->x, 134.0f);
    self->SetPosition(100, 100);
    Call("move_contact", {N(0)});
    EXPECT_EQ(self->x, 134.0f);
    // A non-solid instance stops only the _all forms.
    CInstance* child = CInstance::Find(100002); // box 200..215
    // At 170 the wall is already behind self, so only the child lies ahead. The solid form passes
    // through it for the full 50 pixels, and the _all form stops at 184 with its box ending at
    // 199.
    self->SetPosition(170, 100);
    Call("move_contact_solid", {N(0), N(50)});
    EXPECT_EQ(self->x, 220.0f);
    self->SetPosition(170, 100);
    Call("move_contact_all", {N(0), N(50)});
    EXPECT_EQ(self->x, 184.0f);
    self->SetPosition(child->x, child->y);
    // Direction 90 is up, so y falls until the 16-pixel boxes no longer overlap.
    Call("move_outside_all", {N(90), N(100)});
    EXPECT_EQ(self->y, 84.0f);
}

TEST_F(MotionBuiltins, BounceReversesTheBlockedComponent) {
    Wall(118, 100); // self's box is 100..115; four to the right meets the wall
    self->SetHSpeed(4);
    self->SetVSpeed(1);
    self->xprevious = self->x;
    self->yprevious = self->y;
    // Four to the right the box would be 104..119 and meet the wall at 118, so hspeed flips. One
    // pixel down alone touches nothing, so vspeed keeps its sign.
    Call("move_bounce_solid", {N(0)});
    EXPECT_EQ(self->hspeed, -4.0f);
    EXPECT_EQ(self->vspeed, 1.0f);
    Call("move_bounce", {N(0)}); // the alias: free to the left now, nothing changes
    EXPECT_EQ(self->hspeed, -4.0f);
    // The child is not solid: only move_bounce_all sees it.
    CInstance* child = CInstance::Find(100002);
    child->SetPosition(84, 100); // box 84..99: four to the left meets it
    Call("move_bounce_solid", {N(0)});
    EXPECT_EQ(self->hspeed, -4.0f);
    Call("move_bounce_all", {N(0)});
    EXPECT_EQ(self->hspeed, 4.0f);
    EXPECT_EQ(self->vspeed, 1.0f);
}

TEST_F(MotionBuiltins, MotionSetAndAdd) {
    // Up is negative y, so direction 90 gives vspeed -3. Adding 4 to the right makes a 3-4-5
    // triangle, hence speed 5. Moving towards a point then replaces both components instead of
    // adding to them.
    Call("motion_set", {N(90), N(3)});
    EXPECT_EQ(self->vspeed, -3.0f);
    Call("motion_add", {N(0), N(4)});
    EXPECT_EQ(self->hspeed, 4.0f);
    EXPECT_EQ(self->speed, 5.0f);
    Call("move_towards_point", {N(110), N(100), N(2)});
    EXPECT_EQ(self->hspeed, 2.0f);
    EXPECT_EQ(self->vspeed, 0.0f);
    self->SetPosition(37, 50);
    Call("move_snap", {N(16), N(16)});
    EXPECT_EQ(self->x, 32.0f);
    EXPECT_EQ(self->y, 48.0f);
}

TEST_F(MotionBuiltins, DistancesFromTheBoundingBox) {
    // Self's box is 100..115 on both axes. A point inside is at 0, (118, 119) is 3 and 4 past the
    // corner and so at 5, and 90.5 is 9.5 left of the edge.
    EXPECT_EQ(Number("distance_to_point", {N(105), N(110)}), 0.0);
    EXPECT_EQ(Number("distance_to_point", {N(118), N(119)}), 5.0);
    EXPECT_EQ(Number("distance_to_point", {N(90.5), N(100)}), 9.5);
    // The child's box starts 85 to the right of self's.
    EXPECT_FLOAT_EQ(Number("distance_to_object", {N(kChild)}), 85.0);
    EXPECT_FLOAT_EQ(Number("distance_to_object", {N(kParent)}), 85.0); // self is passed over
    // With no instance to measure to, the answer is 1000000. The same holds for kParent once the
    // child is gone, since self does not count.
    EXPECT_EQ(Number("distance_to_object", {N(kWall)}), 1000000.0);
    Call("instance_destroy", {N(100002)});
    EXPECT_EQ(Number("distance_to_object", {N(kParent)}), 1000000.0);
}

TEST_F(MotionBuiltins, PathStartAbsoluteOrRelativeAndPathEnd) {
    const int32_t path = Path_Add();
    Path_Data(path)->AddPoint(10, 10, 100);
    Path_Data(path)->AddPoint(110, 10, 100);
    Path_Data(path)->SetClosed(false);
    // A negative speed starts at the far end: position 1, x = 110. The last argument, 1, takes the
    // path's own coordinates; 0 further down keeps self at 300 and lays the path from there.
    Call("path_start", {N(path), N(-2), N(0), N(1)});
    EXPECT_EQ(self->path_index, path);
    EXPECT_EQ(self->path_position, 1.0f);
    EXPECT_EQ(self->x, 110.0f);
    Call("path_end");
    EXPECT_EQ(self->path_index, -1);
    self->SetPosition(300, 300);
    Call("path_start", {N(path), N(2), N(1), N(0)});
    EXPECT_EQ(self->x, 300.0f);
    EXPECT_EQ(self->path_position, 0.0f);
    EXPECT_EQ(self->path_endaction, 1);
    // A path that does not exist also ends the one being followed, so the index falls back to -1.
    Call("path_start", {N(path + 5), N(2), N(1), N(0)});
    EXPECT_EQ(self->path_index, -1);
}

TEST_F(MotionBuiltins, GridPathThroughTheBuiltinsFollowsTheDiagonalRule) {
    const int32_t path = Path_Add();
    const double grid = Number("mp_grid_create", {N(0), N(0), N(3), N(3), N(10), N(10)});
    // The cells (1,0) and (0,1) are the two beside the diagonal from (0,0) to (1,1). With both
    // blocked there is no way; with one free the path takes three points through it; with both
    // free it goes straight in two.
    Call("mp_grid_add_cell", {N(grid), N(1), N(0)});
    Call("mp_grid_add_cell", {N(grid), N(0), N(1)});
    EXPECT_EQ(Number("mp_grid_get_cell", {N(grid), N(1), N(0)}), -1);
    EXPECT_EQ(Number("mp_grid_get_cell", {N(grid), N(5), N(0)}), -1);
    EXPECT_EQ(Number("mp_grid_path", {N(grid), N(path), N(5), N(5), N(15), N(15), N(1)}), 0);
    Call("mp_grid_clear_cell", {N(grid), N(0), N(1)});
    EXPECT_EQ(Number("mp_grid_path", {N(grid), N(path), N(5), N(5), N(15), N(15), N(1)}), 1);
    EXPECT_EQ(Path_Data(path)->GetNumber(), 3); // around the corner, not across it
    Call("mp_grid_clear_all", {N(grid)});
    EXPECT_EQ(Number("mp_grid_path", {N(grid), N(path), N(5), N(5), N(15), N(15), N(1)}), 1);
    EXPECT_EQ(Path_Data(path)->GetNumber(), 2);

    // Instances block their cells.
    Call("mp_grid_add_instances", {N(grid), N(kParent), N(0)}, self);
    EXPECT_EQ(Number("mp_grid_get_cell", {N(grid), N(0), N(0)}), 0); // self is at (100, 100)
    // The box 12..27 covers cells 1 and 2 on each axis, so (2,2) is blocked.
    CInstance* near = Create(kChild, 12, 12);
    Call("mp_grid_add_instances", {N(grid), N(near->id), N(0)});
    EXPECT_EQ(Number("mp_grid_get_cell", {N(grid), N(2), N(2)}), -1);

    Call("mp_grid_path", {N(grid), N(path + 9), N(5), N(5), N(15), N(15), N(1)});
    EXPECT_EQ(result.kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_TRUE(Reported("Trying to assign to a non-existing path."));
    Call("mp_grid_destroy", {N(grid)});
    EXPECT_EQ(Number("mp_grid_get_cell", {N(grid), N(0), N(0)}), -1);
}

TEST_F(MotionBuiltins, PlannerBuiltinsPassTheirTargets) {
    Wall(140, 100);
    // The wall's box starts at 140. Steps of 10 reach 120, and a third would put self's box at
    // 130..145, inside the wall, so self stays.
    EXPECT_EQ(Number("mp_linear_step", {N(200), N(100), N(10), N(0)}), 0);
    EXPECT_EQ(self->x, 110.0f);
    EXPECT_EQ(Number("mp_linear_step", {N(200), N(100), N(10), N(0)}), 0);
    EXPECT_EQ(self->x, 120.0f);
    EXPECT_EQ(Number("mp_linear_step", {N(200), N(100), N(10), N(0)}), 0);
    EXPECT_EQ(self->x, 120.0f); // the wall
    // The object form only minds its target.
    EXPECT_EQ(Number("mp_linear_step_object", {N(200), N(100), N(10), N(kChild)}), 0);
    EXPECT_EQ(self->x, 130.0f);
    const int32_t path = Path_Add();
    self->SetPosition(0, 300);
    EXPECT_EQ(Number("mp_linear_path", {N(path), N(40), N(300), N(10), N(1)}), 1);
    // From 0 to 40 in steps of 10 the points are 0, 10, 20, 30 and 40.
    EXPECT_EQ(Path_Data(path)->GetNumber(), 5);
    EXPECT_EQ(Number("mp_potential_path", {N(path), N(40), N(300), N(10), N(2), N(0)}), 1);
    Call("mp_potential_settings", {N(0), N(0.5), N(-2), N(0)});
    // The rotation was given as 0 and is raised to 1. The fixture puts the settings back.
    EXPECT_EQ(Motion_GetPotentialSettings().maxRotation, 1.0f);
    Call("mp_linear_path_object", {N(path + 3), N(40), N(300), N(10), N(kWall)});
    EXPECT_TRUE(Reported("Trying to assign to a non-existing path."));
}

} // namespace
} // namespace world_test
