#include "game/player/Player_TestSupport.h"

#include "core/Core_Hooks.h"
#include "core/Function_Table.h"
#include "core/Value_Convert.h"
#include "core/Variable_Access.h"
#include "core/Variable_Slots.h"
#include "world/Collision_Instance.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

// The current room's live instances, in list order.
std::vector<CInstance*> Live() {
    // The result is a copy of the list, so callers may create or destroy instances while going
    // through it. Marked instances are still linked in the room but are left out; without a room
    // the result is empty.
    std::vector<CInstance*> live;
    CRunningRoom* room = Room_Current();
    if (room == nullptr) return live;
    for (CInstance* instance = room->active.first; instance != nullptr; instance = instance->next) {
        if (!instance->marked) live.push_back(instance);
    }
    return live;
}

// Descendants match too, so asking for a parent object finds all its children. Without an instance
// directory nothing matches, and the doubles below then report 0.
bool IsA(const CInstance* instance, int32_t target) {
    IInstanceDirectory* directory = Core_Hooks().variables.instanceDirectory;
    return directory != nullptr && directory->IsObjectOrDescendant(instance->object_index, target);
}

BUILTIN_ROUTINE(InstanceNumberDouble) {
    int count = 0;
    if (argc >= 1) {
        for (CInstance* instance : Live()) count += IsA(instance, as_int32(args[0])) ? 1 : 0;
    }
    result = make_real(count);
}

// Tests the overlap by really moving self to the asked position, checking it against each matching
// live instance and moving it back. The answer is 1 or 0, however many instances are hit.
BUILTIN_ROUTINE(PlaceMeetingDouble) {
    bool hit = false;
    if (argc >= 3 && self != nullptr) {
        // Saved before the move; without the restore below, a mere query would leave the player at
        // the tested spot.
        const float x = self->x, y = self->y;
        self->SetPosition(static_cast<float>(as_real(args[0])), static_cast<float>(as_real(args[1])));
        for (CInstance* instance : Live()) {
            // Self is skipped because it would otherwise meet itself whenever its own object
            // matches the target.
            if (instance != self && IsA(instance, as_int32(args[2]))) hit |= Collision_Instance(self, instance, true);
        }
        self->SetPosition(x, y);
    }
    result = make_real(hit ? 1 : 0);
}

BUILTIN_ROUTINE(PlayerTestSupportInstanceChangeDouble) {
    if (argc >= 2 && self != nullptr) Command_InstanceChange(self, as_int32(args[0]), as_bool(args[1]));
    result = make_real(0);
}

std::map<std::string, TRoutine>& Originals() {
    static std::map<std::string, TRoutine> originals;
    return originals;
}

// One routine serves all spied names and learns from g_pCurrentBuiltin which one was called. The
// name is copied first, as the forwarded call may run other built-ins.
BUILTIN_ROUTINE(SpyRoutine) {
    const std::string name = g_pCurrentBuiltin != nullptr ? g_pCurrentBuiltin->name : "?";
    std::string call = name + "(";
    for (int i = 0; i < argc; ++i) call += (i > 0 ? ", " : "") + Harness_ValueText(args[i]);
    // Logged before forwarding, so calls made inside the original routine appear after the call
    // that caused them.
    Harness_CallLog().push_back(call + ")");
    const auto found = Originals().find(name);
    if (found != Originals().end() && found->second != nullptr) {
        found->second(result, self, other, argc, args);
    } else {
        // With no saved routine the call still gives a defined value: the old content of result is
        // released and replaced by 0.
        RValue_Free(result);
        result = make_real(0);
    }
}

BUILTIN_ROUTINE(PadCheck) {
    const bool held = argc >= 2 && as_int32(args[0]) == 0 && Player_Pad().held.count(as_int32(args[1])) > 0;
    result = make_real(held ? 1 : 0);
}

// Running a step does not empty the pressed set, so a test must remove a button itself or it
// counts as pressed again in the next step.
BUILTIN_ROUTINE(PadPressed) {
    const bool pressed = argc >= 2 && as_int32(args[0]) == 0 && Player_Pad().pressed.count(as_int32(args[1])) > 0;
    result = make_real(pressed ? 1 : 0);
}

BUILTIN_ROUTINE(PadAxis) {
    double value = 0;
    if (argc >= 2 && as_int32(args[0]) == 0) {
        // Axis 32785 reads axisH and 32786 reads axisV; another axis, or a pad other than 0, gives
        // 0.
        if (as_int32(args[1]) == 32785) value = Player_Pad().axisH;
        if (as_int32(args[1]) == 32786) value = Player_Pad().axisV;
    }
    result = make_real(value);
}

} // namespace

