// The background and sprite element built-ins: finding, making and destroying them, and one
// setter and one getter per field. Setters answer -1; a getter answers its field's default when
// the element is missing or of another kind.
#include "world/Layer_Builtins_Internal.h"

#include "core/Console_Output.h"
#include "core/Function_Table.h"
#include "world/Room_Chunk.h"

namespace layer_builtins {
namespace {

// How a field's value is read from a call and given back.
enum class Conversion { Bool, Real, Int, IntSigned, IntUnsigned };

// The three integer conversions share the default branch, since a call's value is read as a 32-bit
// integer in each case. Every result travels as a double, which holds any int32 exactly, so
// nothing is lost before the field setter casts it back.
double Read(Conversion conversion, const RValue* args, int index) {
    switch (conversion) {
    case Conversion::Bool:
        return ZOGetBool(args, index) ? 1 : 0;
    case Conversion::Real:
        return ZOGetFloat(args, index);
    default:
        return ZOGetInt32(args, index);
    }
}

// --- background elements --------------------------------------------------------------------------

enum class BackgroundField { Visible, HTiled, VTiled, Stretch, XScale, YScale, Blend, Alpha, Index, Speed, Sprite };

// One row per background field. The two names serve the wrong-count messages, and the conversion
// is applied by the setter alone; the getter converts through the field's own type in
// GetBackgroundField.
struct BackgroundFieldInfo {
    const char* setter;
    const char* getter;
    Conversion conversion;
    double missing; // what the getter answers without an element
};

// The enumerator's number is the row index, so the rows must keep the order of BackgroundField.
// Blend is 6, for example, and takes the seventh row, layer_background_blend. Nothing checks this
// at compile time: a row inserted out of place would give later fields the wrong names,
// conversions and defaults.
const BackgroundFieldInfo& InfoOf(BackgroundField field) {
    static const BackgroundFieldInfo info[] = {
        {"layer_background_visible", "layer_background_get_visible", Conversion::Bool, 1},
        {"layer_background_htiled", "layer_background_get_htiled", Conversion::Bool, 0},
        {"layer_background_vtiled", "layer_background_get_vtiled", Conversion::Bool, 0},
        {"layer_background_stretch", "layer_background_get_stretch", Conversion::Bool, 0},
        {"layer_background_xscale", "layer_background_get_xscale", Conversion::Real, 1},
        {"layer_background_yscale", "layer_background_get_yscale", Conversion::Real, 1},
        {"layer_background_blend", "layer_background_get_blend", Conversion::IntSigned, 0},
        {"layer_background_alpha", "layer_background_get_alpha", Conversion::Real, 0},
        {"layer_background_index", "layer_background_get_index", Conversion::Real, -1},
        {"layer_background_speed", "layer_background_get_speed", Conversion::Real, 0},
        {"layer_background_sprite", "layer_background_get_sprite", Conversion::Int, -1},
    };
    return info[static_cast<int>(field)];
}

// Takes a value that has already passed through Read with the field's conversion, and narrows it
// to the type the field stores. A new enumerator needs a case here, one in GetBackgroundField and
// a row in InfoOf, or setting it does nothing.
void SetBackgroundField(CLayerBackgroundData* d, BackgroundField field, double value) {
    switch (field) {
    case BackgroundField::Visible:
        d->visible = value != 0;
        break;
    case BackgroundField::HTiled:
        d->htiled = value != 0;
        break;
    case BackgroundField::VTiled:
        d->vtiled = value != 0;
        break;
    case BackgroundField::Stretch:
        d->stretch = value != 0;
        break;
    case BackgroundField::XScale:
        d->xscale = static_cast<float>(value);
        break;
    case BackgroundField::YScale:
        d->yscale = static_cast<float>(value);
        break;
    case BackgroundField::Blend:
        // The cast goes through int32_t first because turning a negative double straight into an
        // unsigned type is undefined. By way of the signed type it wraps, so -1 is stored as
        // 4294967295.
        d->blend = static_cast<uint32_t>(static_cast<int32_t>(value));
        break;
    case BackgroundField::Alpha:
        d->alpha = static_cast<float>(value);
        break;
    case BackgroundField::Index:
        d->image_index = static_cast<float>(value);
        break;
    case BackgroundField::Speed:
        d->image_speed = static_cast<float>(value);
        break;
    case BackgroundField::Sprite:
        d->sprite = static_cast<int32_t>(value);
        break;
    }
}

// The reverse of SetBackgroundField. Flags come back as exactly 1 or 0, and the scale, alpha,
// index and speed fields widen to double without change.
double GetBackgroundField(const CLayerBackgroundData* d, BackgroundField field) {
    switch (field) {
    case BackgroundField::Visible:
        return d->visible ? 1 : 0;
    case BackgroundField::HTiled:
        return d->htiled ? 1 : 0;
    case BackgroundField::VTiled:
        return d->vtiled ? 1 : 0;
    case BackgroundField::Stretch:
        return d->stretch ? 1 : 0;
    case BackgroundField::XScale:
        return d->xscale;
    case BackgroundField::YScale:
        return d->yscale;
    case BackgroundField::Blend:
        // Read back as signed, so a blend set to -1 is answered as -1 and not as 4294967295.
        return static_cast<int32_t>(d->blend);
    case BackgroundField::Alpha:
        return d->alpha;
    case BackgroundField::Index:
        return d->image_index;
    case BackgroundField::Speed:
        return d->image_speed;
    case BackgroundField::Sprite:
        return d->sprite;
    }
    // Reached only with a value that is no enumerator; each BackgroundField has its own case
    // above.
    return 0;
}

// Resolves the first argument as an element id in the room acted on, then narrows it by kind. Null
// stands for an unknown id, an element of another kind and an element that has no data, so callers
// need a single test before they touch a field.
CLayerBackgroundData* BackgroundDataArgument(const RValue* args) {
    auto* element =
        ElementOfKind<CLayerBackgroundElement>(ElementArgument(RoomActedOn(), args, 0), LAYER_ELEMENT_BACKGROUND);
    return element != nullptr ? element->data : nullptr;
}

// One routine is instantiated per field, which fixes the table row and the switch case at compile
// time. The result is -1 whether or not the field was written, so a script can't tell from it that
// the element was missing.
template <BackgroundField Field>
BUILTIN_ROUTINE(F_BackgroundSet) {
    const BackgroundFieldInfo& info = InfoOf(Field);
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 2, WrongCount(info.setter).c_str())) return;
    // The second argument is read only once the element is found; for a missing element its value
    // is never converted.
    if (CLayerBackgroundData* data = BackgroundDataArgument(args))
        SetBackgroundField(data, Field, Read(info.conversion, args, 1));
}

