// Straight-line and potential-field motion: the angle helpers, one step of each planner
// against walls, the settings, and whole routes recorded into a path with the instance put
// back where it was.
#include "MotionPlanning_TestWorld.h"

#include "physics/MotionPlanning_Linear.h"
#include "resources/Path_Class.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class MotionLinear : public MotionWorld {
protected:
    void TearDown() override {
        Motion_ResetPotentialSettings();
        MotionWorld::TearDown();
    }
};

TEST(MotionAngles, PointDirectionMeasuresCounterClockwiseWithYDown) {
    struct Case {
        float x1, y1, x2, y2, expected;
    } cases[] = {{0, 0, 0, 0, 0},   {0, 0, 0, -5, 90}, {0, 0, -3, 0, 180}, {0, 0, 0, 2, 270},
                 {0, 0, 1, -1, 45}, {0, 0, 4, 0, 0},   {2, 2, 1, 3, 225}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Motion_PointDirection(c.x1, c.y1, c.x2, c.y2), c.expected) << c.x2 << "," << c.y2;
}

TEST(MotionAngles, AngleDifferenceIsTheShorterWayRound) {
    struct Case {
        float a, b, expected;
    } cases[] = {{350, 10, 20}, {-90, 90, 180}, {0, 360, 0}, {720, 30, 30}, {45, -45, 90}, {10, 200, 170}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(Motion_AngleDifference(c.a, c.b), c.expected) << c.a << " " << c.b;
    EXPECT_EQ(Motion_AngleDifference(NAN, 10), 0.0f);
}

TEST_F(MotionLinear, SettingsBelowOneAreStoredAsOne) {
    Motion_PotentialSettings(0, 0.5f, -2, false);
    const MotionPotentialSettings& s = Motion_GetPotentialSettings();
    EXPECT_EQ(s.maxRotation, 1.0f);
    EXPECT_EQ(s.rotationStep, 1.0f);
    EXPECT_EQ(s.lookAhead, 1.0f);
    EXPECT_FALSE(s.onTheSpot);
    Motion_PotentialSettings(45, 15, 2.5f, true);
    EXPECT_EQ(s.maxRotation, 45.0f);
    EXPECT_EQ(s.lookAhead, 2.5f);
}

TEST_F(MotionLinear, LinearStepMovesTowardsTheGoalWhenThePlaceIsFree) {
    CInstance* self = Make(mover, 0, 0);
    self->SetDirection(123);
    EXPECT_FALSE(Motion_LinearStep(self, 30, 40, 5, -3, false));
    EXPECT_FLOAT_EQ(self->x, 3);
    EXPECT_FLOAT_EQ(self->y, 4);
    EXPECT_FLOAT_EQ(self->direction, Motion_PointDirection(0, 0, 3, 4));
    // The goal within the step: reached, moved there.
    EXPECT_TRUE(Motion_LinearStep(self, 5, 5, 10, -3, false));
    EXPECT_EQ(self->x, 5);
    EXPECT_EQ(self->y, 5);
    // Already at the goal: nothing changes.
    self->SetDirection(77);
    EXPECT_TRUE(Motion_LinearStep(self, 5, 5, 10, -3, false));
    EXPECT_EQ(self->direction, 77.0f);
}

TEST_F(MotionLinear, LinearStepStaysPutWhenBlockedButReportsAReachableGoal) {
    CInstance* self = Make(mover, 0, 0);
    Make(wall, 20, 0);
    self->SetDirection(90);
    EXPECT_TRUE(Motion_LinearStep(self, 10, 0, 50, -3, false)); // the goal overlaps the wall
    EXPECT_EQ(self->x, 0);
    EXPECT_EQ(self->direction, 90.0f);
    // A step of 0 away from the goal tests the own place: free, so the direction becomes 0.
    EXPECT_FALSE(Motion_LinearStep(self, 100, 100, 0, -3, false));
    EXPECT_EQ(self->x, 0);
    EXPECT_EQ(self->direction, 0.0f);
}

TEST_F(MotionLinear, TargetsChooseWhatBlocks) {
    CInstance* self = Make(mover, 0, 0);
    CInstance* other = Make(post, 20, 0); // not solid
    EXPECT_TRUE(Motion_IsPlaceFree(self, 10, 0, -3, false));
    EXPECT_FALSE(Motion_IsPlaceFree(self, 10, 0, -3, true));
    EXPECT_FALSE(Motion_IsPlaceFree(self, 10, 0, post, true));
    EXPECT_FALSE(Motion_IsPlaceFree(self, 10, 0, other->id, true));
    EXPECT_TRUE(Motion_IsPlaceFree(self, 10, 0, wall, true));
    EXPECT_TRUE(Motion_IsPlaceFree(self, 40, 0, -3, true));
    EXPECT_EQ(self->x, 0); // the tests put it back
}

TEST_F(MotionLinear, PotentialStepTurnsOnlyWithinTheMaxRotation) {
    CInstance* self = Make(mover, 100, 100);
    // A wall right ahead (east) and to the north-east; south-east is open.
    Make(wall, 120, 90);
    Make(wall, 120, 74);
    Make(wall, 120, 106);
    self->SetDirection(0);
    EXPECT_FALSE(Motion_PotentialStep(self, 200, 100, 4, -3, false));
    // The goal direction (0) and 10, 20, 30 either way are blocked within the look-ahead of 12,
    // so the instance turned on the spot.
    EXPECT_EQ(self->x, 100);
    EXPECT_FLOAT_EQ(self->direction, 30);

    // The goal 100 degrees away from the direction: candidates beyond 30 degrees are refused.
    CInstance* lone = Make(mover, 400, 400);
    lone->SetDirection(0);
    Motion_PotentialSettings(30, 10, 3, false);
    EXPECT_FALSE(Motion_PotentialStep(lone, 400, 300, 4, -3, false)); // straight up: 90 degrees
    EXPECT_FLOAT_EQ(lone->direction, 30);
    EXPECT_LT(lone->y, 400.0f);
    EXPECT_GT(lone->x, 400.0f);
}

TEST_F(MotionLinear, PotentialStepReachesAFreeGoalWithinOneStep) {
    CInstance* self = Make(mover, 0, 0);
    self->SetDirection(180);
    EXPECT_TRUE(Motion_PotentialStep(self, 3, 0, 5, -3, false));
    EXPECT_EQ(self->x, 3);
    EXPECT_EQ(self->direction, 0.0f);
    EXPECT_TRUE(Motion_PotentialStep(self, 3, 0, 5, -3, false));
}

TEST_F(MotionLinear, LinearPathRecordsTheRouteAndPutsTheInstanceBack) {
    CInstance* self = Make(mover, 0, 0);
    self->SetDirection(45);
    CPath path;
    ASSERT_TRUE(Motion_LinearPath(self, &path, 25, 0, 10, -3, false));
    ASSERT_EQ(path.GetNumber(), 4);
    EXPECT_EQ(path.GetPoint(0).x, 0);
    EXPECT_EQ(path.GetPoint(1).x, 10);
    EXPECT_EQ(path.GetPoint(2).x, 20);
    EXPECT_EQ(path.GetPoint(3).x, 25);
    EXPECT_FALSE(path.GetClosed());
    EXPECT_EQ(self->x, 0);
    EXPECT_EQ(self->direction, 45.0f);

    // A wall on the way: the route stops short and the answer is false.
    Make(wall, 40, 0);
    EXPECT_FALSE(Motion_LinearPath(self, &path, 80, 0, 10, -3, false));
    EXPECT_EQ(path.GetPoint(path.GetNumber() - 1).x, 20);
    EXPECT_EQ(self->x, 0);

    // Already at the goal: the two identical points.
    ASSERT_TRUE(Motion_LinearPath(self, &path, 0, 0, 10, -3, false));
    EXPECT_EQ(path.GetNumber(), 2);

    // Refused without touching the path.
    EXPECT_FALSE(Motion_LinearPath(self, &path, 10, 0, 0, -3, false));
    EXPECT_FALSE(Motion_LinearPath(self, nullptr, 10, 0, 5, -3, false));
    EXPECT_EQ(path.GetNumber(), 2);
}

TEST_F(MotionLinear, PotentialPathGoesRoundAnObstacleOrGivesUpPastTheLengthLimit) {
    CInstance* self = Make(mover, 0, 100);
    Make(wall, 60, 100);
    CPath path;
    ASSERT_TRUE(Motion_PotentialPath(self, &path, 160, 100, 4, 4, -3, false));
    const PathPoint& last = path.GetPoint(path.GetNumber() - 1);
    EXPECT_EQ(last.x, 160);
    EXPECT_EQ(last.y, 100);
    EXPECT_EQ(self->x, 0);
    EXPECT_EQ(self->y, 100);
    EXPECT_LE(path.GetLength(), 4 * 160.0f);

    // A goal inside a closed box: the path grows until it passes factor x the distance.
    Make(wall, 300, 300);
    Make(wall, 316, 300);
    Make(wall, 332, 300);
    Make(wall, 300, 316);
    Make(wall, 332, 316);
    Make(wall, 300, 332);
    Make(wall, 316, 332);
    Make(wall, 332, 332);
    CInstance* outside = Make(mover, 250, 316);
    EXPECT_FALSE(Motion_PotentialPath(outside, &path, 320, 320, 4, 2, -3, false));
    EXPECT_EQ(outside->x, 250);
    EXPECT_FALSE(Motion_PotentialPath(outside, &path, 320, 320, 4, 0.5f, -3, false));
}

// A step so small that the route would need more than MOTION_ROUTE_MOST_POINTS points fails there,
// the path holding the points recorded so far and the instance put back; a route of exactly that
// many points is still found.
TEST_F(MotionLinear, RoutesLongerThanTheMostPointsFailInsteadOfRunningOn) {
    CInstance* self = Make(mover, 0, 0);
    CPath path;
    EXPECT_FALSE(Motion_LinearPath(self, &path, 1000, 0, 0.001f, -3, false));
    EXPECT_EQ(path.GetNumber(), MOTION_ROUTE_MOST_POINTS);
    EXPECT_EQ(self->x, 0);
    // A goal far away with a huge factor: the potential route is cut at the same number.
    EXPECT_FALSE(Motion_PotentialPath(self, &path, 100000, 0, 1, 1e9f, -3, false));
    EXPECT_EQ(path.GetNumber(), MOTION_ROUTE_MOST_POINTS);
    EXPECT_EQ(self->x, 0);
    // 9998 steps of 1 and the goal: the start and 9999 points.
    ASSERT_TRUE(Motion_LinearPath(self, &path, float(MOTION_ROUTE_MOST_POINTS - 1), 0, 1, -3, false));
    EXPECT_EQ(path.GetNumber(), MOTION_ROUTE_MOST_POINTS);
    EXPECT_EQ(path.GetPoint(MOTION_ROUTE_MOST_POINTS - 1).x, float(MOTION_ROUTE_MOST_POINTS - 1));
    EXPECT_FLOAT_EQ(path.GetLength(), float(MOTION_ROUTE_MOST_POINTS - 1));
}

} // namespace
