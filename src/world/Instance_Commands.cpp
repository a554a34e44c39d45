// The instance and room commands (see Instance_Commands.h).
#include "world/Instance_Commands.h"

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "resources/Sprite_Main.h"
#include "world/Collision_Instance.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Class.h"
#include "world/Instance_Objects.h"
#include "world/Object_Class.h"
#include "world/Room_Main.h"
#include "world/Room_Table.h"
#include "world/Run_Main.h"
#include "world/Variable_Global_BuiltIn.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// These selectors stay negative because Init tells targets apart by range: object indices count up
// from 0 and instance ids start at INSTANCE_ID_FIRST (100000).
constexpr int32_t TARGET_SELF = -1;
constexpr int32_t TARGET_OTHER = -2;
constexpr int32_t TARGET_ALL = -3;
constexpr double DEGREES_TO_RADIANS = 3.14159265358979323846 / 180.0;

bool ObjectExists(int32_t object) {
    return Instance_Objects()->Lookup(object) != nullptr;
}

// The index follows the text directly, so each text brings its own trailing space. A message
// longer than the buffer is cut by snprintf rather than overrunning it.
void ReportWithIndex(const char* text, int32_t index, bool fatal) {
    char message[160];
    std::snprintf(message, sizeof message, "%s%d", text, static_cast<int>(index));
    Error_ReportRuntime(message, fatal);
}

// This returns normally after requesting the end of the run, so a caller must return by itself
// before it requests another room.
void ReportFatalAndEnd(const char* message) {
    Error_ReportRuntime(message, true);
    Event_SetNewRoom(RUN_CODE_END_FATAL);
}

// Pre-create comes before create, and create_done is set only after both, so code run by either
// event still reads 0 there. The instance is its own "other" in both.
void RunCreateEvents(CInstance* instance) {
    Event_Perform(instance, instance, EVENT_PRE_CREATE, 0);
    Event_Perform(instance, instance, EVENT_CREATE, 0);
    instance->create_done = 1;
}

bool Live(const CInstance* instance) {
    return !instance->marked && !instance->deactivated;
}

// The tree callback captures nothing, so its filter values and its results travel together through
// the void pointer context.
struct PlaceHits {
    int32_t self_id;
    bool solid_only;
    std::vector<CInstance*> hits;
};

// Tree mode: the caller's box and tree entry are brought to (x, y), the tree gives the
// instances near it, and the exact test runs on those once the search is over (it may move
// entries of instances whose boxes were dirty).
bool PlaceClearInTree(CInstance* self, float x, float y, bool solid_only) {
    float old_x = self->x, old_y = self->y;
    self->SetPosition(x, y);
    // SetPosition only lists the caller as moved; the flush brings the tree up to date before the
    // query reads it.
    Collision_FlushMoved();
    PlaceHits query{self->id, solid_only, {}};
    Collision_QueryTree(
        Collision_Box(self),
        [](CInstance* hit, void* context) {
            auto* q = static_cast<PlaceHits*>(context);
            // Only the id and solid filters run during the search. Live and the exact collision
            // test wait for the loop below, where the tree is no longer being walked.
            if (hit->id != q->self_id && (!q->solid_only || hit->solid)) q->hits.push_back(hit);
            return true;
        },
        &query);
    bool clear = true;
    for (CInstance* hit : query.hits) {
        if (Live(hit) && Collision_Instance(hit, self, true)) {
            clear = false;
            break;
        }
    }
    // The break above also leads here, so the caller gets its old position back whether or not it
    // was blocked. No flush follows: its tree entry catches up at the next one.
    self->SetPosition(old_x, old_y);
    return clear;
}

