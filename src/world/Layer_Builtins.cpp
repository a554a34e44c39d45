// The layer built-ins: layers by name or id, their properties, the target room, forced draw
// depth, elements of any kind, and the instances on layers.
#include "world/Layer_Builtins_Internal.h"

#include "core/Console_Output.h"
#include "core/Function_Table.h"
#include "world/Instance_Class.h"
#include "world/Instance_Objects.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "world/Room_Table.h"
#include "world/Run_Main.h"

#include <cstring>

namespace layer_builtins {

// A target of -1 means none is set. Otherwise a running room in the target's slot wins over the
// room resource of the same index, so changes reach the live room when there is one. A target that
// matches neither falls through to the current room without a message.
CRoom* RoomActedOn() {
    const int32_t target = Room_TargetRoom();
    if (target != -1) {
        if (CRunningRoom* running = Run_RoomSlot(target)) return running;
        if (CRoom* resource = Room_Data(target)) return resource;
    }
    return Room_Current();
}

// On false the caller returns at once, so whatever it put in the result before this check is what
// the script gets.
bool CountIs(int argc, int wanted, const char* message) {
    if (argc == wanted) return true;
    Error_Display(message, false);
    return false;
}

// Builds the usual message, so "layer_x" gives "layer_x() - wrong number of arguments". Callers
// that take c_str() of the returned temporary do so inside the CountIs call, where the string is
// still alive.
std::string WrongCount(const char* name) {
    return std::string(name) + "() - wrong number of arguments";
}

// The text goes through "%s", so a percent sign in it is printed and not read as a format.
void Console(const char* text) {
    g_DebugConsole->Output("%s", text);
}

// The type of the value decides: a string is looked up as a name, anything else is converted to an
// integer id. The string "5" therefore finds a layer named "5", not the layer with id 5.
CLayer* LayerArgument(CRoom* room, const RValue* args, int index) {
    if (is_string(args[index])) return Layer_FindByName(room, ZOGetString(args, index));
    return Layer_FindById(room, ZOGetInt32(args, index));
}

CLayerElement* ElementArgument(CRoom* room, const RValue* args, int index, CLayer** owner) {
    return Layer_FindElement(room, ZOGetInt32(args, index), owner);
}

// Replaces the result with an array in the order of `ids`. The loop tests before it decrements, so
// three ids are written at 2, 1 and 0, the unsigned index never wraps inside the body, and an
// empty vector leaves an empty array.
void SetIds(RValue& result, const std::vector<int32_t>& ids) {
    RValue_Free(result);
    result = make_array();
    for (size_t i = ids.size(); i-- > 0;) RefArray_SetValue(result, make_real(ids[i]), static_cast<int32_t>(i));
}

// The old result is released first, so `text` must not point into it. Null text becomes an empty
// string.
void SetString(RValue& result, const char* text) {
    RValue_Free(result);
    RValue_InitString(result, text != nullptr ? text : "");
}

// The result is -1 whether or not an element was removed. A dynamic layer that the removal leaves
// empty is destroyed with it; other layers stay, even when empty.
void DestroyElement(RValue& result, int argc, RValue* args, const char* name) {
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 1, WrongCount(name).c_str())) return;
    CRoom* room = RoomActedOn();
    CLayer* owner = nullptr;
    CLayerElement* element = ElementArgument(room, args, 0, &owner);
    if (element == nullptr || owner == nullptr) return;
    // The id is kept because the layer is found again by it after the removal, so nothing below
    // depends on `owner` still being valid.
    const int32_t owner_id = owner->id;
    Layer_RemoveElement(room, owner, element, false);
    CLayer* layer = Layer_FindById(room, owner_id);
    if (layer != nullptr && layer->dynamic && layer->count == 0) Layer_Destroy(room, owner_id);
}

// Answers 1 only when the element is on the given layer and has the wanted kind; an element of
// another kind with the same id answers 0. A null `not_found` makes a missing layer silent.
void ElementExists(RValue& result, int argc, RValue* args, int32_t kind, const char* name, const char* not_found) {
    RValue_SetReal(result, 0);
    if (!CountIs(argc, 2, WrongCount(name).c_str())) return;
    CLayer* layer = LayerArgument(RoomActedOn(), args, 0);
    if (layer == nullptr) {
        if (not_found != nullptr) Console(not_found);
        return;
    }
    CLayerElement* element = Layer_FindElementInLayer(layer, ZOGetInt32(args, 1));
    if (element != nullptr && element->kind == kind) result.real = 1;
}

} // namespace layer_builtins

