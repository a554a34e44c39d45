// Straight-line and potential-field motion (see MotionPlanning_Linear.h).
#include "physics/MotionPlanning_Linear.h"

#include "resources/Path_Class.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/Instance_Queries.h"

#include <cmath>
#include <vector>

namespace {

constexpr int32_t TARGET_ALL = -3;
// The single-precision value of pi, as the engine's angle conversions use it.
constexpr double PI_SINGLE = 3.1415927410125732;
// Every recorded point gets this same speed.
constexpr float PATH_POINT_SPEED = 100.0f;
constexpr int32_t POTENTIAL_PATH_STALL_LIMIT = 100;

MotionPotentialSettings g_settings;

float F(double v) {
    return static_cast<float>(v);
}

// The coordinates are widened to double before they are subtracted, and just the root is rounded
// to float: (0, 0) to (30, 40) gives 50.
float Distance(float x1, float y1, float x2, float y2) {
    const double dx = static_cast<double>(x1) - x2, dy = static_cast<double>(y1) - y2;
    return F(std::sqrt(dx * dx + dy * dy));
}

// The route a path routine records, from the start point; the path, emptied, made straight and
// open, gets it when the routine ends. Its points are kept here and handed to the path once
// (the path recomputes itself for every point added to it), and its length
// is summed as the path sums it. A route holds at most MOTION_ROUTE_MOST_POINTS points: a step so
// small, or a detour so long, that it would need more fails the routine instead of running until
// memory runs out.
class MotionRoute {
public:
    // The start point goes in at once, so the list is never empty and Add can read its last point
    // without a check.
    MotionRoute(CPath* path, float x, float y) : m_path(path) { m_points.push_back(PathPoint{x, y, PATH_POINT_SPEED}); }
    // Runs on every way out of a path routine, so a failed plan also replaces the path's old
    // points with those recorded up to the failure.
    ~MotionRoute() {
        m_path->ClearPoints();
        m_path->SetKind(PATH_KIND_STRAIGHT);
        m_path->SetClosed(false);
        m_path->AddPoints(m_points.data(), m_points.size());
    }
    MotionRoute(const MotionRoute&) = delete;
    MotionRoute& operator=(const MotionRoute&) = delete;

    // False, adding nothing, when the route is full.
    bool Add(float x, float y) {
        // The start point counts towards the limit, so at most 9999 further points fit when it is
        // 10000.
        if (m_points.size() >= static_cast<size_t>(MOTION_ROUTE_MOST_POINTS)) return false;
        const PathPoint& last = m_points.back();
        const double dx = static_cast<double>(x) - last.x, dy = static_cast<double>(y) - last.y;
        // The squared distance is rounded to float before the root, and the sum is a float too.
        // PotentialPath compares this sum for equality to see whether the instance moved.
        m_length += std::sqrt(static_cast<float>(dx * dx + dy * dy));
        m_points.push_back(PathPoint{x, y, PATH_POINT_SPEED});
        return true;
    }
    float Length() const { return m_length; }

private:
    CPath* m_path;
    std::vector<PathPoint> m_points;
    float m_length = 0.0f;
};

// Remembers where an instance stood and puts it back (position, then direction) on leaving.
class PlacementGuard {
public:
    // Must be built before the first planning step, since it saves the placement of that moment.
    // It keeps the pointer, so the instance has to outlive the guard.
    explicit PlacementGuard(CInstance* instance)
        : m_instance(instance), m_x(instance->x), m_y(instance->y), m_direction(instance->direction) {}
    ~PlacementGuard() {
        m_instance->SetPosition(m_x, m_y);
        m_instance->SetDirection(m_direction);
    }
    PlacementGuard(const PlacementGuard&) = delete;
    PlacementGuard& operator=(const PlacementGuard&) = delete;

private:
    CInstance* m_instance;
    float m_x, m_y, m_direction;
};

} // namespace

const MotionPotentialSettings& Motion_GetPotentialSettings() {
    return g_settings;
}