// Whether the caller, placed at (x, y), meets no live, active instance of the room (only
// solid ones when `solid_only`); it is put back afterwards.
bool PlaceClear(CInstance* self, float x, float y, bool solid_only) {
    // No caller, or no current room outside tree mode, counts as clear, so code that moves while
    // the place is free is not stopped by it.
    if (self == nullptr) return true;
    if (Collision_TreeMode()) return PlaceClearInTree(self, x, y, solid_only);
    CRunningRoom* room = Room_Current();
    if (room == nullptr) return true;
    float old_x = self->x, old_y = self->y;
    self->SetPosition(x, y);
    bool clear = true;
    for (CInstance* other = room->active.first; other != nullptr; other = other->next) {
        // The caller is skipped because it would always meet itself. Live is checked here because
        // the list can still hold instances already marked as destroyed.
        if (other == self || !Live(other)) continue;
        if (solid_only && !other->solid) continue;
        if (Collision_Instance(other, self, true)) {
            clear = false;
            break;
        }
    }
    self->SetPosition(old_x, old_y);
    return clear;
}

bool Free(CInstance* self, float x, float y, bool all) {
    return all ? Command_PlaceEmpty(self, x, y) : Command_PlaceFree(self, x, y);
}

// Zero or a negative distance means up to 1000 steps of one unit. Other distances round to whole
// steps with halves away from zero: 2.5 gives 3 steps, and 0.4 gives none.
int32_t StepCount(float max_distance) {
    if (max_distance <= 0) return 1000;
    return static_cast<int32_t>(std::lround(max_distance));
}

} // namespace

// ---- creation, destruction, change -----------------------------------------------------

CInstance* Command_InstanceCreate(int32_t object, float x, float y) {
    // A missing object is reported as non-fatal and yields null, so the run goes on and callers
    // must expect a null result.
    if (!ObjectExists(object)) {
        ReportWithIndex("Creating instance for non-existing object: ", object, false);
        return nullptr;
    }
    CRunningRoom* room = Room_Current();
    if (room == nullptr) return nullptr;
    CInstance* instance = room->CreateInstance(x, y, object);
    // The create events run before the caller gets the pointer, so whatever they changed on the
    // instance, its position included, is already in effect on return.
    if (instance != nullptr) RunCreateEvents(instance);
    return instance;
}

CInstance* Command_InstanceCreateDepth(int32_t object, float x, float y, float depth) {
    if (!ObjectExists(object)) {
        ReportWithIndex("Creating instance for non-existing object: ", object, false);
        return nullptr;
    }
    CRunningRoom* room = Room_Current();
    if (room == nullptr) return nullptr;
    // The depth is handed over at creation, ahead of the create events, so a depth those events
    // set comes later and wins.
    CInstance* instance = room->CreateInstanceDepth(x, y, depth, object);
    if (instance != nullptr) RunCreateEvents(instance);
    return instance;
}

CInstance* Command_InstanceCreateLayer(int32_t object, float x, float y, int32_t layer_id) {
    if (!ObjectExists(object)) {
        ReportWithIndex("Creating instance for non-existing object: ", object, false);
        return nullptr;
    }
    CRunningRoom* room = Room_Current();
    RoomLayerRef layer;
    if (!Room_FindLayerById(room, layer_id, &layer)) {
        // An unknown layer id only prints to the console and gives null, whereas an unknown layer
        // name in the next command is a fatal error.
        g_DebugConsole->Output("Specified layer does not exist\n");
        return nullptr;
    }
    CInstance* instance = Room_CreateInstanceOnLayer(room, x, y, layer, object);
    if (instance != nullptr) RunCreateEvents(instance);
    return instance;
}

CInstance* Command_InstanceCreateLayerName(int32_t object, float x, float y, const char* name) {
    if (!ObjectExists(object)) {
        ReportWithIndex("Creating instance for non-existing object: ", object, false);
        return nullptr;
    }
    CRunningRoom* room = Room_Current();
    RoomLayerRef layer;
    if (!Room_FindLayerByName(room, name, &layer)) {
        char message[ERROR_MESSAGE_MAX];
        // A null name is printed as an empty string, because passing null to %s is undefined.
        std::snprintf(message, sizeof message, "instance_create_layer :: specified layer \"%s\" does not exist",
                      name != nullptr ? name : "");
        Error_ReportRuntime(message, true);
        return nullptr;
    }
    CInstance* instance = Room_CreateInstanceOnLayer(room, x, y, layer, object);
    if (instance != nullptr) RunCreateEvents(instance);
    return instance;
}

