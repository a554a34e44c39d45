// Touch gestures from the mouse in version-2 mode: tap, double tap, drag and flick reaching the
// instance under the touch with their data maps, and the gesture settings' built-ins.
#include "Input_TestGame.h"
#include "support/Async_FakeMaps.h"
#include "support/Builtin_ListCaller.h"
#include "support/Builtin_Results.h"

#include "core/Value_RValue.h"
#include "input/Gesture_Internal.h"
#include "world/Variable_Instance_BuiltIn.h"

#include <cmath>
#include <string>

namespace {

using namespace input_test;

// Microseconds on the test clock, about a 60th of a second. Ten steps make 166.67 ms, just past
// the 160 ms drag time; nine make 150 ms and fall short.
constexpr int64_t kStep = 16667;

// Fixture that drives the mouse through whole game steps and reads the outcome from the event log.
// Gesture state outlives a test, so it is reset on both sides, and version-2 mode is on because no
// gesture is raised without it.
class Gestures : public InputGame {
protected:
    void SetUp() override {
        InputGame::SetUp();
        Gesture_Reset();
        Instance_SetVersion2Mode(true);
        // Each gesture event notes its data map's entries that the tests look at.
        for (int32_t code : {kTap, kDoubleTap, kDragStart, kDragging, kDragEnd, kFlick, kGlobalTap}) {
            // The map has to be read while its event runs: event_data is back at -1 once the step
            // is over. The note lands right behind the event's own log line, and Touch relies on
            // the two being neighbours.
            EventActions()[code] = [](CInstance*) {
                const int32_t map = Variable_InstanceState().event_data;
                std::string note = "  map";
                if (async_test::FakeMaps::Valid(map)) {
                    const auto& m = async_test::FakeMaps::Current()->maps[static_cast<size_t>(map)];
                    for (const char* key : {"tapcount", "isflick", "rawposX", "rawdiffX"})
                        if (m.count(key)) note += std::string(" ") + key + "=" + m.at(key);
                }
                EventLog().push_back(note);
            };
        }
    }
    void TearDown() override {
        Gesture_Reset();
        InputGame::TearDown();
    }

