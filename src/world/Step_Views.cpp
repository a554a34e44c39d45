// The view events of the Other stage: Outside View j (other 40 + j) and Boundary View j
// (other 50 + j), performed on every step on which their condition holds.
//
// A view's region is a quadrilateral in room coordinates: the view's rectangle (rounded to
// whole numbers when it is not rotated, else its corners turned about its centre), or in
// version-2 mode the corners the camera reports. Outside View tests the instance against the
// region's bounding box and, for a turned region, against each of its edges; Boundary View
// tests it against the bounding box alone.
#include "world/Collision_Instance.h"
#include "world/Event_Dispatch.h"
#include "world/Room_Main.h"
#include "world/Step_Internal.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kStepViewsDegreesToRadians = 0.01745329238474369;
constexpr float kUnrotatedAngle = 0.0001f;

struct ViewRegion {
    StepViewCorners corners;
    float left, top, right, bottom;
    float winding; // sign of the corners' turning: 1, -1, or 0 for a region without area
};

// An instance's extent: its bounding box, or its position as a point.
struct Extent {
    float left, top, right, bottom;
};

StepViewCorners ViewCorners(const RoomView& view) {
    StepViewCorners c{};
    if (std::fabs(view.angle) <= kUnrotatedAngle) {
        const float left = std::nearbyint(view.x);
        const float top = std::nearbyint(view.y);
        const float right = std::nearbyint(view.x + view.width);
        const float bottom = std::nearbyint(view.y + view.height);
        c = {{left, right, right, left}, {top, top, bottom, bottom}};
        return c;
    }
    // Turned about the view's centre as the view is drawn: a positive angle turns the view
    // anticlockwise on the screen, so its region turns the other way in the room.
    const double t = -static_cast<double>(view.angle) * kStepViewsDegreesToRadians;
    const double cx = static_cast<double>(view.x) + static_cast<double>(view.width) / 2.0;
    const double cy = static_cast<double>(view.y) + static_cast<double>(view.height) / 2.0;
    const double hw = static_cast<double>(view.width) / 2.0;
    const double hh = static_cast<double>(view.height) / 2.0;
    const double ex[4] = {-hw, hw, hw, -hw};
    const double ey[4] = {-hh, -hh, hh, hh};
    for (int i = 0; i < 4; ++i) {
        c.x[i] = static_cast<float>(cx + ex[i] * std::cos(t) + ey[i] * std::sin(t));
        c.y[i] = static_cast<float>(cy - ex[i] * std::sin(t) + ey[i] * std::cos(t));
    }
    return c;
}

ViewRegion MakeRegion(const StepViewCorners& corners) {
    ViewRegion r{corners, corners.x[0], corners.y[0], corners.x[0], corners.y[0], 0.0f};
    double area = 0.0;
    for (int i = 0; i < 4; ++i) {
        r.left = std::min(r.left, corners.x[i]);
        r.right = std::max(r.right, corners.x[i]);
        r.top = std::min(r.top, corners.y[i]);
        r.bottom = std::max(r.bottom, corners.y[i]);
        const int j = (i + 1) % 4;
        area += static_cast<double>(corners.x[i]) * corners.y[j] - static_cast<double>(corners.x[j]) * corners.y[i];
    }
    r.winding = area > 0.0 ? 1.0f : (area < 0.0 ? -1.0f : 0.0f);
    return r;
}

bool RegionOf(const CRunningRoom& room, int32_t index, ViewRegion* region) {
    StepViewCorners corners{};
    const StepHooks& hooks = World_Hooks().step;
    // A view without a camera (or a runner without cameras) falls back on its own rectangle,
    // from which version-2 games make the camera at room start.
    if (!(Instance_Version2Mode() && hooks.cameraViewRegion != nullptr && hooks.cameraViewRegion(index, &corners))) {
        corners = ViewCorners(room.views[index]);
    }
    *region = MakeRegion(corners);
    return true;
}

Extent ExtentOf(CInstance* instance) {
    if (instance->sprite_index >= 0 || instance->mask_index >= 0) {
        Collision_EnsureBox(instance);
        return {static_cast<float>(instance->bbox_left), static_cast<float>(instance->bbox_top),
                static_cast<float>(instance->bbox_right), static_cast<float>(instance->bbox_bottom)};
    }
    return {instance->x, instance->y, instance->x, instance->y};
}

// Whether point (px, py) lies strictly on the outer side of edge i of the region.
bool OutsideEdge(const ViewRegion& r, int i, float px, float py) {
    const int j = (i + 1) % 4;
    const double ex = static_cast<double>(r.corners.x[j]) - r.corners.x[i];
    const double ey = static_cast<double>(r.corners.y[j]) - r.corners.y[i];
    const double cross =
        ex * (static_cast<double>(py) - r.corners.y[i]) - ey * (static_cast<double>(px) - r.corners.x[i]);
    return cross * r.winding < 0.0;
}

bool OutsideView(const ViewRegion& r, const Extent& e) {
    if (e.right < r.left || e.left > r.right || e.bottom < r.top || e.top > r.bottom) return true;
    if (r.winding == 0.0f) return false;
    const float px[4] = {e.left, e.right, e.right, e.left};
    const float py[4] = {e.top, e.top, e.bottom, e.bottom};
    for (int edge = 0; edge < 4; ++edge) {
        bool all = true;
        for (int k = 0; k < 4 && all; ++k) all = OutsideEdge(r, edge, px[k], py[k]);
        if (all) return true;
    }
    return false;
}

bool CrossesViewBoundary(const ViewRegion& r, const Extent& e) {
    return e.left < r.left || e.right > r.right || e.top < r.top || e.bottom > r.bottom;
}

} // namespace

void Step_HandleViewEvents(CRunningRoom* room) {
    if (room == nullptr || !room->views_enabled) return;
    const uint64_t stage = Instance_BeginStage();
    for (int32_t j = 0; j < ROOM_VIEW_COUNT; ++j) {
        if (!room->views[j].visible) continue;
        ViewRegion region{};
        if (!RegionOf(*room, j, &region)) continue;
        Step_ForListedInstances(7, 40 + j, stage, [&](CInstance* instance) {
            if (OutsideView(region, ExtentOf(instance))) Event_Perform(instance, instance, 7, 40 + j);
        });
        Step_ForListedInstances(7, 50 + j, stage, [&](CInstance* instance) {
            if (CrossesViewBoundary(region, ExtentOf(instance))) Event_Perform(instance, instance, 7, 50 + j);
        });
    }
}