void Command_InstanceDestroy(CInstance* instance) {
    Event_DestroyInstance(instance);
}

void Command_InstanceChange(CInstance* instance, int32_t object, bool perform) {
    if (!ObjectExists(object)) {
        ReportWithIndex("Asking to change into non-existing object: ", object, false);
        return;
    }
    // Changing into the object it already has does nothing at all, not even events when perform is
    // set. The object check stands first, so a bad index is reported even for a null instance.
    if (instance == nullptr || instance->object_index == object) return;
    // destroy_done keeps an instance that has already been through its destroy events from getting
    // them a second time.
    if (perform && !instance->destroy_done) {
        Event_Perform(instance, instance, EVENT_DESTROY, 0);
        Event_Perform(instance, instance, EVENT_TYPE_CLEAN_UP, 0);
    }
    // The events above run while the instance still has its old object, those below with the new
    // one. Only the object and its settings switch here; the move between object lists waits for
    // RefileAfterChange.
    instance->ChangeObject(object);
    if (perform) {
        Event_Perform(instance, instance, EVENT_PRE_CREATE, 0);
        Event_Perform(instance, instance, EVENT_CREATE, 0);
    }
}

void Command_InstanceSetSprite(CInstance* instance, int32_t sprite) {
    if (!Sprite_Exists(sprite)) {
        ReportWithIndex("Setting instance to non-existing sprite: ", sprite, false);
        return;
    }
    if (instance != nullptr) instance->SetSprite(sprite);
}

// ---- rooms -----------------------------------------------------------------------------

void Command_RoomGoto(int32_t room) {
    // The request is stored before the check. For an unknown room it is replaced after the report
    // by RUN_CODE_END_FATAL, so the bad index does not remain as the requested room.
    Event_SetNewRoom(room);
    Variable_GlobalState().transition_kind = 0;
    if (!Room_Exists(room)) {
        ReportWithIndex("Unexisting room number: ", room, true);
        Event_SetNewRoom(RUN_CODE_END_FATAL);
    }
}

void Command_RoomGotoPreviousFrom(int32_t current) {
    int32_t previous = Room_Previous(current);
    // A negative result means there is no room before this one, which ends the run instead of
    // wrapping round to the last room.
    if (previous < 0) {
        ReportFatalAndEnd("Moving to previous room before the first room.");
        return;
    }
    Command_RoomGoto(previous);
}

void Command_RoomGotoNextFrom(int32_t current) {
    int32_t next = Room_Next(current);
    if (next < 0) {
        ReportFatalAndEnd("Moving to next room after the last room.");
        return;
    }
    Command_RoomGoto(next);
}

// A restart is an ordinary request for the room already running, so it passes the same existence
// check and also resets the transition.
void Command_RoomRestartFrom(int32_t current) {
    Command_RoomGoto(current);
}

void Command_RoomGotoPrevious() {
    Command_RoomGotoPreviousFrom(Run_CurrentRoomIndex());
}
void Command_RoomGotoNext() {
    Command_RoomGotoNextFrom(Run_CurrentRoomIndex());
}
void Command_RoomRestart() {
    Command_RoomRestartFrom(Run_CurrentRoomIndex());
}

// ---- places ----------------------------------------------------------------------------

bool Command_PlaceEmpty(CInstance* self, float x, float y) {
    return PlaceClear(self, x, y, false);
}

// Instances that are not solid do not block here, so a place can be free without being empty.
bool Command_PlaceFree(CInstance* self, float x, float y) {
    return PlaceClear(self, x, y, true);
}