HarnessOptions Player_Options() {
    HarnessOptions options;
    options.builtins = Harness_InstanceDoubles();
    options.builtins.push_back({"instance_number", InstanceNumberDouble});
    options.builtins.push_back({"place_meeting", PlaceMeetingDouble});
    options.builtins.push_back({"instance_change", PlayerTestSupportInstanceChangeDouble});
    return options;
}

void Player_KeepFirstRoom(GameHarness& game) {
    for (int32_t object : {kObject_obj_globalize, kObject_obj_intro}) {
        for (CInstance* instance : game.Instances(object)) Command_InstanceDestroy(instance);
    }
    game.Run(1);
}

void Player_Spy(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        int32_t id = -1;
        // An unknown name is passed over silently, so a misspelt one shows up only as calls
        // missing from the log.
        if (!Function_Find(name, &id)) continue;
        const RFunction* record = Function_Record(id);
        // A second spy on the same name must stop here: SpyRoutine would be saved as its own
        // original and call itself without end. Harness_RecordCall already logs.
        if (record == nullptr || record->function == SpyRoutine || record->function == Harness_RecordCall) continue;
        Originals()[name] = record->function;
        Function_Replace(name, SpyRoutine);
    }
}

std::vector<std::string> Player_Calls(std::initializer_list<const char*> prefixes) {
    std::vector<std::string> calls;
    for (const std::string& call : Harness_CallLog()) {
        for (const char* prefix : prefixes) {
            // Matches at position 0 only. The prefix "draw_sprite" also takes in
            // "draw_sprite_ext(...)", so end it with the bracket to mean one name. The break lists
            // a call once even if several prefixes fit.
            if (call.rfind(prefix, 0) == 0) {
                calls.push_back(call);
                break;
            }
        }
    }
    return calls;
}

PadScript& Player_Pad() {
    static PadScript pad;
    return pad;
}

void Player_InstallPad() {
    Function_Replace("gamepad_button_check", PadCheck);
    Function_Replace("gamepad_button_check_pressed", PadPressed);
    Function_Replace("gamepad_axis_value", PadAxis);
}

std::vector<int32_t> Player_Ids() {
    std::vector<int32_t> ids;
    for (CInstance* instance : Live()) ids.push_back(instance->id);
    return ids;
}

// Compares ids, not pointers, since the address of a freed instance can be used again. An instance
// created and already marked for removal is not reported.
std::vector<Made> Player_MadeSince(const std::vector<int32_t>& before) {
    std::vector<CInstance*> made;
    for (CInstance* instance : Live()) {
        if (std::find(before.begin(), before.end(), instance->id) == before.end()) made.push_back(instance);
    }
    // The room's list order need not be creation order, so sorting by id gives the tests a stable
    // sequence.
    std::sort(made.begin(), made.end(), [](const CInstance* a, const CInstance* b) { return a->id < b->id; });
    std::vector<Made> records;
    for (const CInstance* i : made) {
        records.push_back({i->object_index, i->x, i->y, i->direction, i->speed, i->image_angle, i->hspeed});
    }
    return records;
}

std::string Player_Text(const Made& made) {
    char text[160];
    std::snprintf(text, sizeof text, "object %d at (%g, %g) direction %g speed %g angle %g hspeed %g", made.object,
                  made.x, made.y, made.direction, made.speed, made.imageAngle, made.hspeed);
    return text;
}

void Player_SetSelf(CInstance* instance, InstanceSlot slot, double value) {
    Variable_Instance_Set(instance, slot, make_real(value));
}

void Player_SetGlobal(GlobalSlot slot, double value) {
    Variable_Global_Set(slot, make_real(value));
}

// If no element can be reached the value is dropped without a message.
void Player_SetGlobalAt(GlobalSlot slot, int32_t index, double value) {
    RValue* element = RValue_ArrayGetRef(Variable_Global_Ref(slot), index);
    if (element != nullptr) RValue_Assign(*element, make_real(value));
}

double Player_Number(CInstance* instance, InstanceSlot slot) {
    return as_real(Variable_Instance_Get(instance, slot));
}

// A missing element gives NaN, which equals nothing, so a test comparing it fails instead of
// taking it for 0.
double Player_Element(CInstance* instance, InstanceSlot slot, int32_t index) {
    const RValue* element = RValue_ArrayElement(Variable_Instance_Ref(instance, slot), index);
    return element != nullptr ? as_real(*element) : NAN;
}