// Has two different fallbacks. A wrong argument count leaves -1, while a right count without a
// usable element gives the field's missing value: for layer_background_get_xscale that is -1 in
// the first case and 1 in the second.
template <BackgroundField Field>
BUILTIN_ROUTINE(F_BackgroundGet) {
    const BackgroundFieldInfo& info = InfoOf(Field);
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 1, WrongCount(info.getter).c_str())) return;
    // This must come after the count check, or a wrong count would answer the field's default in
    // place of -1.
    result.real = info.missing;
    if (CLayerBackgroundData* data = BackgroundDataArgument(args)) result.real = GetBackgroundField(data, Field);
}

// Finds a layer's background through its name: the element looked for is the one that carries the
// same name as the layer itself. A layer without a name therefore answers -1.
BUILTIN_ROUTINE(F_LayerBackgroundGetId) {
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 1, WrongCount("layer_background_get_id").c_str())) return;
    CLayer* layer = LayerArgument(RoomActedOn(), args, 0);
    if (layer == nullptr || layer->name == nullptr) return;
    CLayerElement* element = Layer_FindElementByName(layer, layer->name);
    // Only the one element the lookup returns is tested. If it is of another kind the answer stays
    // -1 and no further search is made.
    if (element != nullptr && element->kind == LAYER_ELEMENT_BACKGROUND) result.real = element->id;
}

// Serves both exists built-ins. The name is a two-way choice, so a third kind instantiated here
// would report itself as layer_sprite_exists. The null last argument means no console line is
// written for a layer that isn't found.
template <int32_t Kind>
BUILTIN_ROUTINE(F_ElementExists) {
    ElementExists(result, argc, args, Kind,
                  Kind == LAYER_ELEMENT_BACKGROUND ? "layer_background_exists" : "layer_sprite_exists", nullptr);
}