namespace layer_builtins {
namespace {

// The layer of argument 0 for a function with `wanted` arguments, after the count check; the
// console line (when given) for a layer that is not found.
CLayer* LayerFor(RValue& result, double initial, int argc, RValue* args, int wanted, const std::string& wrong_count,
                 const char* not_found, CRoom** room_out = nullptr) {
    // The default is stored before any check, so a caller can simply return on null and the script
    // receives `initial`.
    RValue_SetReal(result, initial);
    if (!CountIs(argc, wanted, wrong_count.c_str())) return nullptr;
    CRoom* room = RoomActedOn();
    // Handed out before the layer is looked up, so the caller works on the same room the layer
    // came from and need not resolve the target again.
    if (room_out != nullptr) *room_out = room;
    // A missing room is silent; `not_found` is printed only when there is a room but no such
    // layer.
    if (room == nullptr) return nullptr;
    CLayer* layer = LayerArgument(room, args, 0);
    if (layer == nullptr && not_found != nullptr) Console(not_found);
    return layer;
}

// Takes the argument as a name only, unlike the functions that go through LayerArgument. An
// unknown name answers -1 without a message.
BUILTIN_ROUTINE(F_LayerGetId) {
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 1, "layer_get_id() - wrong number of arguments")) return;
    const char* name = ZOGetString(args, 0);
    CRoom* room = RoomActedOn();
    if (name == nullptr || room == nullptr) return;
    if (CLayer* layer = Layer_FindByName(room, name)) result.real = layer->id;
}

// The answer is an array on every path. Layers come in the manager's list order, dynamic ones
// included: with ids 1, 2, 3 at depths 100, 0, 100, asking for 100 gives [1, 3].
BUILTIN_ROUTINE(F_LayerGetIdAtDepth) {
    std::vector<int32_t> ids;
    if (argc != 1) {
        Error_Display("layer_get_id_at_depth() - takes a single argument", false);
    } else if (CLayerManager* m = Layer_Manager(RoomActedOn())) {
        const int32_t depth = ZOGetInt32(args, 0);
        for (CLayer* layer = m->first; layer != nullptr; layer = layer->next)
            if (layer->depth == depth) ids.push_back(layer->id);
    }
    // No match, no manager and a wrong argument count all end here with an empty list and answer
    // [-1], so a script can read entry 0 without checking the length.
    if (ids.empty()) ids.push_back(-1);
    SetIds(result, ids);
}

// A layer may itself have depth -1, so the console line is what tells a missing layer from that
// depth.
BUILTIN_ROUTINE(F_LayerGetDepth) {
    CLayer* layer = LayerFor(result, -1, argc, args, 1, WrongCount("layer_get_depth"),
                             "layer_get_depth() - layer not found in current room\n");
    if (layer != nullptr) result.real = layer->depth;
}

// The name is optional and reaches Layer_CreateNamed as null when it is left out. Arguments after
// the second are ignored, and a failed creation leaves the -1.
BUILTIN_ROUTINE(F_LayerCreate) {
    RValue_SetReal(result, -1);
    if (argc < 1) {
        Error_Display("layer_create() - must have at least 1 argument", false);
        return;
    }
    CRoom* room = RoomActedOn();
    if (room == nullptr) return;
    const int32_t depth = ZOGetInt32(args, 0);
    const char* name = argc >= 2 ? ZOGetString(args, 1) : nullptr;
    CLayer* layer = Layer_CreateNamed(room, depth, name);
    if (layer == nullptr) {
        Error_Display("layer_create() - can't create layer", false);
        return;
    }
    result.real = layer->id;
}

// The result stays -1 after a successful destruction too; only the console line marks a missing
// layer.
BUILTIN_ROUTINE(F_LayerDestroy) {
    CRoom* room = nullptr;
    CLayer* layer = LayerFor(result, -1, argc, args, 1, WrongCount("layer_destroy"),
                             "layer_destroy() - layer not found in current room\n", &room);
    if (layer != nullptr) Layer_Destroy(room, layer->id);
}