// ---- motion ----------------------------------------------------------------------------

void Command_MoveSnap(CInstance* self, float h, float v) {
    if (self == nullptr) return;
    // An axis whose step is zero or negative keeps its coordinate. With h = 32, x = 47 gives 1.47,
    // rounds to 1 and lands on 32; x = 48 gives 1.5 and lands on 64; x = 80 gives 2.5, which
    // rounds to the even 2 and also lands on 64.
    float nx = self->x, ny = self->y;
    // nearbyint in the default rounding mode rounds ties to even.
    if (h > 0) nx = std::nearbyint(self->x / h) * h;
    if (v > 0) ny = std::nearbyint(self->y / v) * v;
    self->SetPosition(nx, ny);
}

void Command_MoveWrap(CInstance* self, bool horizontal, bool vertical) {
    CRunningRoom* room = Room_Current();
    if (self == nullptr || room == nullptr) return;
    // Without a sprite both sizes stay 0 and the instance wraps exactly by the room's size.
    float w = 0, h = 0;
    if (CSprite* sprite = Sprite_Exists(self->sprite_index) ? Sprite_Data(self->sprite_index) : nullptr) {
        w = static_cast<float>(sprite->width) * self->image_xscale;
        h = static_cast<float>(sprite->height) * self->image_yscale;
    }
    float room_w = static_cast<float>(room->width), room_h = static_cast<float>(room->height);
    float nx = self->x, ny = self->y;
    // Wrapping needs motion towards the edge that was crossed. In a room 640 wide with a sprite 32
    // wide, x = -5 moving left becomes 640 - 5 + 32 = 667. That lies past the right edge, but the
    // instance still moves left, so the next call does not send it back. Moving right, x = 650
    // becomes 650 - 640 - 32 = -22.
    if (horizontal) {
        if (self->hspeed < 0 && nx < 0)
            nx = room_w + nx + w;
        else if (self->hspeed > 0 && nx >= room_w)
            nx = nx - room_w - w;
    }
    if (vertical) {
        if (self->vspeed < 0 && ny < 0)
            ny = room_h + ny + h;
        else if (self->vspeed > 0 && ny >= room_h)
            ny = ny - room_h - h;
    }
    self->SetPosition(nx, ny);
}

void Command_MoveTowardsPoint(CInstance* self, float px, float py, float speed) {
    if (self == nullptr) return;
    // The offset to the point is first stored as a velocity, which fixes the direction; SetSpeed
    // then sets the length. In the reverse order the speed would end up as the distance to the
    // point. An offset of (3, 4) with speed 10 gives components (6, 8).
    self->SetHSpeed(px - self->x);
    self->SetVSpeed(py - self->y);
    self->SetSpeed(speed);
}

void Command_MoveContact(CInstance* self, float direction, float max_distance, bool all) {
    if (self == nullptr) return;
    double radians = static_cast<double>(direction) * DEGREES_TO_RADIANS;
    float dx = static_cast<float>(std::cos(radians));
    // The sine is negated because y grows downwards while angles turn counter-clockwise: direction
    // 90 gives dy = -1, which is up.
    float dy = static_cast<float>(-std::sin(radians));
    int32_t steps = StepCount(max_distance);
    // An instance that already overlaps something is left where it is; getting it out is the work
    // of Command_MoveOutside.
    if (!Free(self, self->x, self->y, all)) return;
    for (int32_t i = 0; i < steps; ++i) {
        float nx = self->x + dx, ny = self->y + dy;
        // The next place is tested before the move, so the instance stops at the last free place,
        // within one unit of the contact. Free puts it back after each test, so the steps add up
        // from its real position.
        if (!Free(self, nx, ny, all)) break;
        self->SetPosition(nx, ny);
    }
}

