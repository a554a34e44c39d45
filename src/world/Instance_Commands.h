// The subsystem side of the instance and room built-ins: creating, destroying and changing
// instances, moving between rooms, the contact, outside, bounce, snap and wrap motions, and
// the iterator over the instances a target names.
//
// Targets: -1 self, -2 other, -3 all, an instance id (100000 or more), else an object index
// (the object and its descendants). Every id and index coming from a script is checked
// before use; a missing one gives a runtime report (where the command has one) and null.
#pragma once

#include <cstdint>

class CInstance;

// ---- creation, destruction, change -----------------------------------------------------

// A new instance of `object` at (x, y) in the current room, after its Pre-Create and Create
// events; null (with a non-fatal report for a missing object) when none can be made.
CInstance* Command_InstanceCreate(int32_t object, float x, float y);
CInstance* Command_InstanceCreateDepth(int32_t object, float x, float y, float depth);
// The same on a layer of the current room, at the layer's depth: by id (a missing layer writes
// "Specified layer does not exist" on the debug console and gives null) or by name, ignoring
// case (a missing layer is a fatal report naming it, and null).
CInstance* Command_InstanceCreateLayer(int32_t object, float x, float y, int32_t layer_id);
CInstance* Command_InstanceCreateLayerName(int32_t object, float x, float y, const char* name);
// Destroy and Clean Up run once per instance, however often it is destroyed.
void Command_InstanceDestroy(CInstance* instance);
// Changes the instance into `object`; with `perform` its Destroy and Clean Up events run
// before (unless it is already destroyed) and Pre-Create and Create after.
void Command_InstanceChange(CInstance* instance, int32_t object, bool perform);
// Gives the instance a sprite; a missing sprite is a non-fatal report and changes nothing.
void Command_InstanceSetSprite(CInstance* instance, int32_t sprite);

// ---- rooms -----------------------------------------------------------------------------

// Sets the new-room code to `room` (transition kind 0); a missing room is a fatal report and
// the code becomes -400.
void Command_RoomGoto(int32_t room);
// The previous (next) room of the room order from `current`; at the first (last) room, or
// for a room outside the order, a fatal report and -400.
void Command_RoomGotoPreviousFrom(int32_t current);
void Command_RoomGotoNextFrom(int32_t current);
void Command_RoomRestartFrom(int32_t current);
// The same from the running room.
void Command_RoomGotoPrevious();
void Command_RoomGotoNext();
void Command_RoomRestart();

// ---- places ----------------------------------------------------------------------------

// Whether the instance placed at (x, y) meets no other live, active instance (precise); it
// returns to where it was.
bool Command_PlaceEmpty(CInstance* self, float x, float y);
// The same counting only solid instances.
bool Command_PlaceFree(CInstance* self, float x, float y);

// ---- motion ----------------------------------------------------------------------------

// Rounds x to a multiple of h (h > 0) and y to a multiple of v (v > 0), ties to even.
void Command_MoveSnap(CInstance* self, float h, float v);
// Wraps an instance that left the room in its direction of motion to the other side.
void Command_MoveWrap(CInstance* self, bool horizontal, bool vertical);
// Heads for (px, py) at `speed`.
void Command_MoveTowardsPoint(CInstance* self, float px, float py, float speed);
// Unit steps in `direction` (degrees) until the next would not be free; at most
// round(max_distance) steps, 1000 when max_distance <= 0. Nothing when it is not free now.
// `all`: every instance counts, else only solid ones.
void Command_MoveContact(CInstance* self, float direction, float max_distance, bool all);
// Unit steps while not free and steps remain; gives whether it is free at the end.
bool Command_MoveOutside(CInstance* self, float direction, float max_distance, bool all);
// Bounces against instances (all, or solid ones only), precisely by trying directions in
// 10-degree steps, else by reversing the blocked speed components.
void Command_MoveBounce(CInstance* self, bool precise, bool all);

// ---- the target iterator ---------------------------------------------------------------

// Walks the instances a target names. An object target visits its instances (with
// descendants), then the instances changed into it during the current stage and those whose
// activation changed, then (when asked) its deactivated instances.
class InstanceIterator {
public:
    void Init(int32_t target, CInstance* self, CInstance* other, bool include_deactivated);
    // The instance at the cursor, or null when the walk is over.
    CInstance* Current();
    void Next();

    // States: -1 single instance, -2 the room's active list, 0 the object's list, 1 the
    // pending object changes, 2 the pending activations, 3 the deactivated list.
    int32_t state = -1;

private:
    int32_t m_target = 0;
    int32_t m_position = 0;        // object list position (state 0), pending position (1, 2)
    CInstance* m_single = nullptr; // state -1
    CInstance* m_room = nullptr;   // state -2 cursor
    CInstance* m_deactivated = nullptr;
    bool m_deactivatedStarted = false;
    bool m_includeDeactivated = false;
    bool m_done = false;
};