BUILTIN_ROUTINE(F_LayerDestroyInstances) {
    CRoom* room = nullptr;
    CLayer* layer = LayerFor(result, -1, argc, args, 1, "layer_destroy_instances() - takes one argument",
                             "layer_destroy_instances() - can't find specified layer\n", &room);
    if (layer == nullptr) return;
    // The ids first: destroying an instance runs its events, which may change the list.
    std::vector<int32_t> elements;
    for (CLayerElement* e = layer->first; e != nullptr; e = e->next)
        if (e->kind == LAYER_ELEMENT_INSTANCE) elements.push_back(e->id);
    // Copied now because `layer` itself may not outlast the events that the loop sets off.
    const int32_t id = layer->id;
    for (int32_t element_id : elements) {
        // Layer and element are both found again by id in each round, so an element that an
        // earlier round's events already removed is skipped.
        CLayer* current = Layer_FindById(room, id);
        CLayerElement* element = Layer_FindElementInLayer(current, element_id);
        if (element != nullptr) Layer_RemoveElement(room, current, element, true);
    }
}

// Works in two ways: in a running room the id must name an existing instance, which is moved to
// the layer; in any other room only an element carrying the id is filed. The result is -1 in both
// cases.
BUILTIN_ROUTINE(F_LayerAddInstance) {
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 2, "layer_add_instance() - wrong number of arguments")) return;
    CRoom* room = RoomActedOn();
    if (room == nullptr) return;
    CLayer* layer = LayerArgument(room, args, 0);
    if (layer == nullptr) {
        Error_Display("layer_add_instance() - could not find specified layer in current room", false);
        return;
    }
    const int32_t id = ZOGetInt32(args, 1);
    if (Layer_IsRunningRoom(room)) {
        CInstance* instance = CInstance::Find(id);
        if (instance == nullptr) {
            Error_Display("layer_add_instance() - could not find specified instance", false);
            return;
        }
        // Taken off its present layer first, so that the instance is not listed on two layers at
        // once.
        Layer_RemoveInstance(room, instance);
        Layer_AddInstance(room, layer, instance);
        return;
    }
    // A room that is not running: an unprepared element for the id, there until the room starts.
    if (Layer_GetInstanceLayerId(room, id) != -1)
        Layer_RemoveInstanceIdFromLayer(room, Layer_FindById(room, Layer_GetInstanceLayerId(room, id)), id);
    // Looked up again because the removal above may have changed the room's layers since `layer`
    // was found.
    layer = LayerArgument(room, args, 0);
    if (layer == nullptr) return;
    auto* element = static_cast<CLayerInstanceElement*>(ElementPool_New(LAYER_ELEMENT_INSTANCE));
    element->instance_id = id;
    // Element ids come from one global counter shared by all rooms, and the id is set before
    // linking so the element enters the list complete.
    element->id = Layer_Globals().next_element_id++;
    Layer_LinkElement(room, layer, element, false);
}

// The second argument is an instance id from INSTANCE_ID_FIRST upwards, else an object index. A
// match answers 1; otherwise the initial -1 stands.
BUILTIN_ROUTINE(F_LayerHasInstance) {
    CLayer* layer = LayerFor(result, -1, argc, args, 2, WrongCount("layer_has_instance"),
                             "layer_has_instance() - could not find specified layer in current room\n");
    if (layer == nullptr) return;
    const int32_t value = ZOGetInt32(args, 1);
    if (value >= INSTANCE_ID_FIRST) {
        CInstance* instance = CInstance::Find(value);
        if (instance == nullptr) {
            Console("layer_has_instance() - could not find specified instance\n");
            return;
        }
        // The instance's own fields settle the question without walking the list. Both are needed:
        // `layer` says which layer, `on_layer` whether the instance is on it now.
        if (instance->on_layer == 1 && instance->layer == layer->id) result.real = 1;
        return;
    }
    for (CLayerElement* e = layer->first; e != nullptr; e = e->next) {
        if (e->kind != LAYER_ELEMENT_INSTANCE) continue;
        const CInstance* instance = static_cast<CLayerInstanceElement*>(e)->instance;
        // Descendants count, so asking for a parent object finds an instance of its child.
        // Elements that carry only an id have a null instance and are passed over.
        if (instance != nullptr && Instance_ObjectIsOrDescends(instance->object_index, value)) {
            result.real = 1;
            return;
        }
    }
}

BUILTIN_ROUTINE(F_LayerSetVisible) {
    CLayer* layer = LayerFor(result, -1, argc, args, 2, WrongCount("layer_set_visible"),
                             "layer_set_visible() - could not find specified layer in current room\n");
    if (layer != nullptr) layer->visible = ZOGetBool(args, 1);
}