void Motion_PotentialSettings(float maxRotation, float rotationStep, float lookAhead, bool onTheSpot) {
    g_settings.maxRotation = maxRotation < 1.0f ? 1.0f : maxRotation;
    // The lower bound of 1 also keeps the search loop in Motion_PotentialStep moving: a step of 0
    // would test the same angle without end.
    g_settings.rotationStep = rotationStep < 1.0f ? 1.0f : rotationStep;
    g_settings.lookAhead = lookAhead < 1.0f ? 1.0f : lookAhead;
    g_settings.onTheSpot = onTheSpot;
}

void Motion_ResetPotentialSettings() {
    g_settings = MotionPotentialSettings{};
}

bool Motion_IsPlaceFree(CInstance* instance, float x, float y, int32_t target, bool checkAll) {
    if (instance == nullptr) return false;
    if (target == TARGET_ALL) return checkAll ? Command_PlaceEmpty(instance, x, y) : Command_PlaceFree(instance, x, y);
    return !Command_PlaceMeeting(instance, target, x, y);
}

// Room y grows downwards while angles grow counter-clockwise, so the atan2 result is mirrored: (0,
// 0) to (10, 10) gives 45 and returns 315, and to (10, -10) gives -45 and returns 45.
float Motion_PointDirection(float x1, float y1, float x2, float y2) {
    const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    // Vertical directions are returned as exact constants, which spares them the rounding of the
    // single-precision pi; equal points end here as well.
    if (dx == 0.0) {
        if (dy > 0.0) return 270.0f;
        return dy < 0.0 ? 90.0f : 0.0f;
    }
    const double a = std::atan2(dy, dx) * 180.0 / PI_SINGLE;
    return F(a > 0.0 ? 360.0 - a : -a);
}

float Motion_AngleDifference(float a, float b) {
    // Non-finite angles would never leave the loops; they give no difference.
    if (!std::isfinite(a) || !std::isfinite(b)) return 0.0f;
    double da = a, db = b;
    // After fmod both values lie within one turn of 0, so the loops below need very few rounds to
    // bring them into 0 up to 360, even for huge angles.
    da = std::fmod(da, 360.0);
    db = std::fmod(db, 360.0);
    while (da <= 0.0) da += 360.0;
    while (da >= 360.0) da -= 360.0;
    while (db < 0.0) db += 360.0;
    while (db >= 360.0) db -= 360.0;
    // Takes the shorter way round: 350 and 10 are 340 apart, which becomes 20.
    const double d = std::fabs(db - da);
    return F(d > 180.0 ? 360.0 - d : d);
}

bool Motion_LinearStep(CInstance* instance, float gx, float gy, float step, int32_t target, bool checkAll) {
    if (instance == nullptr) return false;
    const float x = instance->x, y = instance->y;
    if (x == gx && y == gy) return true;
    const float dist = Distance(x, y, gx, gy);
    float nx = gx, ny = gy;
    // When the goal is within reach the instance lands exactly on it instead of overshooting, and
    // the division by the distance is skipped. Otherwise it goes the matching fraction of the way:
    // goal (30, 40) from (0, 0) with step 10 gives (6, 8).
    const bool reached = step >= dist;
    if (!reached) {
        nx = F(x + (static_cast<double>(gx) - x) * step / dist);
        ny = F(y + (static_cast<double>(gy) - y) * step / dist);
    }
    // A blocked place leaves both position and direction alone; Motion_LinearPath relies on the
    // unchanged position to notice that it is stuck.
    if (Motion_IsPlaceFree(instance, nx, ny, target, checkAll)) {
        instance->SetDirection(Motion_PointDirection(x, y, nx, ny));
        instance->SetPosition(nx, ny);
    }
    return reached;
}

bool Motion_LinearPath(CInstance* instance, CPath* path, float gx, float gy, float step, int32_t target,
                       bool checkAll) {
    // Written as a negation so that a NaN step is refused too.
    if (instance == nullptr || path == nullptr || !(step > 0.0f)) return false;
    // The guard is declared before the route, so on return the route is written to the path first
    // and the instance is put back afterwards.
    PlacementGuard guard(instance);
    MotionRoute route(path, instance->x, instance->y);
    for (;;) {
        const float x = instance->x, y = instance->y;
        if (Motion_LinearStep(instance, gx, gy, step, target, checkAll)) return route.Add(gx, gy);
        // No movement means the way is blocked or the step is lost in float rounding. The next
        // round would start from the same state, so the plan ends here.
        if (instance->x == x && instance->y == y) return false;
        if (!route.Add(instance->x, instance->y)) return false;
    }
}

