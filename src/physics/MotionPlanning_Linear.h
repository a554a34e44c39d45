// Grid-free motion planning: one step of an instance towards a goal along the straight line
// (linear step) or by searching around the goal direction for a free direction (potential
// step), and whole routes planned by repeating such steps and recording the positions in a
// path, after which the instance is put back where it was.
//
// Arithmetic is in double precision; every stored value (distances, positions, directions)
// is rounded to a 32-bit float, as the instance's fields are. Positions change only through
// CInstance::SetPosition and directions only through CInstance::SetDirection. Main thread only.
#pragma once

#include <cstdint>

class CInstance;
class CPath;

// The potential-field settings, one set per process: max rotation 30, rotation step 10,
// look-ahead 3, on-the-spot rotation on at program start; they survive rooms and restarts.
struct MotionPotentialSettings {
    float maxRotation = 30.0f;
    float rotationStep = 10.0f;
    float lookAhead = 3.0f;
    bool onTheSpot = true;
};
const MotionPotentialSettings& Motion_GetPotentialSettings();
// Each number below 1 is stored as 1.
void Motion_PotentialSettings(float maxRotation, float rotationStep, float lookAhead, bool onTheSpot);
// Back to the program-start values (tests).
void Motion_ResetPotentialSettings();

// Whether the instance may stand at (x, y): target -3 with the check-all flag: no instance at
// all; -3 without it: no solid instance; any other target: no instance the target selects.
// The instance stays where it was.
bool Motion_IsPlaceFree(CInstance* instance, float x, float y, int32_t target, bool checkAll);
// Direction from the first point to the second in float degrees 0..360 (0 for equal points).
float Motion_PointDirection(float x1, float y1, float x2, float y2);
// Unsigned difference of two angles in float degrees 0..180.
float Motion_AngleDifference(float a, float b);

// True when the instance is at the goal or the goal lies within this step (whether or not the
// instance could move there).
bool Motion_LinearStep(CInstance* instance, float gx, float gy, float step, int32_t target, bool checkAll);
bool Motion_PotentialStep(CInstance* instance, float gx, float gy, float step, int32_t target, bool checkAll);
// Tries one candidate direction: false when it is further than the max rotation from the
// instance's direction or the look-ahead or step point is not free; else the instance turns
// and moves one step.
bool Motion_PotentialTryDirection(float direction, CInstance* instance, float step, int32_t target, bool checkAll);

// The most points a planned route holds, its start included.
constexpr int32_t MOTION_ROUTE_MOST_POINTS = 10000;

// Whole routes into `path` (a straight, open path of points with speed 100). False without a
// path, for a step of 0 or less or (potential) a factor below 1, with nothing changed; else
// the result of the planning, the path keeping the points recorded so far. A route that would
// need more than MOTION_ROUTE_MOST_POINTS points fails there.
bool Motion_LinearPath(CInstance* instance, CPath* path, float gx, float gy, float step, int32_t target, bool checkAll);
bool Motion_PotentialPath(CInstance* instance, CPath* path, float gx, float gy, float step, float factor,
                          int32_t target, bool checkAll);
