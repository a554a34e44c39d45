// Bounding box, sprite and image variables.
#include "resources/Sprite_Class.h"
#include "resources/Sprite_Main.h"
#include "world/Collision_Instance.h"
#include "world/Variable_Instance_Tables.h"

namespace {

// A bounding-box edge is read from a box brought up to date first.
template <int32_t CInstance::*Edge>
bool GetBoundingBox(ZOObjectBase* object, int32_t, RValue& out) {
    CInstance* instance = Variable_AsInstance(object);
    if (instance == nullptr) return BuiltIn_NoInstance(out);
    // Setters only mark the box dirty when the shape moves, so without this call a script that
    // sets x and then reads bbox_left could get the edge from before the move.
    Collision_EnsureBox(instance);
    RValue_SetReal(out, instance->*Edge);
    return true;
}

bool SetSpriteIndex(ZOObjectBase* object, int32_t, const RValue& value) {
    CInstance* instance = Variable_AsInstance(object);
    if (instance == nullptr) return false;
    // The sprite is read from the RValue itself instead of through BuiltIn_Number, and is set by
    // method so that the instance can react to the change.
    instance->SetSprite(RValue_ReadInt32(value));
    return true;
}

// -1 while the image animates, else the image shown.
bool GetImageSingle(ZOObjectBase* object, int32_t, RValue& out) {
    CInstance* instance = Variable_AsInstance(object);
    if (instance == nullptr) return BuiltIn_NoInstance(out);
    // Any speed other than exactly 0 counts as animating, a negative one included. At speed 0 the
    // index is returned with its fraction, so 2.5 reads as 2.5.
    RValue_SetReal(out, instance->image_speed != 0.0f ? -1.0 : static_cast<double>(instance->image_index));
    return true;
}

// A negative value restarts the animation; any other shows that image still.
bool SetImageSingle(ZOObjectBase* object, int32_t, const RValue& value) {
    CInstance* instance = Variable_AsInstance(object);
    if (instance == nullptr) return false;
    double number = BuiltIn_Number(value);
    // Zero and NaN both fail this test and take the branch that stops the animation.
    if (number < 0) {
        // The image index is left alone, so the animation goes on from the image shown. The
        // earlier speed is not restored: at speed 0.5 the getter gives -1, and writing that -1
        // back makes the speed 1.
        instance->image_speed = 1.0f;
    } else {
        // Both fields must change together, since a speed left over would move the image on and
        // make the getter answer -1.
        instance->image_index = static_cast<float>(number);
        instance->image_speed = 0.0f;
    }
    return true;
}

bool GetImageNumber(ZOObjectBase* object, int32_t, RValue& out) {
    CInstance* instance = Variable_AsInstance(object);
    if (instance == nullptr) return BuiltIn_NoInstance(out);
    RValue_SetReal(out, instance->GetImageNumber());
    return true;
}

// A size or origin of the instance's sprite, scaled; 0 without a sprite.
template <int32_t CSprite::*Measure, float CInstance::*Scale>
bool GetSpriteMeasure(ZOObjectBase* object, int32_t, RValue& out) {
    CInstance* instance = Variable_AsInstance(object);
    if (instance == nullptr) return BuiltIn_NoInstance(out);
    const CSprite* sprite = Sprite_Data(instance->sprite_index);
    // The sign of the scale is kept: a width of 32 reads as 48 at scale 1.5 and as -32 at scale
    // -1. The product is computed in float, then widened for the script.
    float measure = sprite != nullptr ? static_cast<float>(sprite->*Measure) * (instance->*Scale) : 0.0f;
    RValue_SetReal(out, measure);
    return true;
}

// Serves the scales and the angle, which go through instance methods instead of a plain store.
template <void (CInstance::*Method)(float)>
bool SpriteSetThrough(ZOObjectBase* object, int32_t, const RValue& value) {
    CInstance* instance = Variable_AsInstance(object);
    if (instance == nullptr) return false;
    (instance->*Method)(static_cast<float>(BuiltIn_Number(value)));
    return true;
}

bool SetImageBlend(ZOObjectBase* object, int32_t, const RValue& value) {
    CInstance* instance = Variable_AsInstance(object);
    if (instance == nullptr) return false;
    // The conversion to unsigned wraps, so -1 is stored as 4294967295. Whole numbers up to
    // 16777216 pass through the float narrowing unchanged.
    instance->image_blend = static_cast<uint32_t>(BuiltIn_RoundNarrowed(BuiltIn_Number(value)));
    return true;
}

bool SetMaskIndex(ZOObjectBase* object, int32_t, const RValue& value) {
    CInstance* instance = Variable_AsInstance(object);
    if (instance == nullptr) return false;
    // Rounded like the blend, but set by method, while the getter reads the field directly.
    instance->SetMaskIndex(BuiltIn_RoundNarrowed(BuiltIn_Number(value)));
    return true;
}

using I = CInstance;

// Widths and x offsets pair with image_xscale, heights and y offsets with image_yscale. The member
// pointers share their types, so a swapped pair would still compile. Box edges, image_number and
// sprite measures are derived on reading and have null setters.
const BuiltInVariableEntry kSpriteEntries[] = {
    {"bbox_left", &GetBoundingBox<&I::bbox_left>, nullptr},
    {"bbox_right", &GetBoundingBox<&I::bbox_right>, nullptr},
    {"bbox_top", &GetBoundingBox<&I::bbox_top>, nullptr},
    {"bbox_bottom", &GetBoundingBox<&I::bbox_bottom>, nullptr},
    {"sprite_index", &BuiltIn_GetField<&I::sprite_index>, &SetSpriteIndex},
    {"image_index", &BuiltIn_GetField<&I::image_index>, &BuiltIn_SetField<&I::image_index>},
    {"image_single", &GetImageSingle, &SetImageSingle},
    {"image_number", &GetImageNumber, nullptr},
    {"sprite_width", &GetSpriteMeasure<&CSprite::width, &I::image_xscale>, nullptr},
    {"sprite_height", &GetSpriteMeasure<&CSprite::height, &I::image_yscale>, nullptr},
    {"sprite_xoffset", &GetSpriteMeasure<&CSprite::origin_x, &I::image_xscale>, nullptr},
    {"sprite_yoffset", &GetSpriteMeasure<&CSprite::origin_y, &I::image_yscale>, nullptr},
    {"image_xscale", &BuiltIn_GetField<&I::image_xscale>, &SpriteSetThrough<&I::SetImageXScale>},
    {"image_yscale", &BuiltIn_GetField<&I::image_yscale>, &SpriteSetThrough<&I::SetImageYScale>},
    {"image_angle", &BuiltIn_GetField<&I::image_angle>, &SpriteSetThrough<&I::SetImageAngle>},
    {"image_alpha", &BuiltIn_GetField<&I::image_alpha>, &BuiltIn_SetField<&I::image_alpha>},
    {"image_blend", &BuiltIn_GetField<&I::image_blend>, &SetImageBlend},
    {"image_speed", &BuiltIn_GetField<&I::image_speed>, &BuiltIn_SetField<&I::image_speed>},
    {"mask_index", &BuiltIn_GetField<&I::mask_index>, &SetMaskIndex},
};

} // namespace

// The static entries outlive the returned table.
BuiltInVariableTable VariableInstance_SpriteTable() {
    return BuiltIn_Table(kSpriteEntries);
}
