// The timeline stage: moments fired by speed (forward, backward, held still), looping, and a
// position set by a moment.
#include "Step_TestGame.h"

#include "world/Timeline_Table.h"

namespace {

using namespace step_test;

// Drives the timeline stage alone, by calling Run_StepTimelines through Steps and collecting the
// log of each call. The instance refers to this one shared table through LookUp, and a test fills
// it with SetMoments and then sets the position and speed with Start. The stage compares the
// current position with the previous one, so the tests control both to tell an ordinary step from
// a position that was assigned.
CTimeLine g_timeline;
// Makes LookUp answer null, as if the timeline had been removed while the game runs.
bool g_timelineGone = false;

CTimeLine* LookUp(int32_t index) {
    // Index 3 is the only timeline that exists, so any other index stands for a missing one.
    return index == 3 && !g_timelineGone ? &g_timeline : nullptr;
}

// Moments at `times`, moment i running code kMoment0 + i.
void SetMoments(std::initializer_list<int32_t> times) {
    // The list is rebuilt from nothing, so a test may call this again midway, even with no times
    // to get an empty timeline.
    g_timeline.moments.clear();
    int32_t code = kMoment0;
    for (int32_t time : times) {
        TimeLineMoment moment;
        moment.time = time;
        moment.event.SetCode(code++);
        g_timeline.moments.push_back(moment);
    }
}

class StepTimelines : public StepGame {
protected:
    void SetUp() override {
        StepGame::SetUp();
        g_timelineGone = false;
        Event_SetTimelineLookup(&LookUp);
        self->timeline_index = 3;
        self->timeline_running = 1;
    }
    void Start(float position, float speed, bool loop) {
        self->timeline_position = position;
        // Setting both to the same value means no position was assigned since the last step.
        // Otherwise the stage would also fire the moments lying between them.
        self->timeline_positionprevious = position;
        self->timeline_speed = speed;
        self->timeline_loop = loop ? 1 : 0;
    }
    // Runs the stage `steps` times and gives the moments fired on each step.
    std::vector<std::vector<std::string>> Steps(int steps) {
        std::vector<std::vector<std::string>> fired;
        for (int i = 0; i < steps; ++i) {
            // Clearing before each run keeps the steps apart; a step that fires nothing gives an
            // empty list.
            Log().clear();
            Run_StepTimelines();
            fired.push_back(Log());
        }
        return fired;
    }
};

using Fired = std::vector<std::vector<std::string>>;

TEST_F(StepTimelines, SpeedOneFiresMomentZeroOnTheFirstStepAndMomentOneOnTheSecond) {
    SetMoments({0, 1});
    Start(0, 1, false);
    EXPECT_EQ(Steps(3), (Fired{{"Moment0 100001"}, {"Moment1 100001"}, {}}));
    // Three steps of 1 lead from 0 to 3. The position keeps growing past the last moment, and the
    // previous one trails by a step.
    EXPECT_FLOAT_EQ(self->timeline_position, 3.0f);
    EXPECT_FLOAT_EQ(self->timeline_positionprevious, 2.0f);
}

TEST_F(StepTimelines, FractionalSpeedsFireEachMomentOnceWhenItsTimeIsPassed) {
    SetMoments({0, 1, 2});
    Start(0, 0.75f, false);
    // Positions 0, 0.75, 1.5, 2.25: moments in [p, p + s).
    EXPECT_EQ(Steps(4), (Fired{{"Moment0 100001"}, {"Moment1 100001"}, {"Moment2 100001"}, {}}));
}

TEST_F(StepTimelines, ALoopingTimelineWrapsToZeroPastItsLastMoment) {
    SetMoments({0, 1, 2});
    Start(0, 1, true);
    // The third step passes the last moment at time 2, so the position returns to 0 and moment 0
    // fires again on the fourth.
    EXPECT_EQ(Steps(4), (Fired{{"Moment0 100001"}, {"Moment1 100001"}, {"Moment2 100001"}, {"Moment0 100001"}}));
    // Without looping the position runs on.
    Start(0, 1, false);
    Steps(4);
    EXPECT_FLOAT_EQ(self->timeline_position, 4.0f);
}

TEST_F(StepTimelines, NegativeSpeedFiresDownwardAndLoopsToTheLastMoment) {
    SetMoments({0, 1, 2, 3});
    Start(3, -1, true);
    // After moment 0 the position jumps to the last moment at time 3, which fires on the fifth
    // step.
    EXPECT_EQ(
        Steps(5),
        (Fired{{"Moment3 100001"}, {"Moment2 100001"}, {"Moment1 100001"}, {"Moment0 100001"}, {"Moment3 100001"}}));
    // Moments in (p + s, p]: a fast backward step fires several, highest first.
    Start(3, -2.5f, false);
    EXPECT_EQ(Steps(1), (Fired{{"Moment3 100001", "Moment2 100001", "Moment1 100001"}}));
    // 3 - 2.5 = 0.5, so the moment at 0 is not reached.
    EXPECT_FLOAT_EQ(self->timeline_position, 0.5f);
}

TEST_F(StepTimelines, NegativeSpeedFiresAMomentThatLiesBetweenTwoPositions) {
    // No moment sits at p + s: the moment at 5 lies inside (4.5, 5.5] and still fires.
    SetMoments({0, 5});
    Start(5.5f, -1, false);
    Fired fired = Steps(6);
    EXPECT_EQ(fired[0], (std::vector<std::string>{"Moment1 100001"}));
    EXPECT_EQ(fired[5], (std::vector<std::string>{"Moment0 100001"})); // (-0.5, 0.5]
    // The steps in between lead from 4.5 down to 0.5, where no moment lies.
    for (int i = 1; i < 5; ++i) EXPECT_TRUE(fired[static_cast<size_t>(i)].empty()) << i;
}

TEST_F(StepTimelines, APositionAssignedAtSpeedZeroFiresThePassedMomentsOnce) {
    SetMoments({0, 1, 2, 3});
    Start(0, 0, false);
    // Only the position is changed, so the previous one stays at 0. The stage fires what lies from
    // 0 up to 2.5 and then makes both equal, which is why the second step finds nothing.
    self->timeline_position = 2.5f;
    EXPECT_EQ(Steps(2), (Fired{{"Moment0 100001", "Moment1 100001", "Moment2 100001"}, {}}));
    EXPECT_FLOAT_EQ(self->timeline_position, 2.5f);
    EXPECT_FLOAT_EQ(self->timeline_positionprevious, 2.5f);
}

TEST_F(StepTimelines, APositionSetByAMomentWinsOverTheSpeed) {
    SetMoments({0, 1, 20});
    Start(0, 1, false);
    // The moment jumps to 20 in the middle of its step, so the speed is not added there and the
    // moment at 1 is skipped. The next step fires the moment at 20 and moves on to 21.
    Actions()[kMoment0] = [](CInstance* instance) { instance->timeline_position = 20.0f; };
    EXPECT_EQ(Steps(2), (Fired{{"Moment0 100001"}, {"Moment2 100001"}}));
    EXPECT_FLOAT_EQ(self->timeline_position, 21.0f);
    EXPECT_FLOAT_EQ(self->timeline_positionprevious, 20.0f);
}

TEST_F(StepTimelines, AMomentThatRemovesItsTimelineEndsTheStepSafely) {
    SetMoments({0, 1});
    Start(0, 2, true);
    // The table disappears while its moments are being fired. The moment at 1, also within this
    // step of 2, must not be read any more, and the position still advances to 2. The second step
    // finds no timeline and changes nothing.
    Actions()[kMoment0] = [](CInstance*) { g_timelineGone = true; };
    EXPECT_EQ(Steps(2), (Fired{{"Moment0 100001"}, {}}));
    EXPECT_FLOAT_EQ(self->timeline_position, 2.0f);
}

TEST_F(StepTimelines, StoppedMissingAndEmptyTimelinesFireNothingAndKeepTheirPosition) {
    SetMoments({0, 1});
    Start(0, 1, false);
    self->timeline_running = 0;
    EXPECT_EQ(Steps(1), (Fired{{}}));
    self->timeline_running = 1;
    self->timeline_index = 4; // no such timeline
    EXPECT_EQ(Steps(1), (Fired{{}}));
    self->timeline_index = 3;
    // The index is valid again here, so this covers a timeline that exists but holds no moments.
    SetMoments({});
    EXPECT_EQ(Steps(1), (Fired{{}}));
    EXPECT_FLOAT_EQ(self->timeline_position, 0.0f);
}

} // namespace