// Takes the layer and the sprite, and answers what Layer_AddElement returns, or -1 when nothing
// was made. Without a room it ends silently; only a missing layer writes a console line.
BUILTIN_ROUTINE(F_LayerBackgroundCreate) {
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 2, WrongCount("layer_background_create").c_str())) return;
    CRoom* room = RoomActedOn();
    if (room == nullptr) return;
    CLayer* layer = LayerArgument(room, args, 0);
    if (layer == nullptr) {
        Console("layer_background_create() - could not find specified layer in current room");
        return;
    }
    auto* element = static_cast<CLayerBackgroundElement*>(ElementPool_New(LAYER_ELEMENT_BACKGROUND));
    // The element's fields live in this separate data object, which BackgroundDataArgument later
    // returns. It has to be attached, with its sprite set, before the element joins the layer, so
    // that whatever handles the element from then on finds it filled.
    element->data = new CLayerBackgroundData();
    element->data->sprite = ZOGetInt32(args, 1);
    // The room may be a target room and not the one being played, so the call also passes whether
    // it is the running one.
    result.real = Layer_AddElement(room, layer, element, Layer_IsRunningRoom(room));
}

// The kind isn't checked: DestroyElement takes an element of any kind, so a sprite element's id
// given here removes that sprite element.
BUILTIN_ROUTINE(F_LayerBackgroundDestroy) {
    DestroyElement(result, argc, args, "layer_background_destroy");
}

// --- sprite elements --------------------------------------------------------------------------------

enum class SpriteField { Sprite, Index, Speed, XScale, YScale, Angle, Blend, Alpha, X, Y };

// The sprite counterpart of BackgroundFieldInfo, with the names used for the wrong-count messages.
struct SpriteFieldInfo {
    const char* setter;
    const char* getter;
    Conversion conversion;
    // Answered by the getter when no sprite element is found and also when the argument count is
    // wrong.
    double missing;
};

// Indexed by enumerator like the background table, so the rows must follow the order of
// SpriteField: Angle is 5 and takes the sixth row.
const SpriteFieldInfo& InfoOf(SpriteField field) {
    static const SpriteFieldInfo info[] = {
        {"layer_sprite_change", "layer_sprite_get_sprite", Conversion::Int, -1},
        {"layer_sprite_index", "layer_sprite_get_index", Conversion::Real, -1},
        {"layer_sprite_speed", "layer_sprite_get_speed", Conversion::Real, 0},
        {"layer_sprite_xscale", "layer_sprite_get_xscale", Conversion::Real, 1},
        {"layer_sprite_yscale", "layer_sprite_get_yscale", Conversion::Real, 1},
        {"layer_sprite_angle", "layer_sprite_get_angle", Conversion::Real, 0},
        {"layer_sprite_blend", "layer_sprite_get_blend", Conversion::IntUnsigned, 0},
        {"layer_sprite_alpha", "layer_sprite_get_alpha", Conversion::Real, 0},
        {"layer_sprite_x", "layer_sprite_get_x", Conversion::Real, 0},
        {"layer_sprite_y", "layer_sprite_get_y", Conversion::Real, 0},
    };
    return info[static_cast<int>(field)];
}

// Maps a float field to its address, so that setter and getter share one switch. The pointer leads
// into the element itself and is good only as long as the element lives.
float* SpriteFloat(CLayerSpriteElement* s, SpriteField field) {
    switch (field) {
    case SpriteField::Index:
        return &s->image_index;
    case SpriteField::Speed:
        return &s->image_speed;
    case SpriteField::XScale:
        return &s->xscale;
    case SpriteField::YScale:
        return &s->yscale;
    case SpriteField::Angle:
        return &s->angle;
    case SpriteField::Alpha:
        return &s->alpha;
    case SpriteField::X:
        return &s->x;
    case SpriteField::Y:
        return &s->y;
    // Sprite and Blend are integers and end up here; null tells the caller to handle them by name.
    // Any other field left out of the cases would be treated as Blend by both callers.
    default:
        return nullptr;
    }
}

// Sprite elements hold their fields directly, so unlike the background version there is no inner
// data pointer to follow.
CLayerSpriteElement* SpriteArgument(const RValue* args) {
    return ElementOfKind<CLayerSpriteElement>(ElementArgument(RoomActedOn(), args, 0), LAYER_ELEMENT_SPRITE);
}