BUILTIN_ROUTINE(F_LayerGetVisible) {
    CLayer* layer = LayerFor(result, 0, argc, args, 1, WrongCount("layer_get_visible"),
                             "layer_get_visible() - could not find specified layer in current room\n");
    if (layer != nullptr) result.real = layer->visible ? 1 : 0;
}

// A missing layer is an ordinary answer here, so no console line is given.
BUILTIN_ROUTINE(F_LayerExists) {
    CLayer* layer = LayerFor(result, 0, argc, args, 1, WrongCount("layer_exists"), nullptr);
    if (layer != nullptr) result.real = 1;
}

// Setters and getters of one layer field: setters answer -1, getters their default.
enum class LayerField { X, Y, HSpeed, VSpeed, BeginScript, EndScript, Shader };

// The general template has no body, so using a field without a specialisation fails to compile.
// The strings serve only the wrong-count messages; the names scripts call are in the table at the
// end.
template <LayerField Field>
struct LayerFieldInfo;
template <>
struct LayerFieldInfo<LayerField::X> {
    static constexpr const char* set = "layer_x";
    static constexpr const char* get = "layer_get_x";
};
template <>
struct LayerFieldInfo<LayerField::Y> {
    static constexpr const char* set = "layer_y";
    static constexpr const char* get = "layer_get_y";
};
template <>
struct LayerFieldInfo<LayerField::HSpeed> {
    static constexpr const char* set = "layer_hspeed";
    static constexpr const char* get = "layer_get_hspeed";
};
template <>
struct LayerFieldInfo<LayerField::VSpeed> {
    static constexpr const char* set = "layer_vspeed";
    static constexpr const char* get = "layer_get_vspeed";
};
template <>
struct LayerFieldInfo<LayerField::BeginScript> {
    static constexpr const char* set = "layer_script_begin";
    static constexpr const char* get = "layer_get_script_begin";
};
template <>
struct LayerFieldInfo<LayerField::EndScript> {
    static constexpr const char* set = "layer_script_end";
    static constexpr const char* get = "layer_get_script_end";
};
template <>
struct LayerFieldInfo<LayerField::Shader> {
    static constexpr const char* set = "layer_shader";
    static constexpr const char* get = "layer_get_shader";
};

// FloatField and IntField split the enum between them: for each present field one gives an address
// and the other null. A new field must be added to one of them, or its setter and getter would do
// nothing.
float* FloatField(CLayer* layer, LayerField field) {
    switch (field) {
    case LayerField::X:
        return &layer->x;
    case LayerField::Y:
        return &layer->y;
    case LayerField::HSpeed:
        return &layer->hspeed;
    case LayerField::VSpeed:
        return &layer->vspeed;
    default:
        return nullptr;
    }
}

int32_t* IntField(CLayer* layer, LayerField field) {
    switch (field) {
    case LayerField::BeginScript:
        return &layer->begin_script;
    case LayerField::EndScript:
        return &layer->end_script;
    case LayerField::Shader:
        return &layer->shader;
    default:
        return nullptr;
    }
}

// The field is a template argument, so each one gets a plain function that fits the table. Of the
// two lines below only one takes effect, and it also picks the conversion: float for positions and
// speeds, integer for scripts and the shader.
template <LayerField Field>
BUILTIN_ROUTINE(F_LayerSetField) {
    CLayer* layer = LayerFor(result, -1, argc, args, 2, WrongCount(LayerFieldInfo<Field>::set), nullptr);
    if (layer == nullptr) return;
    if (float* f = FloatField(layer, Field)) *f = ZOGetFloat(args, 1);
    if (int32_t* i = IntField(layer, Field)) *i = ZOGetInt32(args, 1);
}

template <LayerField Field>
BUILTIN_ROUTINE(F_LayerGetField) {
    // Script and shader fields default to -1 and the others to 0, so for a missing layer
    // layer_get_shader answers -1 and layer_get_x answers 0. The list must name the same fields as
    // IntField.
    constexpr bool kIndex =
        Field == LayerField::BeginScript || Field == LayerField::EndScript || Field == LayerField::Shader;
    CLayer* layer = LayerFor(result, kIndex ? -1 : 0, argc, args, 1, WrongCount(LayerFieldInfo<Field>::get), nullptr);
    if (layer == nullptr) return;
    if (float* f = FloatField(layer, Field)) result.real = *f;
    if (int32_t* i = IntField(layer, Field)) result.real = *i;
}

