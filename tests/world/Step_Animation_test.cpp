// The animation pass of the step: image speed, the sprite's playback speed in version-2 mode,
// and the one wrap per step that performs Animation End.
#include "Step_TestGame.h"

#include "core/Support_Timer.h"
#include "resources/Sprite_Main.h"

namespace {

using namespace step_test;

// Checks the animation stage on its own, by calling Run_AdvanceAnimation and comparing the image
// index it leaves. The fixture adds a four-frame sprite to the running test game, gives it to the
// instance and sets the speed timer to 60, because speeds given per second are divided by that
// rate. The version-2 mode, the timer rate and the sprite live outside the fixture, so TearDown
// puts them back before the base class takes the game down.
class StepAnimation : public StepGame {
protected:
    void SetUp() override {
        StepGame::SetUp();
        sprite_index = Sprite_AddEmpty();
        sprite = Sprite_Data(sprite_index);
        ASSERT_NE(sprite, nullptr);
        sprite->frame_count = 4;
        self->sprite_index = sprite_index;
        saved_rate = Run_GameSpeedTimer().rate;
        Run_GameSpeedTimer().SetFPS(60);
    }
    void TearDown() override {
        Instance_SetVersion2Mode(false);
        Run_GameSpeedTimer().SetFPS(saved_rate);
        Sprite_Delete(sprite_index);
        StepGame::TearDown();
    }
    int32_t sprite_index = -1;
    CSprite* sprite = nullptr;
    double saved_rate = 0;
};

TEST_F(StepAnimation, ThePlaybackSpeedScalesTheImageSpeedOnlyInVersionTwoMode) {
    struct Case {
        bool version2;
        int32_t speed_type;
        float playback, image_speed, expected;
    };
    // With a speed type of 0, a playback speed of 30 is 30 / 60 = 0.5 frames per step, and times
    // the image speed 0.5 gives 0.25. Starting from index 1 keeps the results between 0 and 4, so
    // no wrap hides the sum.
    const Case cases[] = {
        {false, 1, 2.0f, 0.5f, 0.5f},  // version 1: the image speed alone
        {true, 1, 2.0f, 0.5f, 1.0f},   // frames per game frame
        {true, 0, 30.0f, 0.5f, 0.25f}, // frames per second at 60 steps per second
        {true, 0, 15.0f, -1.0f, -0.25f},
    };
    for (const Case& c : cases) {
        Instance_SetVersion2Mode(c.version2);
        sprite->speed_type = c.speed_type;
        sprite->playback_speed = c.playback;
        self->image_index = 1.0f;
        self->image_speed = c.image_speed;
        Run_AdvanceAnimation(self);
        EXPECT_FLOAT_EQ(self->image_index, 1.0f + c.expected) << c.version2 << " " << c.speed_type;
    }
    EXPECT_TRUE(Log().empty());
}

TEST_F(StepAnimation, AnInstanceWithoutSpriteKeepsItsPlainImageSpeed) {
    Instance_SetVersion2Mode(true);
    self->sprite_index = -1;
    self->image_index = 0.0f;
    self->image_speed = 0.75f;
    Run_AdvanceAnimation(self);
    EXPECT_FLOAT_EQ(self->image_index, 0.75f);
    EXPECT_TRUE(Log().empty());
}

TEST_F(StepAnimation, PassingEitherEndWrapsOnceAndPerformsAnimationEnd) {
    struct Case {
        float index, speed, expected;
        bool ends;
    };
    // One wrap adds or takes off the four frames once: 3.5 + 1 - 4 = 0.5 and 0 - 1 + 4 = 3. In the
    // last case 3 + 9 = 12 becomes 8, still past the end, because a second wrap is not made in the
    // same step.
    const Case cases[] = {
        {3.5f, 1.0f, 0.5f, true},
        {0.0f, -1.0f, 3.0f, true},
        {2.0f, 1.5f, 3.5f, false},
        {3.0f, 9.0f, 8.0f, true},
    };
    for (const Case& c : cases) {
        Log().clear();
        self->image_index = c.index;
        self->image_speed = c.speed;
        Run_AdvanceAnimation(self);
        EXPECT_FLOAT_EQ(self->image_index, c.expected) << c.index << " + " << c.speed;
        EXPECT_EQ(Log(), c.ends ? std::vector<std::string>{"AnimationEnd 100001"} : std::vector<std::string>{})
            << c.index << " + " << c.speed;
    }
}

} // namespace