// Answers -1 on every path, as the background setter does, and leaves everything untouched when
// the element isn't found.
template <SpriteField Field>
BUILTIN_ROUTINE(F_SpriteSet) {
    const SpriteFieldInfo& info = InfoOf(Field);
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 2, WrongCount(info.setter).c_str())) return;
    CLayerSpriteElement* s = SpriteArgument(args);
    if (s == nullptr) return;
    // Three routes: a float field is written through its address, Sprite as a signed integer, and
    // what remains is Blend, whose bits are kept as unsigned so that -1 becomes 4294967295.
    if (float* f = SpriteFloat(s, Field))
        *f = ZOGetFloat(args, 1);
    else if (Field == SpriteField::Sprite)
        s->sprite = ZOGetInt32(args, 1);
    else
        s->blend = static_cast<uint32_t>(ZOGetInt32(args, 1));
}

// The default is stored before the count check, so a wrong count also answers it:
// layer_sprite_get_xscale gives 1 there, where the background getter gives -1.
template <SpriteField Field>
BUILTIN_ROUTINE(F_SpriteGet) {
    const SpriteFieldInfo& info = InfoOf(Field);
    RValue_SetReal(result, info.missing);
    if (!CountIs(argc, 1, WrongCount(info.getter).c_str())) return;
    CLayerSpriteElement* s = SpriteArgument(args);
    if (s == nullptr) return;
    // Follows the same three routes as the setter. Blend is widened as stored, without the signed
    // cast that the background getter applies.
    if (float* f = SpriteFloat(s, Field))
        result.real = *f;
    else if (Field == SpriteField::Sprite)
        result.real = s->sprite;
    else
        result.real = static_cast<double>(s->blend);
}

// Looks the element up by layer and element name, where the background version relies on the
// layer's own name. A match of another kind answers -1.
BUILTIN_ROUTINE(F_LayerSpriteGetId) {
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 2, WrongCount("layer_sprite_get_id").c_str())) return;
    CLayer* layer = LayerArgument(RoomActedOn(), args, 0);
    CLayerElement* element = Layer_FindElementByName(layer, ZOGetString(args, 1));
    if (element != nullptr && element->kind == LAYER_ELEMENT_SPRITE) result.real = element->id;
}

// The arguments are layer, x, y and sprite: a call with (layer, 32, 64, 5) places sprite 5 at 32,
// 64. A missing room ends it silently, a missing layer with a console line.
BUILTIN_ROUTINE(F_LayerSpriteCreate) {
    RValue_SetReal(result, -1);
    if (!CountIs(argc, 4, WrongCount("layer_sprite_create").c_str())) return;
    CRoom* room = RoomActedOn();
    if (room == nullptr) return;
    CLayer* layer = LayerArgument(room, args, 0);
    if (layer == nullptr) {
        Console("layer_sprite_create() - could not find specified layer in current room\n");
        return;
    }
    // Position and sprite are filled in before Layer_AddElement, so the element is complete when
    // it joins the layer.
    auto* element = static_cast<CLayerSpriteElement*>(ElementPool_New(LAYER_ELEMENT_SPRITE));
    element->x = ZOGetFloat(args, 1);
    element->y = ZOGetFloat(args, 2);
    element->sprite = ZOGetInt32(args, 3);
    result.real = Layer_AddElement(room, layer, element, Layer_IsRunningRoom(room));
}

// Like the background version it doesn't check the kind, so the id of a background element is
// accepted too.
BUILTIN_ROUTINE(F_LayerSpriteDestroy) {
    DestroyElement(result, argc, args, "layer_sprite_destroy");
}