// The index is stored unchecked. RoomActedOn resolves it afresh on each call, so the target may
// turn from a resource into a running room between two calls.
BUILTIN_ROUTINE(F_LayerSetTargetRoom) {
    RValue_SetReal(result, 0);
    if (!CountIs(argc, 1, WrongCount("layer_set_target_room").c_str())) return;
    Room_SetTargetRoom(ZOGetInt32(args, 0));
}

// Answers the stored index, -1 when none is set, and not the room RoomActedOn would choose. After
// a wrong count the result is left as it was passed in.
BUILTIN_ROUTINE(F_LayerGetTargetRoom) {
    if (!CountIs(argc, 0, WrongCount("layer_get_target_room").c_str())) return;
    RValue_SetReal(result, Room_TargetRoom());
}

BUILTIN_ROUTINE(F_LayerResetTargetRoom) {
    RValue_SetReal(result, 0);
    if (!CountIs(argc, 0, WrongCount("layer_reset_target_room").c_str())) return;
    // -1 is the value RoomActedOn reads as no target, which brings back the current room.
    Room_SetTargetRoom(-1);
}

// A wrong count or a missing room answers the number -1; otherwise the answer is an array,
// possibly empty. Dynamic layers are left out here, although layer_get_id_at_depth does list them.
BUILTIN_ROUTINE(F_LayerGetAll) {
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 0, "layer_get_all() - doesn't take any arguments")) return;
    CRoom* room = RoomActedOn();
    if (room == nullptr) return;
    std::vector<int32_t> ids;
    if (CLayerManager* m = Layer_Manager(room))
        for (CLayer* layer = m->first; layer != nullptr; layer = layer->next)
            if (!layer->dynamic) ids.push_back(layer->id);
    SetIds(result, ids);
}

// Takes elements of every kind in list order. An empty layer gives an empty array, a missing one
// the number -1.
BUILTIN_ROUTINE(F_LayerGetAllElements) {
    CLayer* layer = LayerFor(result, -1, argc, args, 1, "layer_get_all_elements() - takes one argument",
                             "layer_get_all_elements() - can't find specified layer\n");
    if (layer == nullptr) return;
    std::vector<int32_t> ids;
    for (CLayerElement* e = layer->first; e != nullptr; e = e->next) ids.push_back(e->id);
    SetIds(result, ids);
}

// A layer without a name answers an empty string through SetString, which keeps it distinct from
// the -1 of a missing layer.
BUILTIN_ROUTINE(F_LayerGetName) {
    CLayer* layer = LayerFor(result, -1, argc, args, 1, "layer_get_name() - takes a layer name or ID", nullptr);
    if (layer != nullptr) SetString(result, layer->name);
}

BUILTIN_ROUTINE(F_LayerDepth) {
    CRoom* room = nullptr;
    CLayer* layer = LayerFor(result, -1, argc, args, 2, "layer_depth() - wrong number of parameters",
                             "layer_depth() - can't find specified layer\n", &room);
    if (layer == nullptr) return;
    const int32_t depth = ZOGetInt32(args, 1);
    // Setting the depth the layer already has changes nothing at all: instances on it whose own
    // depth differs keep theirs.
    if (depth == layer->depth) return;
    Layer_SetDepth(room, layer, depth, false);
    // Instances hold a depth of their own, as a float, so each is given the layer's new one.
    // Elements of other kinds, and those with no instance attached, are skipped.
    for (CLayerElement* e = layer->first; e != nullptr; e = e->next) {
        if (e->kind != LAYER_ELEMENT_INSTANCE) continue;
        if (CInstance* instance = static_cast<CLayerInstanceElement*>(e)->instance)
            instance->SetDepth(static_cast<float>(depth));
    }
}

// The element of argument 0 with the console lines of the element functions.
CLayerElement* ElementWithMessages(int argc, RValue* args, int wanted, const char* name, const char* wrong_count,
                                   CLayer** owner, CRoom** room_out) {
    // The result is not touched here, so callers set their default first. On a wrong count `owner`
    // and `room_out` are not written either, which is why callers start both at null.
    if (!CountIs(argc, wanted, wrong_count)) return nullptr;
    CRoom* room = RoomActedOn();
    *room_out = room;
    if (room == nullptr) {
        g_DebugConsole->Output("%s() - room is invalid\n", name);
        return nullptr;
    }
    CLayerElement* element = ElementArgument(room, args, 0, owner);
    if (element == nullptr) g_DebugConsole->Output("%s() - can't find specified element\n", name);
    return element;
}

