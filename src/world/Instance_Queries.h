// The subsystem side of the instance query built-ins: which instances meet a point, shape or
// placed instance, which is nearest or furthest, how many a target names, and the commands that
// destroy or change every instance at a point.
//
// Targets: -3 all (the room's active list from first to last), an instance id (100000 or more),
// else an object index (its instances with descendants, in list order). The built-ins resolve
// self and other before calling; any other negative target, and an object that does not exist,
// name nothing. A query passes over instances that are destroyed (`marked`) or deactivated and
// answers the first instance found. With `notme` the calling instance is passed over, and an id
// target equal to the caller's own id answers null at once.
//
// In tree mode the rectangle, line and instance-place queries (and place_empty / place_free)
// ask the collision tree for the instances near the query and make the exact test on those
// (Collision_ChooseQueryMode picks the tree or the lists per target). The tree and the lists
// answer the same set of instances; which one comes first may differ.
#pragma once

#include <cstdint>

class CInstance;

// ---- query mode --------------------------------------------------------------------------

enum Collision_QueryMode : int32_t {
    COLLISION_QUERY_NOTHING = 0, // an object that does not exist: nothing is found
    COLLISION_QUERY_LISTS = 1,   // walk the room's or the object's list, or the one instance
    COLLISION_QUERY_TREE = 2,    // search the collision tree
};
// Lists for an id target or when tree mode is off; the tree for -3; nothing for an object that
// does not exist (and any other negative target); for an object, the lists when it has fewer
// instances (with descendants) than the level of the tree's root node, else the tree.
Collision_QueryMode Collision_ChooseQueryMode(int32_t target);

// The target test a tree query makes on each hit: -3 passes every instance, an id target the
// instance with that id, an object target an instance of the object or of a descendant. A
// negative target other than -3 writes `negative_note` as a line on the debug console and is
// then compared as an object index (so it matches nothing).
bool Collision_TreeTargetMatches(const CInstance* hit, int32_t target, const char* negative_note);

// ---- shapes and points -------------------------------------------------------------------

CInstance* Command_CollisionPoint(CInstance* self, float x, float y, int32_t target, bool precise, bool notme);
// collision_ellipse and collision_circle: the ellipse inscribed in the rectangle.
CInstance* Command_CollisionEllipse(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                    bool precise, bool notme);
CInstance* Command_CollisionRectangle(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                      bool precise, bool notme);
CInstance* Command_CollisionLine(CInstance* self, float x1, float y1, float x2, float y2, int32_t target, bool precise,
                                 bool notme);
// The first instance of the target whose mask holds the point (precise).
CInstance* Command_InstancePosition(float x, float y, int32_t target);
// Whether Command_InstancePosition finds one (position_empty answers the opposite).
bool Command_PositionOccupied(float x, float y, int32_t target);

// ---- distances and counts ----------------------------------------------------------------

// The instance whose position is nearest to (x, y) by squared distance: in double precision
// for -3, rounded to a 32-bit float for an object target. The first of equal distances wins.
// An id target, or an object without instances, gives null.
CInstance* Command_InstanceNearest(float x, float y, int32_t target);
// The same with the greatest distance.
CInstance* Command_InstanceFurthest(float x, float y, int32_t target);
// The live, active instances a target names: -3 those of the room's active list; an id 1 or 0;
// an object its instances with descendants plus the instances changed into exactly that object
// during the current stage (still waiting on the pending object changes). Instances destroyed
// or deactivated earlier in the stage are not counted.
int32_t Command_InstanceNumber(int32_t target);

// ---- placed instances --------------------------------------------------------------------

// The first instance of the target that the caller, placed at (x, y), meets (precise). The
// caller ends where it started and is filed as moved.
CInstance* Command_InstancePlace(CInstance* self, float x, float y, int32_t target);
// Whether Command_InstancePlace finds one.
bool Command_PlaceMeeting(CInstance* self, int32_t target, float x, float y);

// ---- position commands -------------------------------------------------------------------

// Destroys (as Command_InstanceDestroy) every live, active instance whose mask holds the point
// (precise) and that is not destroyed yet. Instances created by the Destroy events are not
// visited.
void Command_PositionDestroy(float x, float y);
// Changes (as Command_InstanceChange) every live, active instance whose mask holds the point
// into `object`; a missing object is the non-fatal change report and changes nothing.
void Command_PositionChange(float x, float y, int32_t object, bool perform);
