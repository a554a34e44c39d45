// The Other stage: Outside Room once per exit, Intersect Boundary on every step across the
// room's edge, and the view events (Outside View, Boundary View) against plain, rounded and
// turned views, for instances tested by position and by bounding box, and the camera's region
// in version-2 mode.
#include "Step_TestGame.h"
#include "support/Hooks_Edit.h"

namespace {

using namespace step_test;

struct View {
    float x, y, width, height, angle;
};

class StepViews : public StepGame {
protected:
    void SetUp() override {
        StepGame::SetUp();
        Room_Current()->views_enabled = true;
    }
    void TearDown() override {
        Instance_SetVersion2Mode(false);
        StepGame::TearDown();
    }
    void SetView(int index, const View& v) {
        RoomView& view = Room_Current()->views[index];
        view.visible = true;
        view.x = v.x;
        view.y = v.y;
        view.width = v.width;
        view.height = v.height;
        view.angle = v.angle;
    }
    // The view events one HandleOther performs on the instance placed at (x, y).
    std::vector<std::string> EventsAt(float x, float y) {
        self->x = x;
        self->y = y;
        Log().clear();
        HandleOther();
        return Log();
    }
};

using Events = std::vector<std::string>;
const Events kNone{};

// The room is 640 x 480 and its views are off.
class StepOtherRoom : public StepGame {
protected:
    std::vector<std::string> StepAt(float x, float y) {
        self->x = x;
        self->y = y;
        Log().clear();
        HandleOther();
        return Log();
    }
};

TEST_F(StepOtherRoom, OutsideRoomFiresOncePerExitAndAgainOnlyAfterComingBackIn) {
    const Events out{"OutsideRoom 100001", "IntersectBoundary 100001"};
    const Events still_out{"IntersectBoundary 100001"};
    struct Case {
        float x, y;
        Events events;
    };
    const Case path[] = {
        {10, 10, kNone}, {640, 480, kNone}, {-5, 10, out},        {-50, 10, still_out}, {700, 10, still_out},
        {0, 0, kNone},   {10, 480.5f, out}, {10, 481, still_out}, {320, 240, kNone},    {320, -1, out},
    };
    for (const Case& c : path) EXPECT_EQ(StepAt(c.x, c.y), c.events) << c.x << "," << c.y;
}

TEST_F(StepOtherRoom, ABoxIsInsideWhileItTouchesTheRoomAndCrossesTheBoundaryWhileNotWhollyInside) {
    self->mask_index = 0;
    self->bbox_dirty = 0;
    struct Case {
        int32_t left, top, right, bottom;
        Events events;
    };
    const Case cases[] = {
        {10, 10, 30, 30, kNone},
        {-5, 10, 10, 30, {"IntersectBoundary 100001"}},     // across the left edge, still in the room
        {630, 470, 650, 490, {"IntersectBoundary 100001"}}, // across the corner
        {-30, 10, -1, 30, {"OutsideRoom 100001", "IntersectBoundary 100001"}},
        {-30, 10, 0, 30, {"IntersectBoundary 100001"}}, // touching the room again: back inside
        {641, 10, 660, 30, {"OutsideRoom 100001", "IntersectBoundary 100001"}},
        {641, 10, 660, 30, {"IntersectBoundary 100001"}},
    };
    for (const Case& c : cases) {
        self->bbox_left = c.left;
        self->bbox_top = c.top;
        self->bbox_right = c.right;
        self->bbox_bottom = c.bottom;
        Log().clear();
        HandleOther();
        EXPECT_EQ(Log(), c.events) << c.left << "," << c.top << " " << c.right << "," << c.bottom;
    }
}
const Events kOutsideBoth{"OutsideView0 100001", "BoundaryView0 100001"};
const Events kOutsideOnly{"OutsideView0 100001"};

TEST_F(StepViews, AnInstanceWithoutShapeIsTestedByItsPositionOnEveryStep) {
    SetView(0, {100, 100, 200, 100, 0});
    struct Case {
        float x, y;
        Events events;
    };
    const Case cases[] = {
        {50, 150, kOutsideBoth}, {150, 150, kNone},           {300, 200, kNone},
        {100, 100, kNone},       {300.5f, 150, kOutsideBoth}, {150, 99, kOutsideBoth},
    };
    for (const Case& c : cases) EXPECT_EQ(EventsAt(c.x, c.y), c.events) << c.x << "," << c.y;
    // Performed again on the next step: there is no once-per-exit flag.
    EXPECT_EQ(EventsAt(50, 150), kOutsideBoth);
}

TEST_F(StepViews, AnUnturnedViewIsRoundedToWholeNumbers) {
    SetView(0, {100.4f, 100, 199.4f, 100, 0}); // rounds to 100 .. 300
    EXPECT_EQ(EventsAt(100.2f, 150), kNone);
    EXPECT_EQ(EventsAt(299.9f, 150), kNone);
    EXPECT_EQ(EventsAt(99.9f, 150), kOutsideBoth);
}

TEST_F(StepViews, ATurnedViewTestsItsEdgesForOutsideAndItsBoundingBoxForBoundary) {
    // A 200 x 100 view centred on (100, 50), turned by 45 degrees either way: the point
    // (0, 150) lies inside the turned region's bounding box but beyond one of its edges.
    for (float angle : {45.0f, -45.0f}) {
        SetView(0, {0, 0, 200, 100, angle});
        EXPECT_EQ(EventsAt(0, 150), kOutsideOnly) << angle;
        EXPECT_EQ(EventsAt(100, 50), kNone) << angle;
        EXPECT_EQ(EventsAt(100, 170), kOutsideBoth) << angle;
    }
}

TEST_F(StepViews, AnInstanceWithABoxIsTestedByItsBox) {
    SetView(0, {100, 100, 200, 100, 0});
    self->mask_index = 0;
    self->bbox_dirty = 0;
    struct Case {
        int32_t left, top, right, bottom;
        Events events;
    };
    const Case cases[] = {
        {90, 140, 110, 160, {"BoundaryView0 100001"}}, // across the left edge
        {120, 140, 140, 160, kNone},                   // inside
        {20, 140, 99, 160, kOutsideBoth},              // wholly outside
        {20, 140, 100, 160, {"BoundaryView0 100001"}}, // touching counts as inside the region
    };
    for (const Case& c : cases) {
        self->bbox_left = c.left;
        self->bbox_top = c.top;
        self->bbox_right = c.right;
        self->bbox_bottom = c.bottom;
        Log().clear();
        HandleOther();
        EXPECT_EQ(Log(), c.events) << c.left << "," << c.right;
    }
}

TEST_F(StepViews, OnlyVisibleViewsOfARoomWithViewsEnabledAreTested) {
    SetView(0, {100, 100, 200, 100, 0});
    SetView(1, {0, 0, 50, 50, 0});
    EXPECT_EQ(EventsAt(150, 150), (Events{"OutsideView1 100001"}));
    Room_Current()->views[1].visible = false;
    EXPECT_EQ(EventsAt(150, 150), kNone);
    Room_Current()->views_enabled = false;
    EXPECT_EQ(EventsAt(10, 10), kNone);
}

TEST_F(StepViews, InVersionTwoModeTheCameraGivesTheRegionAndAViewWithoutCameraUsesItsRectangle) {
    SetView(0, {100, 100, 200, 100, 0});
    StepHooks hooks{};
    static bool s_hasCamera = true;
    hooks.cameraViewRegion = [](int32_t view, StepViewCorners* corners) {
        if (view != 0 || !s_hasCamera) return false;
        *corners = {{0, 50, 50, 0}, {0, 0, 50, 50}};
        return true;
    };
    ReplaceWorldHooks(&WorldHooks::step, hooks);
    Instance_SetVersion2Mode(true);
    EXPECT_EQ(EventsAt(25, 25), kNone);
    EXPECT_EQ(EventsAt(150, 150), kOutsideBoth);
    s_hasCamera = false;
    EXPECT_EQ(EventsAt(150, 150), kNone);
    EXPECT_EQ(EventsAt(25, 25), kOutsideBoth);
    s_hasCamera = true;
}

} // namespace