bool Command_MoveOutside(CInstance* self, float direction, float max_distance, bool all) {
    if (self == nullptr) return false;
    double radians = static_cast<double>(direction) * DEGREES_TO_RADIANS;
    float dx = static_cast<float>(std::cos(radians));
    float dy = static_cast<float>(-std::sin(radians));
    int32_t steps = StepCount(max_distance);
    // The starting place is tested first, so an instance that is already free returns true without
    // moving.
    bool free = Free(self, self->x, self->y, all);
    while (!free && steps > 0) {
        self->SetPosition(self->x + dx, self->y + dy);
        --steps;
        free = Free(self, self->x, self->y, all);
    }
    // When the steps run out, the result is false and the instance stays at the last place tried;
    // it is not put back.
    return free;
}

void Command_MoveBounce(CInstance* self, bool precise, bool all) {
    if (self == nullptr) return;
    bool collided = false;
    if (!Free(self, self->x, self->y, all)) {
        // An instance caught inside something bounces from where it was before the step, since
        // probes from the overlapping place would start out blocked.
        self->SetPosition(self->xprevious, self->yprevious);
        collided = true;
    }
    if (precise) {
        // The search works in steps of ten degrees around the rounded direction: 47 becomes 50,
        // and 45 becomes 40 because 4.5 rounds to the even 4.
        float base = std::nearbyint(self->direction / 10.0f) * 10.0f;
        // Tests the place one step of the current speed away in the given direction, without
        // leaving the instance there.
        auto free_at = [&](float angle) {
            double a = static_cast<double>(angle) * DEGREES_TO_RADIANS;
            float px = self->x + static_cast<float>(self->speed * std::cos(a));
            float py = self->y - static_cast<float>(self->speed * std::sin(a));
            return Free(self, px, py, all);
        };
        // Looks for the nearest free direction on the clockwise side, from 10 to 350 degrees off
        // base. Each blocked direction counts as a collision. If none is free, e stays at base -
        // 350.
        float e = base;
        for (int32_t i = 1; i <= 35; ++i) {
            e = base - 10.0f * static_cast<float>(i);
            if (free_at(e)) break;
            collided = true;
        }
        float f = base;
        for (int32_t i = 1; i <= 35; ++i) {
            f = base + 10.0f * static_cast<float>(i);
            if (free_at(f)) {
                // Reached with collided unset only when the starting place and the first direction
                // on both sides were free. Nothing is in the way then, and the direction stays as
                // it was, unrounded.
                if (!collided) return;
                break;
            }
            collided = true;
        }
        // e and f are the free directions along either side of the surface, and this mirrors base
        // about it. Falling at 300 onto a flat floor, the clockwise search stops at 180 and the
        // other at 360, so the result is 360 + 180 + 180 - 300 = 420, the same as 60 degrees.
        self->SetDirection(f + e + 180.0f - base);
        return;
    }
    // All three probes come before any speed changes, because a reversed component would send the
    // later ones to the wrong place.
    bool free_h = Free(self, self->x + self->hspeed, self->y, all);
    bool free_v = Free(self, self->x, self->y + self->vspeed, all);
    bool free_d = Free(self, self->x + self->hspeed, self->y + self->vspeed, all);
    if (!free_h) self->SetHSpeed(-self->hspeed);
    if (!free_v) self->SetVSpeed(-self->vspeed);
    // A corner hit: each axis is free alone but the diagonal is blocked, so both components turn
    // round, as (4, 3) to (-4, -3). Requiring both axes free keeps a component from being reversed
    // twice.
    if (free_h && free_v && !free_d) {
        self->SetHSpeed(-self->hspeed);
        self->SetVSpeed(-self->vspeed);
    }
}

// ---- the target iterator ---------------------------------------------------------------