// The instance is changed only after all three tests have passed, so a caller can try one
// direction after another from the same placement.
bool Motion_PotentialTryDirection(float direction, CInstance* instance, float step, int32_t target, bool checkAll) {
    if (instance == nullptr) return false;
    // Measured from the way the instance faces now, not from the goal direction: facing 350 with a
    // limit of 30, direction 10 is 20 away and passes.
    if (Motion_AngleDifference(direction, instance->direction) > g_settings.maxRotation) return false;
    const float r = F(direction * PI_SINGLE / 180.0);
    const double c = std::cos(static_cast<double>(r)), s = std::sin(static_cast<double>(r));
    const float x = instance->x, y = instance->y;
    const double ahead = static_cast<double>(g_settings.lookAhead) * step;
    // The sine is subtracted because y grows downwards. With look-ahead 3 and step 4 this tests
    // the point 12 pixels ahead; the places between it and the step point are not tested.
    if (!Motion_IsPlaceFree(instance, F(x + c * ahead), F(y - s * ahead), target, checkAll)) return false;
    const float sx = F(x + c * step), sy = F(y - s * step);
    if (!Motion_IsPlaceFree(instance, sx, sy, target, checkAll)) return false;
    instance->SetDirection(direction);
    instance->SetPosition(sx, sy);
    return true;
}

bool Motion_PotentialStep(CInstance* instance, float gx, float gy, float step, int32_t target, bool checkAll) {
    if (instance == nullptr) return false;
    const float x = instance->x, y = instance->y;
    if (x == gx && y == gy) return true;
    // The last step ignores the rotation limit and the look-ahead, and it counts as arrival even
    // when the goal place is taken.
    if (step >= Distance(x, y, gx, gy)) {
        if (Motion_IsPlaceFree(instance, gx, gy, target, checkAll)) {
            instance->SetDirection(Motion_PointDirection(x, y, gx, gy));
            instance->SetPosition(gx, gy);
        }
        return true;
    }
    const float goal = Motion_PointDirection(x, y, gx, gy);
    // Fans out from the goal direction, trying the smaller angle first at each offset, so the free
    // direction closest to the goal wins. With a rotation step of 10 the offsets run 0, 10, up to
    // 170. Candidates may fall below 0 or above 360; Motion_AngleDifference wraps them for its
    // test.
    for (float m = 0.0f; m < 180.0f; m += g_settings.rotationStep) {
        if (Motion_PotentialTryDirection(goal - m, instance, step, target, checkAll)) return false;
        if (Motion_PotentialTryDirection(goal + m, instance, step, target, checkAll)) return false;
    }
    // Turning in place brings other directions within the max rotation for the next call; without
    // it a boxed-in instance would test the same candidates again.
    if (g_settings.onTheSpot) instance->SetDirection(instance->direction + g_settings.maxRotation);
    return false;
}

bool Motion_PotentialPath(CInstance* instance, CPath* path, float gx, float gy, float step, float factor,
                          int32_t target, bool checkAll) {
    if (instance == nullptr || path == nullptr || factor < 1.0f || !(step > 0.0f)) return false;
    // Longest route allowed, fixed from the starting distance: 100 pixels with factor 4 allows
    // 400.
    const float limit = F(static_cast<double>(Distance(instance->x, instance->y, gx, gy)) * factor);
    PlacementGuard guard(instance);
    MotionRoute route(path, instance->x, instance->y);
    float previous = 0.0f;
    int32_t unchanged = 0;
    for (;;) {
        if (Motion_PotentialStep(instance, gx, gy, step, target, checkAll)) return route.Add(gx, gy);
        // A turn on the spot records the same point again, which uses up room in the route but
        // leaves its length unchanged.
        if (!route.Add(instance->x, instance->y)) return false;
        const float length = route.Length();
        if (length > limit) return false;
        // Rounds without movement are tolerated because the instance may need several turns to
        // face a free way; at 30 degrees a full circle takes 12. The 101st such round in a row
        // gives up, and any movement restarts the count.
        if (length == previous) {
            if (++unchanged > POTENTIAL_PATH_STALL_LIMIT) return false;
        } else {
            unchanged = 0;
        }
        previous = length;
    }
}
