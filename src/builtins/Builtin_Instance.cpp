// The Game family's instance built-ins: creating, copying, changing and destroying instances,
// counting and finding them, and deactivating and activating them; with the fast entries that
// compiled code calls directly.
//
// Selections walk the target (self, other, all, an id, an object with its descendants and the
// instances changed into it during the current stage) and pass over destroyed and deactivated
// instances. Deactivation sets the flag at once and queues the instance; the room's lists
// follow after the current stage.
#include "builtins/Builtin_World.h"
#include "builtins/Builtin_World_Args.h"

#include "core/Function_Table.h"
#include "core/Value_Convert.h"
#include "world/Collision_Instance.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Commands.h"
#include "world/Instance_Objects.h"
#include "world/Instance_Queries.h"
#include "world/Room_Main.h"

#include <vector>

namespace {

// The values are event numbers for Event_Perform, not an order of execution: F_InstanceCopy runs
// the pre-create event (14) before the create event (0).
constexpr int32_t kInstanceEventCreate = 0;
constexpr int32_t EVENT_DESTROY = 1;
constexpr int32_t kInstanceEventPreCreate = 14;

// The caller chooses the number that stands for "nothing made". instance_create and
// instance_create_depth answer -1, while instance_create_layer answers TARGET_NOONE, so the two
// values must not be merged.
void SetId(RValue& result, const CInstance* instance, int32_t none) {
    RValue_SetReal(result, instance != nullptr ? instance->id : none);
}

// The failure result is stored first, so a call with too few arguments still returns a number. The
// script order is x, y, object, whereas the command takes the object first.
BUILTIN_ROUTINE(F_InstanceCreate) {
    RValue_SetReal(result, -1.0);
    if (argc < 3) return;
    const float x = ZOGetFloat(args, 0), y = ZOGetFloat(args, 1);
    SetId(result, Command_InstanceCreate(ZOGetInt32(args, 2), x, y), -1);
}

BUILTIN_ROUTINE(F_InstanceCreateDepth) {
    RValue_SetReal(result, -1.0);
    if (argc < 4) return;
    const float x = ZOGetFloat(args, 0), y = ZOGetFloat(args, 1);
    // The depth passes through a 32-bit integer before it becomes a float, so a fractional depth
    // does not reach the command.
    const int32_t depth = ZOGetInt32(args, 2);
    SetId(result, Command_InstanceCreateDepth(ZOGetInt32(args, 3), x, y, static_cast<float>(depth)), -1);
}

// The layer is named by a string (kind word exactly string) or by its id.
BUILTIN_ROUTINE(F_InstanceCreateLayer) {
    RValue_SetReal(result, TARGET_NOONE);
    if (argc < 4) return;
    const float x = ZOGetFloat(args, 0), y = ZOGetFloat(args, 1);
    const int32_t object = ZOGetInt32(args, 3);
    CInstance* made = args[2].kind == VALUE_STRING ? Command_InstanceCreateLayerName(object, x, y, ZOGetString(args, 2))
                                                   : Command_InstanceCreateLayer(object, x, y, ZOGetInt32(args, 2));
    SetId(result, made, TARGET_NOONE);
}

// A new instance of self's object at self's place that takes self's state and then its own id.
BUILTIN_ROUTINE(F_InstanceCopy) {
    RValue_SetReal(result, TARGET_NOONE);
    CRunningRoom* room = Room_Current();
    if (argc < 1 || self == nullptr || room == nullptr) return;
    const bool perform = ZOGetBool(args, 0);
    CInstance* copy = room->CreateInstance(self->x, self->y, self->object_index);
    // The fresh id is saved before CopyFrom and put back after it, so the new instance keeps an
    // identity of its own whatever the copying does to that field.
    const int32_t id = copy->id;
    copy->CopyFrom(self, true);
    copy->id = id;
    copy->create_done = self->create_done;
    // CopyFrom brings in state after CreateInstance has placed the instance, so the moved mark and
    // the queued depth change have to come after the copying.
    copy->MarkMoved();
    Instance_QueueDepthChange(copy);
    if (perform) {
        Event_Perform(copy, copy, kInstanceEventPreCreate, 0);
        Event_Perform(copy, copy, kInstanceEventCreate, 0);
        copy->create_done = 1;
    }
    // The saved id is returned rather than read from the copy again, because event code may have
    // run in between.
    RValue_SetReal(result, id);
}

BUILTIN_ROUTINE(F_InstanceChange) {
    if (argc < 2) return;
    const int32_t object = ZOGetInt32(args, 0);
    Command_InstanceChange(self, object, ZOGetBool(args, 1));
}

// Without the Destroy event: Clean Up only, then the mark (the destroying flag stays clear).
void DestroyWithoutEvent(CInstance* instance) {
    // The event runs while the mark is still clear, so selections made by the Clean Up code still
    // find this instance. Marking first would hide it from them.
    Event_Perform(instance, instance, 12, 0);
    instance->marked = 1;
    Instance_SetDestroyCounter(Instance_DestroyCounter() + 1);
}

// Shared by instance_destroy and its fast entry, so both choose instances and treat the perform
// flag alike. One call can destroy many instances when the target is an object or all.
void DestroySelected(CInstance* self, CInstance* other, int32_t target, bool perform) {
    Builtin_ForEachSelected(target, self, other, [perform](CInstance* i) {
        if (perform) {
            Command_InstanceDestroy(i);
        } else {
            DestroyWithoutEvent(i);
        }
    });
}

// Both arguments are optional: no arguments destroys self through Command_InstanceDestroy, while
// (id, false) takes the DestroyWithoutEvent path for that id.
BUILTIN_ROUTINE(F_InstanceDestroy) {
    const int32_t target = argc >= 1 ? ZOGetInt32(args, 0) : TARGET_SELF;
    const bool perform = argc >= 2 ? ZOGetBool(args, 1) : true;
    DestroySelected(self, other, target, perform);
}

// Stops at the first live instance, so it is cheaper than counting. The walk may hand out
// instances that are not live, which is why each one is tested here.
bool AnySelected(CInstance* self, CInstance* other, int32_t target) {
    InstanceIterator walk;
    walk.Init(target, self, other, false);
    for (CInstance* i = walk.Current(); i != nullptr; walk.Next(), i = walk.Current())
        if (Builtin_Live(i)) return true;
    return false;
}

// Self and other are settled here because Command_InstanceNumber receives only the target and has
// no way to know the two instances. Each gives 0 or 1.
int32_t CountSelected(CInstance* self, CInstance* other, int32_t target) {
    if (target == TARGET_SELF) return Builtin_Live(self) ? 1 : 0;
    if (target == TARGET_OTHER) return Builtin_Live(other) ? 1 : 0;
    return Command_InstanceNumber(target);
}

BUILTIN_ROUTINE(F_InstanceExists) {
    RValue_SetReal(result, 0.0);
    // Only the number is overwritten; the line above has already given the result its real kind.
    if (argc >= 1) result.real = AnySelected(self, other, ZOGetInt32(args, 0)) ? 1.0 : 0.0;
}

BUILTIN_ROUTINE(F_InstanceNumber) {
    RValue_SetReal(result, 0.0);
    if (argc >= 1) result.real = CountSelected(self, other, ZOGetInt32(args, 0));
}

// The n-th (from 0) live, active instance of the walk, or -4.
BUILTIN_ROUTINE(F_InstanceFind) {
    RValue_SetReal(result, TARGET_NOONE);
    if (argc < 2) return;
    const int32_t target = ZOGetInt32(args, 0), n = ZOGetInt32(args, 1);
    InstanceIterator walk;
    walk.Init(target, self, other, false);
    // Starting at -1 makes the first live instance number 0. With n = 1 and a walk of live,
    // destroyed, live, the counter goes 0, is left alone, then reaches 1, and the third instance
    // is returned. A negative n never matches, so the result stays TARGET_NOONE.
    int32_t counter = -1;
    for (CInstance* i = walk.Current(); i != nullptr; walk.Next(), i = walk.Current()) {
        if (!Builtin_Live(i)) continue;
        if (++counter == n) {
            RValue_SetReal(result, i->id);
            return;
        }
    }
}

// The id of entry i of the room's active list, -4 out of range.
BUILTIN_ROUTINE(F_InstanceIdGet) {
    RValue_SetReal(result, TARGET_NOONE);
    CRunningRoom* room = Room_Current();
    if (argc < 1 || room == nullptr) return;
    const int32_t index = ZOGetInt32(args, 0);
    // Unlike instance_find, this counts list entries without testing whether they are live. The
    // list is linked, so each call walks from its start, and a loop over all indices takes
    // quadratic time.
    if (index < 0 || index >= room->active.count) return;
    const CInstance* i = room->active.first;
    for (int32_t n = 0; n < index && i != nullptr; ++n) i = i->next;
    if (i != nullptr) RValue_SetReal(result, i->id);
}

BUILTIN_ROUTINE(F_InstanceSprite) {
    if (argc >= 1) Command_InstanceSetSprite(self, ZOGetInt32(args, 0));
}

BUILTIN_ROUTINE(F_PositionDestroy) {
    if (argc >= 2) Command_PositionDestroy(ZOGetFloat(args, 0), ZOGetFloat(args, 1));
}

BUILTIN_ROUTINE(F_PositionChange) {
    if (argc < 4) return;
    const float x = ZOGetFloat(args, 0), y = ZOGetFloat(args, 1);
    const int32_t object = ZOGetInt32(args, 2);
    Command_PositionChange(x, y, object, ZOGetBool(args, 3));
}

// ---- deactivation ------------------------------------------------------------------------------

void SetActivation(CInstance* instance, bool deactivated) {
    instance->SetDeactivated(deactivated);
    // Activations and deactivations share this queue, so the flag has to be set in either
    // direction before the instance is appended.
    Instance_PendingActivations().Append(instance);
}

// Both room lists, by flag; the visit may change flags but not the lists.
template <typename Visit>
void ForEachInRoom(CRunningRoom* room, Visit&& visit) {
    if (room == nullptr) return;
    // Both lists are needed because list moves lag behind the flags: an instance deactivated
    // earlier in the stage can still be in the active list. The next pointer is read after the
    // visit, so a visit that relinked an instance would derail the walk.
    for (InstanceList* list : {&room->active, &room->deactivated})
        for (CInstance* i = list->first; i != nullptr; i = i->next) visit(i);
}

// Sparing self works by undoing, not by skipping. If the preceding walk deactivated self, self is
// queued a second time with its flag clear again. A self that was already inactive before the call
// is activated too.
void ReactivateSelf(CInstance* self, bool not_me) {
    if (not_me && self != nullptr && !self->marked && self->deactivated) SetActivation(self, false);
}

BUILTIN_ROUTINE(F_DeactivateAll) {
    if (argc < 1) return;
    Room_DeactivateAll(Room_Current(), self, ZOGetBool(args, 0));
}

BUILTIN_ROUTINE(F_ActivateAll) {
    Room_ActivateAll(Room_Current());
}

// The live, active instances of the selection are collected (each deactivated as it is met),
// then queued.
BUILTIN_ROUTINE(F_DeactivateObject) {
    if (argc < 1) return;
    std::vector<CInstance*> collected;
    Builtin_ForEachSelected(ZOGetInt32(args, 0), self, other, [&](CInstance* i) {
        // Setting the flag during the walk keeps the collection free of duplicates, since an
        // instance reached again is no longer active and is passed over.
        i->SetDeactivated(true);
        collected.push_back(i);
    });
    for (CInstance* i : collected) Instance_PendingActivations().Append(i);
}

BUILTIN_ROUTINE(F_ActivateObject) {
    if (argc < 1) return;
    const int32_t target = ZOGetInt32(args, 0);
    // The usual selection helper cannot serve here, as it passes over deactivated instances, the
    // very ones wanted. Self and other are handled on the spot because Room_ActivateObject is
    // given only the target.
    if (target == TARGET_SELF || target == TARGET_OTHER) {
        CInstance* i = target == TARGET_SELF ? self : other;
        if (i != nullptr && !i->marked && i->deactivated) SetActivation(i, false);
        return;
    }
    Room_ActivateObject(Room_Current(), target);
}

// Reads arguments 0 to 3 without a count test, so callers must check argc first.
Room_Region ReadRegion(const RValue* args) {
    return Room_MakeRegion(ZOGetFloat(args, 0), ZOGetFloat(args, 1), ZOGetFloat(args, 2), ZOGetFloat(args, 3));
}

BUILTIN_ROUTINE(F_DeactivateRegion) {
    if (argc < 6) return;
    const Room_Region region = ReadRegion(args);
    const bool inside = ZOGetBool(args, 4), not_me = ZOGetBool(args, 5);
    Room_DeactivateRegion(Room_Current(), region, inside, self, not_me);
}

BUILTIN_ROUTINE(F_ActivateRegion) {
    if (argc < 5) return;
    const Room_Region region = ReadRegion(args);
    Room_ActivateRegion(Room_Current(), region, ZOGetBool(args, 4));
}

// Whether an instance is named by the first row of an array value: its id, its object index,
// or an existing object it descends from. Anything but an array names nothing.
bool ArrayNames(const RValue& value, const CInstance* instance) {
    if (value.kind != VALUE_ARRAY || value.arr == nullptr || value.arr->rowCount < 1) return false;
    // Only row 0 is searched; names placed in further rows of a two-dimensional array have no
    // effect.
    const ArrayRow& row = value.arr->rows[0];
    for (int32_t n = 0; n < row.length; ++n) {
        const RValue& element = row.values[n];
        double number;
        // The masked kind is used for elements, so a number carrying an extra mark still counts as
        // a number. Strings and other kinds are skipped, and the search goes on with the next
        // element.
        switch (RValue_Kind(element)) {
        case VALUE_REAL:
            number = element.real;
            break;
        case VALUE_INT32:
            number = element.i32;
            break;
        case VALUE_INT64:
            number = static_cast<double>(element.i64);
            break;
        default:
            continue;
        }
        if (number == instance->id || number == instance->object_index) return true;
        // The range is tested before the cast because converting a double that does not fit in an
        // int32_t is undefined in C++. NaN fails the test as well.
        if (number >= 0 && number < 2147483648.0) {
            const int32_t object = static_cast<int32_t>(number);
            // The round trip rejects fractions: 5.5 becomes 5, which differs from 5.5, so it does
            // not name object 5. The lookup comes before the descent test, so an index without an
            // object is never tested for descent.
            if (static_cast<double>(object) == number && Instance_Objects()->Lookup(object) != nullptr &&
                Instance_ObjectIsOrDescends(instance->object_index, object)) {
                return true;
            }
        }
    }
    return false;
}

BUILTIN_ROUTINE(F_DeactivateRegionSpecial) {
    if (argc < 8) return;
    const Room_Region region = ReadRegion(args);
    const bool inside = ZOGetBool(args, 4), not_me = ZOGetBool(args, 5);
    const RValue& keep = args[6];
    const RValue& force = args[7];
    ForEachInRoom(Room_Current(), [&](CInstance* i) {
        if (i->marked || i->deactivated) return;
        bool deactivate;
        // Force is tested before keep, so an instance named by both arrays is deactivated. The
        // region decides only for instances that neither array names.
        if (ArrayNames(force, i)) {
            deactivate = true;
        } else if (ArrayNames(keep, i)) {
            deactivate = false;
        } else {
            // With inside true, a box outside the region gives true != true, so it stays active,
            // and any other box is deactivated. With inside false the two outcomes swap.
            deactivate = Room_BoxOutsideRegion(region, Collision_Box(i)) != inside;
        }
        if (deactivate) SetActivation(i, true);
    });
    // Runs after the walk, so not_me also wins over the force array for self.
    ReactivateSelf(self, not_me);
}

// Functions are bound by these names, so a changed spelling breaks the binding, while the order of
// the rows does not set the order of the registered built-ins.
const BuiltinImpl kInstanceBuiltins[] = {
    {"instance_find", F_InstanceFind},
    {"instance_exists", F_InstanceExists},
    {"instance_number", F_InstanceNumber},
    {"instance_create", F_InstanceCreate},
    {"instance_create_depth", F_InstanceCreateDepth},
    {"instance_create_layer", F_InstanceCreateLayer},
    {"instance_copy", F_InstanceCopy},
    {"instance_change", F_InstanceChange},
    {"instance_destroy", F_InstanceDestroy},
    {"instance_sprite", F_InstanceSprite},
    {"position_destroy", F_PositionDestroy},
    {"position_change", F_PositionChange},
    {"instance_id_get", F_InstanceIdGet},
    {"instance_deactivate_all", F_DeactivateAll},
    {"instance_deactivate_object", F_DeactivateObject},
    {"instance_deactivate_region", F_DeactivateRegion},
    {"instance_activate_all", F_ActivateAll},
    {"instance_activate_object", F_ActivateObject},
    {"instance_activate_region", F_ActivateRegion},
    {"instance_deactivate_region_special", F_DeactivateRegionSpecial},
};

} // namespace