BUILTIN_ROUTINE(F_LayerGetElementLayer) {
    RValue_SetReal(result, -1);
    CLayer* owner = nullptr;
    CRoom* room = nullptr;
    CLayerElement* element = ElementWithMessages(argc, args, 1, "layer_get_element_layer",
                                                 "layer_get_element_layer() - takes a single parameter", &owner, &room);
    if (element == nullptr) return;
    if (owner == nullptr) {
        Console("layer_get_element_layer() - element is not on a valid layer\n");
        return;
    }
    result.real = owner->id;
}

// Answers the raw LAYER_ELEMENT_ value, so renumbering those constants would change what scripts
// see.
BUILTIN_ROUTINE(F_LayerGetElementType) {
    RValue_SetReal(result, -1);
    CLayer* owner = nullptr;
    CRoom* room = nullptr;
    CLayerElement* element = ElementWithMessages(argc, args, 1, "layer_get_element_type",
                                                 "layer_get_element_type() - takes a single parameter", &owner, &room);
    if (element != nullptr) result.real = element->kind;
}

BUILTIN_ROUTINE(F_LayerElementMove) {
    RValue_SetReal(result, -1);
    CLayer* owner = nullptr;
    CRoom* room = nullptr;
    CLayerElement* element = ElementWithMessages(argc, args, 2, "layer_element_move",
                                                 "layer_element_move() - takes two parameters", &owner, &room);
    if (element == nullptr) return;
    // The target is taken by id only, not by name, and is sought in the room the element was found
    // in, so a move stays within one room.
    CLayer* target = Layer_FindById(room, ZOGetInt32(args, 1));
    if (target == nullptr) {
        Console("layer_element_move() - can't find target layer\n");
        return;
    }
    Layer_MoveElement(room, element, target);
}

// Both values are global, not kept per room or layer. The depth is stored even when forcing is
// turned off: after (false, 200) layer_is_draw_depth_forced answers 0 and layer_get_forced_depth
// 200.
BUILTIN_ROUTINE(F_LayerForceDrawDepth) {
    RValue_SetReal(result, 0);
    if (!CountIs(argc, 2, "layer_force_draw_depth() - takes two parameters")) return;
    Layer_Globals().depth_forced = ZOGetBool(args, 0);
    Layer_Globals().forced_depth = ZOGetInt32(args, 1);
}

BUILTIN_ROUTINE(F_LayerIsDrawDepthForced) {
    if (!CountIs(argc, 0, WrongCount("layer_is_draw_depth_forced").c_str())) return;
    RValue_SetReal(result, Layer_Globals().depth_forced ? 1 : 0);
}

BUILTIN_ROUTINE(F_LayerGetForcedDepth) {
    if (!CountIs(argc, 0, WrongCount("layer_get_forced_depth").c_str())) return;
    RValue_SetReal(result, Layer_Globals().forced_depth);
}

// Activation over a layer relies on the active-first order of its list; the next element is
// taken before an instance's element moves.
template <bool Activate>
BUILTIN_ROUTINE(F_InstanceLayerActivation) {
    // The result is 0 in all cases. A missing layer gives no message.
    CLayer* layer = LayerFor(result, 0, argc, args, 1,
                             WrongCount(Activate ? "instance_activate_layer" : "instance_deactivate_layer"), nullptr);
    if (layer == nullptr) return;
    if (Activate) {
        // Deactivated instances sit at the end, so the walk runs backwards and stops at the first
        // active one. With A1 A2 D3 D4 it activates D4 and D3 and ends at A2; elements of other
        // kinds are stepped over.
        for (CLayerElement* e = layer->last; e != nullptr;) {
            CLayerElement* previous = e->previous;
            CInstance* instance =
                e->kind == LAYER_ELEMENT_INSTANCE ? static_cast<CLayerInstanceElement*>(e)->instance : nullptr;
            if (instance != nullptr) {
                if (!instance->deactivated) break;
                instance->SetDeactivated(false);
                // Both directions append to the same pending list, and the flag is changed first,
                // so a reader of the list finds the new state.
                Instance_PendingActivations().Append(instance);
            }
            e = previous;
        }
    } else {
        // The mirror walk: from the front through the active instances to the first deactivated
        // one. With A1 A2 D3 it deactivates A1 and A2 and ends at D3, before reaching any that
        // have just moved behind it.
        for (CLayerElement* e = layer->first; e != nullptr;) {
            CLayerElement* next = e->next;
            CInstance* instance =
                e->kind == LAYER_ELEMENT_INSTANCE ? static_cast<CLayerInstanceElement*>(e)->instance : nullptr;
            if (instance != nullptr) {
                if (instance->deactivated) break;
                instance->SetDeactivated(true);
                Instance_PendingActivations().Append(instance);
            }
            e = next;
        }
    }
}

