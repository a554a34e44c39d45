// Instance motion: speed and direction against components, friction and gravity, setters,
// and path following with every end action.
#include "world/Instance_TestObjects.h"

#include "resources/Path_Class.h"
#include "resources/Path_Main.h"

#include <cmath>

namespace {

// Drives the motion fields of single instances through their setters and step methods and compares
// the results with worked numbers. Most tests loop over a table of cases and spawn a fresh
// instance for each, so no motion carries over from one case to the next. The fixture adds the
// object that Spawn(0) uses, and MakePath supplies the paths for StartPath and StepPath. The
// expected values rest on y growing downwards and angles turning anticlockwise, so direction 90
// means a negative vspeed.
class InstanceMotion : public InstanceWorld {
protected:
    void SetUp() override {
        InstanceWorld::SetUp();
        objects.AddObject("obj");
        Path_Init();
    }
    void TearDown() override {
        Path_Init();
        InstanceWorld::TearDown();
    }
    // An open straight path through the given points, speed factor 100 at each.
    int32_t MakePath(std::initializer_list<std::pair<float, float>> points) {
        // The equal factors of 100 leave path_speed unscaled: on a path 100 units long, speed 25
        // advances path_position by 0.25 per step.
        int32_t id = Path_Add();
        CPath* path = Path_Data(id);
        path->SetClosed(false);
        path->SetKind(0);
        for (auto [px, py] : points) path->AddPoint(px, py, 100.0f);
        return id;
    }
};

TEST_F(InstanceMotion, SpeedAndDirectionFromComponents) {
    struct Case {
        float h, v;
        float direction, speed;
    };
    // Upward motion has a negative v, so (3, -4) gives 53.13 degrees and its mirror (3, 4) gives
    // 360 - 53.13 = 306.87. An instance at rest must report direction 0.
    const Case cases[] = {
        {3, -4, 53.130102f, 5}, {3, 4, 306.869898f, 5}, {-2, 0, 180, 2},         {0, 5, 270, 5},
        {0, -5, 90, 5},         {0, 0, 0, 0},           {1, -1, 45, 1.4142135f},
    };
    for (const Case& c : cases) {
        CInstance* i = Spawn(0);
        i->SetHSpeed(c.h);
        i->SetVSpeed(c.v);
        EXPECT_NEAR(i->direction, c.direction, 1e-3) << c.h << "," << c.v;
        EXPECT_FLOAT_EQ(i->speed, c.speed) << c.h << "," << c.v;
    }
    CInstance* i = Spawn(0);
    i->SetHSpeed(3.0f);
    i->SetVSpeed(-4.0f);
    // EXPECT_FLOAT_EQ above tolerates a few units in the last place; this 3-4-5 triangle has to
    // give 5 without any rounding residue.
    EXPECT_EQ(i->speed, 5.0f); // exactly
}

TEST_F(InstanceMotion, ComponentsFromSpeedAndDirectionAreSnapped) {
    struct Case {
        float speed, direction;
        float h, v;
    };
    // The cosine of 90 degrees computed in floating point is a tiny non-zero number, so without
    // snapping the first case would leave a small hspeed instead of 0.
    const Case cases[] = {
        {2, 90, 0, -2}, {2, 180, -2, 0}, {2, 270, 0, 2}, {4, 0, 4, 0}, {10, 45, 7.0710678f, -7.0710678f},
    };
    for (const Case& c : cases) {
        CInstance* i = Spawn(0);
        // Speed goes in first, while the direction is still the spawned one; SetDirection must
        // then work out both components again from the stored speed.
        i->SetSpeed(c.speed);
        i->SetDirection(c.direction);
        // Whole values must come out exactly (snapped); others as close as floats allow.
        for (auto [got, want] : {std::pair{i->hspeed, c.h}, std::pair{i->vspeed, c.v}}) {
            if (std::rint(want) == want) {
                EXPECT_EQ(got, want) << c.direction;
            } else {
                EXPECT_FLOAT_EQ(got, want) << c.direction;
            }
        }
    }
}

TEST_F(InstanceMotion, DirectionIsWrappedInto0To360) {
    // The range is half open: 360 itself becomes 0. For -720.5, three full turns are added: -720.5
    // + 1080 = 359.5. The inputs and results are exact in float, so the comparison needs no
    // tolerance.
    const std::pair<float, float> cases[] = {{-30, 330}, {720, 0},          {360, 0}, {400, 40},
                                             {-360, 0},  {-720.5f, 359.5f}, {90, 90}};
    for (auto [in, out] : cases) {
        CInstance* i = Spawn(0);
        i->SetDirection(in);
        EXPECT_EQ(i->direction, out) << in;
    }
}

TEST_F(InstanceMotion, FrictionAndGravity) {
    struct Case {
        const char* name;
        float speed, friction, gravity, gravityDirection;
        float speedAfter, hAfter, vAfter;
    };
    // Friction works on the size of the speed: -2 with friction 0.5 becomes -1.5, and 0.2 with
    // friction 0.3 ends at 0, not at -0.1. Gravity is added as a vector: 1 towards 180 turns an
    // hspeed of 3 into 2.
    const Case cases[] = {
        {"friction stops instead of reversing", 0.2f, 0.3f, 0, 270, 0, 0, 0},
        {"friction slows", 2.0f, 0.5f, 0, 270, 1.5f, 1.5f, 0},
        {"friction slows a negative speed", -2.0f, 0.5f, 0, 270, -1.5f, -1.5f, 0},
        {"friction leaves rest alone", 0.0f, 0.5f, 0, 270, 0, 0, 0},
        {"gravity down from rest", 0.0f, 0, 0.5f, 270, 0.5f, 0, 0.5f},
        {"gravity left on a moving instance", 3.0f, 0, 1.0f, 180, 2.0f, 2.0f, 0},
    };
    for (const Case& c : cases) {
        CInstance* i = Spawn(0);
        i->SetSpeed(c.speed);
        i->friction = c.friction;
        i->gravity = c.gravity;
        i->gravity_direction = c.gravityDirection;
        i->ApplyFrictionGravity();
        EXPECT_FLOAT_EQ(i->speed, c.speedAfter) << c.name;
        // Gravity adds to the components unsnapped (only speed and direction are snapped).
        EXPECT_NEAR(i->hspeed, c.hAfter, 1e-6) << c.name;
        EXPECT_NEAR(i->vspeed, c.vAfter, 1e-6) << c.name;
    }
}

TEST_F(InstanceMotion, SettersMarkMovedOnlyOnChange) {
    CInstance* i = Spawn(0, 4.0f, 4.0f);
    // Cleared by hand so that only the setters below can raise it. The values they pass are the
    // ones the instance already has.
    i->bbox_dirty = 0;
    i->SetPosition(4.0f, 4.0f);
    i->SetImageXScale(1.0f);
    i->SetImageAngle(0.0f);
    i->SetMaskIndex(-1);
    EXPECT_EQ(i->bbox_dirty, 0);
    i->SetImageAngle(30.0f);
    EXPECT_EQ(i->bbox_dirty, 1);

    struct Alarm {
        int32_t index, value, read;
    };
    // Valid alarm indices run from 0 to 11. Setting 12 or -1 must be harmless, and reading them
    // gives -1.
    for (Alarm a : {Alarm{0, 5, 5}, Alarm{11, 9, 9}, Alarm{12, 3, -1}, Alarm{-1, 3, -1}}) {
        i->SetAlarm(a.index, a.value);
        EXPECT_EQ(i->GetAlarm(a.index), a.read) << a.index;
    }
    // Path positions are clamped to 0..1, so 1.5 is stored as 1 and -0.5 as 0.
    i->SetPathPosition(1.5f);
    EXPECT_EQ(i->path_position, 1.0f);
    i->SetPathPositionPrevious(-0.5f);
    EXPECT_EQ(i->path_positionprevious, 0.0f);
}

TEST_F(InstanceMotion, PathStartAbsoluteAndRelative) {
    int32_t path = MakePath({{50, 20}, {150, 20}});
    CInstance* i = Spawn(0, 5.0f, 6.0f);
    // An absolute start moves the instance from (5, 6) to the first path point and records that
    // point as the path's start.
    i->StartPath(path, 25.0f, 1.0f, 0.0f, false, 0);
    EXPECT_EQ(i->path_index, path);
    EXPECT_EQ(i->x, 50.0f);
    EXPECT_EQ(i->y, 20.0f);
    EXPECT_EQ(i->path_xstart, 50.0f);
    EXPECT_EQ(i->path_ystart, 20.0f);

    CInstance* backwards = Spawn(0);
    // A negative speed begins at the far end: position 1, x 150.
    backwards->StartPath(path, -25.0f, 1.0f, 0.0f, false, 0);
    EXPECT_EQ(backwards->path_position, 1.0f);
    EXPECT_EQ(backwards->x, 150.0f);

    CInstance* relative = Spawn(0, 5.0f, 6.0f);
    // A relative start keeps the instance where it is and shifts the path to it, so one step of 25
    // leads from x 5 to 30 while y stays 6.
    relative->StartPath(path, 25.0f, 1.0f, 0.0f, true, 0);
    EXPECT_EQ(relative->x, 5.0f);
    EXPECT_EQ(relative->path_xstart, 5.0f);
    EXPECT_EQ(relative->path_ystart, 6.0f);
    ASSERT_FALSE(relative->StepPath());
    EXPECT_EQ(relative->x, 30.0f);
    EXPECT_EQ(relative->y, 6.0f);

    CInstance* missing = Spawn(0);
    missing->StartPath(path + 7, 25.0f, 1.0f, 0.0f, true, 0);
    EXPECT_EQ(missing->path_index, -1);

    CInstance* negativeScale = Spawn(0);
    // The negative scale is refused only after speed and position have been stored, so both can be
    // read although no path is followed.
    negativeScale->StartPath(path, 25.0f, -1.0f, 0.0f, true, 0);
    EXPECT_EQ(negativeScale->path_index, -1);
    EXPECT_EQ(negativeScale->path_speed, 25.0f);
    EXPECT_EQ(negativeScale->path_position, 0.0f);

    // path_end: index -1, position and speed as they were.
    i->StepPath();
    // The speed argument 0 is not taken over when the path index is -1; the 0.25 comes from the
    // single step just before.
    i->StartPath(-1, 0.0f, 1.0f, 0.0f, true, 0);
    EXPECT_EQ(i->path_index, -1);
    EXPECT_EQ(i->path_position, 0.25f);
    EXPECT_EQ(i->path_speed, 25.0f);
    EXPECT_FALSE(i->StepPath());
}

TEST_F(InstanceMotion, PathStepsAndEndActions) {
    int32_t path = MakePath({{50, 20}, {150, 20}});
    struct Case {
        const char* name;
        int32_t endAction;
        float speed;
        int steps;
        bool reachedOnLast;
        int32_t pathIndexAfter; // -2: the path itself
        float position, x, pathSpeed;
    };
    // The path is 100 long and starts at x 50, so x is 50 + 100 * position, and four steps of 25
    // reach the end. Continue sets the position back to 0 but shifts the path to where the
    // instance stands, so the fifth step gives 175. Reverse keeps position 1 and flips the sign of
    // the speed, so the fifth step goes back to 125.
    const Case cases[] = {
        {"moves a quarter per step", 0, 25, 1, false, -2, 0.25f, 75, 25},
        {"stop at the end", 0, 25, 4, true, -1, 1.0f, 150, 25},
        {"restart", 1, 25, 4, true, -2, 0.0f, 50, 25},
        {"continue", 2, 25, 4, true, -2, 0.0f, 150, 25},
        {"continue a second lap", 2, 25, 5, false, -2, 0.25f, 175, 25},
        {"reverse", 3, 25, 4, true, -2, 1.0f, 150, -25},
        {"reverse then back", 3, 25, 5, false, -2, 0.75f, 125, -25},
        {"unknown action stops", 9, 25, 4, true, -1, 1.0f, 150, 25},
        {"restart at speed 0 moves to -1", 1, 0, 1, false, -2, -1.0f, 50, 0},
    };
    for (const Case& c : cases) {
        CInstance* i = Spawn(0);
        i->StartPath(path, c.speed, 1.0f, 0.0f, false, c.endAction);
        bool reached = false;
        // Only the last step's result is kept, which is why the five-step cases expect false
        // although their fourth step reached the end.
        for (int s = 0; s < c.steps; ++s) reached = i->StepPath();
        EXPECT_EQ(reached, c.reachedOnLast) << c.name;
        EXPECT_EQ(i->path_index, c.pathIndexAfter == -2 ? path : c.pathIndexAfter) << c.name;
        EXPECT_FLOAT_EQ(i->path_position, c.position) << c.name;
        EXPECT_FLOAT_EQ(i->x, c.x) << c.name;
        EXPECT_EQ(i->y, 20.0f) << c.name;
        EXPECT_EQ(i->path_speed, c.pathSpeed) << c.name;
        EXPECT_EQ(i->speed, 0.0f) << c.name;
    }
}

TEST_F(InstanceMotion, PathFollowerKeepsDirectionOfTravelWithoutSpeed) {
    int32_t path = MakePath({{0, 0}, {100, 0}});
    CInstance* i = Spawn(0, 10.0f, 10.0f);
    // A non-zero speed beforehand makes the zero checks below meaningful: the path step itself has
    // to clear speed and both components.
    i->SetSpeed(4.0f);
    i->StartPath(path, 25.0f, 2.0f, 90.0f, true, 0);
    i->StepPath();
    // Scale 2 halves the step along the path and doubles the distance: 12.5 units of the
    // path, 25 on screen, turned by 90 degrees (upwards).
    EXPECT_NEAR(i->x, 10.0f, 1e-4);
    EXPECT_FLOAT_EQ(i->y, -15.0f);
    EXPECT_EQ(i->speed, 0.0f);
    EXPECT_EQ(i->hspeed, 0.0f);
    EXPECT_EQ(i->vspeed, 0.0f);
    EXPECT_NEAR(i->direction, 90.0f, 1e-3);
}

} // namespace