BuiltinImplList Instance_Builtins() {
    return MakeBuiltinImplList(kInstanceBuiltins);
}

// ---- fast entries ------------------------------------------------------------------------------

int32_t Direct_instance_create(float x, float y, int32_t object) {
    CInstance* made = Command_InstanceCreate(object, x, y);
    return made != nullptr ? made->id : -1;
}

// The arguments arrive as pointers, and a null one counts as omitted. A null first argument with a
// second one present therefore means self with the given perform choice.
void Direct_instance_destroy(CInstance* self, CInstance* other, int count, RValue** args) {
    const int32_t target = count > 0 && args[0] != nullptr ? RValue_AsInt32(*args[0]) : TARGET_SELF;
    const bool perform = count >= 2 && args[1] != nullptr ? RValue_AsBool(*args[1]) : true;
    DestroySelected(self, other, target, perform);
}

bool Direct_instance_exists(CInstance* self, CInstance* other, int32_t target) {
    return AnySelected(self, other, target);
}

// Uses the same helper as instance_number, so a direct call and a call by name cannot give
// different counts.
int32_t Direct_instance_number(CInstance* self, CInstance* other, int32_t target) {
    return CountSelected(self, other, target);
}

void Direct_instance_change(CInstance* self, int32_t object, bool perform) {
    Command_InstanceChange(self, object, perform);
}