void InstanceIterator::Init(int32_t target, CInstance* self, CInstance* other, bool include_deactivated) {
    m_target = target;
    m_position = 0;
    m_single = nullptr;
    m_room = nullptr;
    m_deactivated = nullptr;
    m_deactivatedStarted = false;
    m_includeDeactivated = include_deactivated;
    m_done = false;
    if (target == TARGET_SELF || target == TARGET_OTHER) {
        state = -1;
        // A null self or other needs no special case: Current then returns null at once and the
        // walk is empty.
        m_single = target == TARGET_SELF ? self : other;
    } else if (target == TARGET_ALL) {
        state = -2;
        CRunningRoom* room = Room_Current();
        m_room = room != nullptr ? room->active.first : nullptr;
    } else if (target >= INSTANCE_ID_FIRST) {
        state = -1;
        m_single = CInstance::Find(target);
    } else if (target >= 0 && ObjectExists(target) && Instance_Objects()->InstanceCount(target, true) > 0) {
        state = 0;
    } else if (target >= 0 && ObjectExists(target)) {
        // An object with no listed instances can still have some. ChangeObject sets object_index
        // at once but joins the new list only on refiling, so the walk starts at the pending
        // changes.
        state = 1;
    } else {
        // Negative targets other than the three above, and missing objects, name nothing.
        state = -1;
        m_done = true;
    }
}

// Returns the same instance until Next is called, though it may itself move on past entries that
// do not match and into later states. The states run 0, 1, 2, 3 and never go back. Marked
// instances are not filtered out, so callers check for those themselves.
CInstance* InstanceIterator::Current() {
    switch (state) {
    case -1:
        return m_done ? nullptr : m_single;
    case -2:
        return m_room;
    case 0:
        if (m_position < Instance_Objects()->InstanceCount(m_target, true))
            return Instance_Objects()->InstanceAt(m_target, true, m_position);
        // The list shrank under the walk: go on with the pending lists.
        state = 1;
        // The position indexes a different list in each state, so it restarts at 0 with every
        // change of state.
        m_position = 0;
        [[fallthrough]];
    case 1: {
        PendingInstanceList& changes = Instance_PendingObjectChanges();
        for (; m_position < changes.count; ++m_position)
            if (changes.items[m_position]->object_index == m_target) return changes.items[m_position];
        state = 2;
        m_position = 0;
    }
        [[fallthrough]];
    case 2: {
        PendingInstanceList& activations = Instance_PendingActivations();
        for (; m_position < activations.count; ++m_position)
            if (activations.items[m_position]->object_index == m_target) return activations.items[m_position];
        state = 3;
        m_position = 0;
    }
        [[fallthrough]];
    case 3: {
        // Without this flag the walk ends after the pending lists.
        if (!m_includeDeactivated) return nullptr;
        if (!m_deactivatedStarted) {
            // The head is read when the walk gets here rather than in Init, so the list is taken
            // as it stands after the earlier instances were handled.
            CRunningRoom* room = Room_Current();
            m_deactivated = room != nullptr ? room->deactivated.first : nullptr;
            m_deactivatedStarted = true;
        }
        for (; m_deactivated != nullptr; m_deactivated = m_deactivated->next)
            if (Instance_ObjectIsOrDescends(m_deactivated->object_index, m_target)) return m_deactivated;
        return nullptr;
    }
    default:
        return nullptr;
    }
}

void InstanceIterator::Next() {
    switch (state) {
    case -1:
        m_done = true;
        break;
    case -2:
        // The link is read only now, so the current instance must not have been deleted since
        // Current returned it.
        if (m_room != nullptr) m_room = m_room->next;
        break;
    case 0:
        ++m_position;
        // Current repeats this check, because the list can also shrink between this call and the
        // next one.
        if (m_position >= Instance_Objects()->InstanceCount(m_target, true)) {
            state = 1;
            m_position = 0;
        }
        break;
    case 1:
    case 2:
        // This steps past the returned entry only; Current skips the entries that do not match and
        // notices the end of the list.
        ++m_position;
        break;
    case 3:
        if (m_deactivated != nullptr) m_deactivated = m_deactivated->next;
        break;
    default:
        break;
    }
}