    // A step `kStep` after the last one, with the left button's state and position.
    std::vector<std::string> Touch(bool down, int32_t x, int32_t y) {
        clock.now += kStep;
        PushMotion(x, y);
        // A button event is queued just when the wanted state differs from the one the last step
        // left, so repeated calls with `down` set hold the button instead of pressing it again.
        if (down != IO_MouseDown(1, 0)) PushButton(down, SDL_BUTTON_LEFT, x, y);
        std::vector<std::string> gesture;
        const std::vector<std::string> all = Step();
        for (size_t i = 0; i < all.size(); ++i) {
            const std::string& line = all[i];
            const bool isGesture = line.find("tap") != std::string::npos || line.find("drag") != std::string::npos ||
                                   line.find("flick") != std::string::npos;
            // Notes such as "  map tapcount=1" contain "tap" themselves and would pass the word
            // search, so they are dropped here and joined to their event below.
            if (!isGesture || line.rfind("  map", 0) == 0) continue;
            gesture.push_back(line + (i + 1 < all.size() && all[i + 1].rfind("  map", 0) == 0 ? all[i + 1] : ""));
        }
        return gesture;
    }
    async_test::FakeMaps maps;
};

using Lines = std::vector<std::string>;

TEST_F(Gestures, AQuickClickTapsTheStepAfterTheRelease) {
    EXPECT_EQ(Touch(true, 205, 205), Lines{});
    EXPECT_EQ(Touch(false, 205, 205), Lines{});
    EXPECT_EQ(Touch(false, 205, 205), (Lines{"tap 100005  map tapcount=1 rawposX=205 rawdiffX=0",
                                             "global tap 100005  map tapcount=1 rawposX=205 rawdiffX=0"}));
    EXPECT_EQ(Touch(false, 205, 205), Lines{});
    EXPECT_EQ(Variable_InstanceState().event_data, -1);
}

// The second click ends two steps, 33 ms, after the first tap, inside the 0.1 s double-tap time,
// and 1 px away. Its tap comes in the release step itself, not a step later as with the first
// click.
TEST_F(Gestures, ASecondClickCountsAndDoubleTaps) {
    Touch(true, 205, 205);
    Touch(false, 205, 205);
    Touch(false, 205, 205); // tap 1
    EXPECT_EQ(Touch(true, 206, 205), Lines{});
    // The tap's points are the press (206) and the position before it (205).
    EXPECT_EQ(Touch(false, 206, 205), (Lines{"tap 100005  map tapcount=2 rawposX=206 rawdiffX=1",
                                             "global tap 100005  map tapcount=2 rawposX=206 rawdiffX=1",
                                             "double tap 100005  map rawposX=206 rawdiffX=0"}));
}

TEST_F(Gestures, HoldingStillStartsADragThatReportsOnlyMoves) {
    Touch(true, 203, 203);
    Lines all;
    for (int i = 0; i < 11; ++i) {
        const Lines step = Touch(true, 203, 203); // 10 steps pass the 160 ms drag time
        all.insert(all.end(), step.begin(), step.end());
    }
    EXPECT_EQ(all, Lines{"drag start 100005  map rawposX=203 rawdiffX=0"});
    EXPECT_EQ(Touch(true, 203, 203), Lines{});
    EXPECT_EQ(Touch(true, 300, 203), Lines{"dragging 100005  map rawposX=300 rawdiffX=97"});
    EXPECT_EQ(Touch(true, 300, 203), Lines{});
    // The touch had rested at 300 for a step before the release, so the last difference is 0 and
    // the drag ends without a flick.
    EXPECT_EQ(Touch(false, 300, 203), Lines{"drag end 100005  map isflick=0 rawposX=300 rawdiffX=0"});
}

TEST_F(Gestures, MovingFastStartsADragAndAFastReleaseFlicks) {
    Touch(true, 201, 201);
    Touch(true, 230, 201); // 29 px in one step: more than the drag distance
    // The start is reported a step after the distance was passed, with the press position 201 and
    // not the 230 or 260 reached since. By the scale given below, 29 px is about 0.3 in against a
    // drag distance of 0.1.
    EXPECT_EQ(Touch(true, 260, 201), Lines{"drag start 100005  map rawposX=201 rawdiffX=0"});
    // No still step follows this move, unlike in the hold test, so its 40 px in 16.7 ms, about 25
    // inches per second, still count when the button goes up.
    EXPECT_EQ(Touch(true, 300, 201), Lines{"dragging 100005  map rawposX=300 rawdiffX=40"});
    // 40 px (0.42 in) in the last 16.7 ms: far above 2 inches per second.
    EXPECT_EQ(Touch(false, 300, 201), (Lines{"drag end 100005  map isflick=1 rawposX=300 rawdiffX=40",
                                             "flick 100005  map rawposX=300 rawdiffX=40"}));
}

TEST_F(Gestures, NothingOutsideVersionTwoMode) {
    Instance_SetVersion2Mode(false);
    Touch(true, 205, 205);
    Touch(false, 205, 205);
    EXPECT_EQ(Touch(false, 205, 205), Lines{});
    EXPECT_EQ(Gesture_ActiveCount(), 0);
}

TEST_F(Gestures, TheEventMapsLiveUntilTheNextPass) {
    Touch(true, 205, 205);
    Touch(false, 205, 205);
    Touch(false, 205, 205);
    // One queue entry, though the step raises both a tap and a global tap: the two events share
    // one gesture and its map. The next pass frees that map, so its id must not be kept across
    // steps.
    ASSERT_EQ(Gesture_QueuedCount(), 1);
    const int32_t map = Gesture_Queued(0).map;
    EXPECT_TRUE(maps.Alive(map));
    EXPECT_EQ(maps.maps[static_cast<size_t>(map)].size(), 15u); // 14 entries and the tap count
    Touch(false, 205, 205);
    EXPECT_FALSE(maps.Alive(map));
    EXPECT_EQ(Gesture_QueuedCount(), 0);
}

// Two touches (devices 0 and 1) set straight into the current tables, one pass per step; the
// kinds queued by each pass.
class TwoTouches : public Gestures {
protected:
    // Bypasses Step, so no instance events run and the outcome is read from the gesture queue.
    // Kinds below GESTURE_PINCH_START are left out.
    std::vector<int32_t> Pass(float x0, float y0, float x1, float y1) {
        clock.now += kStep;
        IOCurrentState& s = IO_Current();
        s.mouseDown[0][0] = s.mouseDown[1][0] = 1;
        s.mouseX[0] = static_cast<int32_t>(x0);
        s.mouseY[0] = static_cast<int32_t>(y0);
        s.mouseX[1] = static_cast<int32_t>(x1);
        s.mouseY[1] = static_cast<int32_t>(y1);
        IO_ProcessTouch();
        std::vector<int32_t> kinds;
        for (int32_t i = 0; i < Gesture_QueuedCount(); ++i)
            if (Gesture_Queued(i).kind >= GESTURE_PINCH_START) kinds.push_back(Gesture_Queued(i).kind);
        return kinds;
    }
    void Lift() {
        IO_Current().mouseDown[0][0] = IO_Current().mouseDown[1][0] = 0;
        clock.now += kStep;
        IO_ProcessTouch();
    }
};

TEST_F(TwoTouches, SpreadingStartsAPinchOut) {
    EXPECT_EQ(Pass(100, 100, 200, 100), std::vector<int32_t>{});
    EXPECT_EQ(Pass(100, 100, 230, 100), std::vector<int32_t>{}); // one touch moves away: a pinch begins
    // The start is queued a pass after the gap grew from 100 to 130 px, even though nothing moves
    // in this pass.
    EXPECT_EQ(Pass(100, 100, 230, 100), std::vector<int32_t>{GESTURE_PINCH_START});
    EXPECT_EQ(Pass(100, 100, 260, 100), std::vector<int32_t>{GESTURE_PINCH_OUT});
    EXPECT_EQ(Pass(100, 100, 260, 100), std::vector<int32_t>{});
    // Direction follows the gap from pass to pass: 130 to 160 is out, an unchanged 160 is silent,
    // 160 to 140 is in, with no new start between.
    EXPECT_EQ(Pass(100, 100, 240, 100), std::vector<int32_t>{GESTURE_PINCH_IN});
    Lift();
    bool ended = false;
    for (int32_t i = 0; i < Gesture_QueuedCount(); ++i) ended = ended || Gesture_Queued(i).kind == GESTURE_PINCH_END;
    EXPECT_TRUE(ended);
}

TEST_F(TwoTouches, TurningStartsARotationThatCrossesTheWrap) {
    std::vector<int32_t> kinds;
    // Both touches turn about (150, 100) by 4 degrees a step, through a whole turn of the angle.
    for (int32_t step = 0; step <= 60; ++step) {
        // From 300 degrees, 60 turns of 4 bring the angle to 540, passing 360 at step 15. The
        // touches stay opposite each other, about 100 px apart, so no pinch competes with the
        // rotation.
        const double a = (300.0 + 4.0 * step) * 3.14159265358979 / 180.0;
        const float dx = static_cast<float>(50.0 * std::sin(a)), dy = static_cast<float>(50.0 * std::cos(a));
        for (int32_t k : Pass(150 - dx, 100 - dy, 150 + dx, 100 + dy)) kinds.push_back(k);
    }
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front(), GESTURE_ROTATE_START);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), GESTURE_ROTATE_START), 1);
    EXPECT_GT(std::count(kinds.begin(), kinds.end(), GESTURE_ROTATING), 40);
    // The total turn follows the touches through the wrap: no step adds a whole turn.
    int32_t map = -1;
    for (int32_t i = 0; i < Gesture_QueuedCount(); ++i)
        if (Gesture_Queued(i).kind == GESTURE_ROTATING) map = Gesture_Queued(i).map;
    ASSERT_TRUE(maps.Alive(map));
    const auto& entries = maps.maps[static_cast<size_t>(map)];
    const double relative = std::stod(entries.at("relativeangle"));
    const double absolute = std::stod(entries.at("absoluteangle"));
    EXPECT_NEAR(std::fabs(relative), 4.0, 0.5);
    EXPECT_GT(relative * absolute, 0.0) << relative << " " << absolute; // the same way round
    // The absolute angle sums the reported turns: 50 of them would give 200 degrees. A slip at the
    // wrap would be off by 360 and miss the tolerance, which is there for positions cut to whole
    // pixels.
    EXPECT_NEAR(std::fabs(absolute), 4.0 * (std::count(kinds.begin(), kinds.end(), GESTURE_ROTATING)), 2.0);
}