// Ties each script name to its routine. A new field needs a setter row and a getter row here
// besides its InfoOf row. Two names, layer_background_sprite and layer_background_change, share
// one setter, so a wrong count to either is reported under layer_background_sprite.
const BuiltinImpl kElementBuiltins[] = {
    {"layer_background_get_id", F_LayerBackgroundGetId},
    {"layer_background_exists", F_ElementExists<LAYER_ELEMENT_BACKGROUND>},
    {"layer_background_create", F_LayerBackgroundCreate},
    {"layer_background_destroy", F_LayerBackgroundDestroy},
    {"layer_background_visible", F_BackgroundSet<BackgroundField::Visible>},
    {"layer_background_htiled", F_BackgroundSet<BackgroundField::HTiled>},
    {"layer_background_vtiled", F_BackgroundSet<BackgroundField::VTiled>},
    {"layer_background_xscale", F_BackgroundSet<BackgroundField::XScale>},
    {"layer_background_yscale", F_BackgroundSet<BackgroundField::YScale>},
    {"layer_background_stretch", F_BackgroundSet<BackgroundField::Stretch>},
    {"layer_background_blend", F_BackgroundSet<BackgroundField::Blend>},
    {"layer_background_alpha", F_BackgroundSet<BackgroundField::Alpha>},
    {"layer_background_index", F_BackgroundSet<BackgroundField::Index>},
    {"layer_background_speed", F_BackgroundSet<BackgroundField::Speed>},
    {"layer_background_sprite", F_BackgroundSet<BackgroundField::Sprite>},
    {"layer_background_change", F_BackgroundSet<BackgroundField::Sprite>},
    {"layer_background_get_visible", F_BackgroundGet<BackgroundField::Visible>},
    {"layer_background_get_sprite", F_BackgroundGet<BackgroundField::Sprite>},
    {"layer_background_get_htiled", F_BackgroundGet<BackgroundField::HTiled>},
    {"layer_background_get_vtiled", F_BackgroundGet<BackgroundField::VTiled>},
    {"layer_background_get_xscale", F_BackgroundGet<BackgroundField::XScale>},
    {"layer_background_get_yscale", F_BackgroundGet<BackgroundField::YScale>},
    {"layer_background_get_stretch", F_BackgroundGet<BackgroundField::Stretch>},
    {"layer_background_get_blend", F_BackgroundGet<BackgroundField::Blend>},
    {"layer_background_get_alpha", F_BackgroundGet<BackgroundField::Alpha>},
    {"layer_background_get_index", F_BackgroundGet<BackgroundField::Index>},
    {"layer_background_get_speed", F_BackgroundGet<BackgroundField::Speed>},
    {"layer_sprite_get_id", F_LayerSpriteGetId},
    {"layer_sprite_exists", F_ElementExists<LAYER_ELEMENT_SPRITE>},
    {"layer_sprite_create", F_LayerSpriteCreate},
    {"layer_sprite_destroy", F_LayerSpriteDestroy},
    {"layer_sprite_change", F_SpriteSet<SpriteField::Sprite>},
    {"layer_sprite_index", F_SpriteSet<SpriteField::Index>},
    {"layer_sprite_speed", F_SpriteSet<SpriteField::Speed>},
    {"layer_sprite_xscale", F_SpriteSet<SpriteField::XScale>},
    {"layer_sprite_yscale", F_SpriteSet<SpriteField::YScale>},
    {"layer_sprite_angle", F_SpriteSet<SpriteField::Angle>},
    {"layer_sprite_blend", F_SpriteSet<SpriteField::Blend>},
    {"layer_sprite_alpha", F_SpriteSet<SpriteField::Alpha>},
    {"layer_sprite_x", F_SpriteSet<SpriteField::X>},
    {"layer_sprite_y", F_SpriteSet<SpriteField::Y>},
    {"layer_sprite_get_sprite", F_SpriteGet<SpriteField::Sprite>},
    {"layer_sprite_get_index", F_SpriteGet<SpriteField::Index>},
    {"layer_sprite_get_speed", F_SpriteGet<SpriteField::Speed>},
    {"layer_sprite_get_xscale", F_SpriteGet<SpriteField::XScale>},
    {"layer_sprite_get_yscale", F_SpriteGet<SpriteField::YScale>},
    {"layer_sprite_get_angle", F_SpriteGet<SpriteField::Angle>},
    {"layer_sprite_get_blend", F_SpriteGet<SpriteField::Blend>},
    {"layer_sprite_get_alpha", F_SpriteGet<SpriteField::Alpha>},
    {"layer_sprite_get_x", F_SpriteGet<SpriteField::X>},
    {"layer_sprite_get_y", F_SpriteGet<SpriteField::Y>},
};

} // namespace
} // namespace layer_builtins

// The table sits in an unnamed namespace, so this function is how the rest of the program gets at
// the routines.
BuiltinImplList LayerElement_Builtins() {
    return MakeBuiltinImplList(layer_builtins::kElementBuiltins);
}