// Reads the stored id and not the instance pointer, so it also answers for elements that
// layer_add_instance filed in a room that is not running. A missing element or one of another kind
// answers -4.
BUILTIN_ROUTINE(F_LayerInstanceGetInstance) {
    RValue_SetReal(result, -4);
    if (!CountIs(argc, 1, "layer_instance_get_instance() - wrong number of arguments")) return;
    auto* element =
        ElementOfKind<CLayerInstanceElement>(ElementArgument(RoomActedOn(), args, 0), LAYER_ELEMENT_INSTANCE);
    if (element != nullptr) result.real = element->instance_id;
}

// Pairs each script name with its routine. The field functions and the activation pair appear once
// per template argument, so a new LayerField needs its setter and getter entered here as well.
const BuiltinImpl kLayerBuiltins[] = {
    {"layer_get_id", F_LayerGetId},
    {"layer_get_id_at_depth", F_LayerGetIdAtDepth},
    {"layer_get_depth", F_LayerGetDepth},
    {"layer_create", F_LayerCreate},
    {"layer_destroy", F_LayerDestroy},
    {"layer_destroy_instances", F_LayerDestroyInstances},
    {"layer_add_instance", F_LayerAddInstance},
    {"layer_has_instance", F_LayerHasInstance},
    {"layer_set_visible", F_LayerSetVisible},
    {"layer_get_visible", F_LayerGetVisible},
    {"layer_exists", F_LayerExists},
    {"layer_x", F_LayerSetField<LayerField::X>},
    {"layer_y", F_LayerSetField<LayerField::Y>},
    {"layer_get_x", F_LayerGetField<LayerField::X>},
    {"layer_get_y", F_LayerGetField<LayerField::Y>},
    {"layer_hspeed", F_LayerSetField<LayerField::HSpeed>},
    {"layer_vspeed", F_LayerSetField<LayerField::VSpeed>},
    {"layer_get_hspeed", F_LayerGetField<LayerField::HSpeed>},
    {"layer_get_vspeed", F_LayerGetField<LayerField::VSpeed>},
    {"layer_script_begin", F_LayerSetField<LayerField::BeginScript>},
    {"layer_script_end", F_LayerSetField<LayerField::EndScript>},
    {"layer_shader", F_LayerSetField<LayerField::Shader>},
    {"layer_get_script_begin", F_LayerGetField<LayerField::BeginScript>},
    {"layer_get_script_end", F_LayerGetField<LayerField::EndScript>},
    {"layer_get_shader", F_LayerGetField<LayerField::Shader>},
    {"layer_set_target_room", F_LayerSetTargetRoom},
    {"layer_get_target_room", F_LayerGetTargetRoom},
    {"layer_reset_target_room", F_LayerResetTargetRoom},
    {"layer_get_all", F_LayerGetAll},
    {"layer_get_all_elements", F_LayerGetAllElements},
    {"layer_get_name", F_LayerGetName},
    {"layer_depth", F_LayerDepth},
    {"layer_get_element_layer", F_LayerGetElementLayer},
    {"layer_get_element_type", F_LayerGetElementType},
    {"layer_element_move", F_LayerElementMove},
    {"layer_force_draw_depth", F_LayerForceDrawDepth},
    {"layer_is_draw_depth_forced", F_LayerIsDrawDepthForced},
    {"layer_get_forced_depth", F_LayerGetForcedDepth},
    {"instance_activate_layer", F_InstanceLayerActivation<true>},
    {"instance_deactivate_layer", F_InstanceLayerActivation<false>},
    {"layer_instance_get_instance", F_LayerInstanceGetInstance},
};

} // namespace
} // namespace layer_builtins

// The table has static storage, so the returned list may refer to its entries for as long as the
// program runs.
BuiltinImplList Layer_Builtins() {
    return MakeBuiltinImplList(layer_builtins::kLayerBuiltins);
}