TEST(GestureSubs, KindsAndTheirGlobalForms) {
    EXPECT_EQ(Gesture_EventSub(GESTURE_TAP, false), 0);
    EXPECT_EQ(Gesture_EventSub(GESTURE_ROTATE_END, true), 76);
    EXPECT_EQ(Gesture_EventSub(13, false), -1);
    EXPECT_EQ(Gesture_EventSub(-1, true), -1);
}

TEST(GestureBuiltins, SettersAndGetters) {
    Gesture_Reset();
    // The result starts as -5, a value no setting here has, so a built-in that leaves it alone can
    // be told from one that writes.
    auto call = [](const char* name, std::vector<double> numbers) {
        std::vector<RValue> args;
        for (double n : numbers) args.push_back(make_real(n));
        return TakeNumber(CallFromList(Gesture_Builtins(), name, std::move(args), {.start = make_real(-5)}));
    };
    // Eleven settings with a getter and a setter make 22, so the table below covers the whole
    // list.
    EXPECT_EQ(Gesture_Builtins().count, 22u);
    // `set` and `read` differ where storing loses digits: times are kept in whole microseconds,
    // cutting 1.9 to 1, and distances as floats, so 0.3 comes back as 0.3f.
    struct Case {
        const char* getter;
        double initial;
        const char* setter;
        double set, read;
    } cases[] = {
        {"gesture_get_drag_time", 0.16, "gesture_drag_time", 0.5, 0.5},
        {"gesture_get_double_tap_time", 0.1, "gesture_double_tap_time", 0.0000019, 0.000001},
        {"gesture_get_rotate_time", 0.16, "gesture_rotate_time", 2, 2},
        {"gesture_get_drag_distance", 0.1f, "gesture_drag_distance", 0.3, 0.3f},
        {"gesture_get_flick_speed", 2, "gesture_flick_speed", 5, 5},
        {"gesture_get_double_tap_distance", 0.1f, "gesture_double_tap_distance", 1, 1},
        {"gesture_get_pinch_distance", 0.1f, "gesture_pinch_distance", 0.2, 0.2f},
        {"gesture_get_pinch_angle_towards", 45, "gesture_pinch_angle_towards", 30, 30},
        {"gesture_get_pinch_angle_away", 45, "gesture_pinch_angle_away", 60, 60},
        {"gesture_get_rotate_angle", 5, "gesture_rotate_angle", 10, 10},
        {"gesture_get_tap_count", 1, "gesture_tap_count", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(call(c.getter, {}), c.initial) << c.getter;
        EXPECT_DOUBLE_EQ(call(c.setter, {c.set}), -5) << c.setter; // setters leave the result
        EXPECT_DOUBLE_EQ(call(c.getter, {}), c.read) << c.getter;
    }
    Gesture_Reset();
}

} // namespace
