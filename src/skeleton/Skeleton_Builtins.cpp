/*
 * Gives scripts their skeleton functions: setting and reading animations, skins, attachments,
 * bones and bounds, filling lists and drawing. Most routines look up the skeleton state of the
 * calling instance, while the list functions and most drawing functions take a sprite argument and
 * use its skeleton. Arguments pass through small readers that put a default in place of a missing
 * one, and the routine then hands the work to the state or skeleton and writes result. When there
 * is nothing to work on, the result is a fallback such as -1, 0 or an empty string, and it differs
 * between routines. The table at the end ties each script name to its routine.
 */
#include "skeleton/Skeleton_Builtins.h"

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "ds/DS_Core.h"
#include "ds/DS_List.h"
#include "resources/Sprite_Main.h"
#include "skeleton/Skeleton_Instance.h"
#include "skeleton/Skeleton_Sprite.h"
#include "world/Instance_Class.h"

#include <mutex>
#include <string>
#include <vector>

namespace {

// The bound test comes first, so args is not read past argc. A missing argument becomes 0, which
// is also a real value: a left-out sprite means sprite 0 and a left-out track means track 0.
int32_t SkeletonBuiltin_Int(int argc, const RValue* args, int i) {
    return i < argc ? ZOGetInt32(args, i) : 0;
}

// A left-out scale is also 0 rather than 1, so callers that want a neutral scale have to pass it.
float SkeletonBuiltin_Float(int argc, const RValue* args, int i) {
    return i < argc ? ZOGetFloat(args, i) : 0.0f;
}

// Null marks a missing name and goes on as it is to the state's methods. An argument that is
// present goes through ZOGetString whatever its kind, unlike in the optional form below.
const char* SkeletonBuiltin_Name(int argc, const RValue* args, int i) {
    return i < argc ? ZOGetString(args, i) : nullptr;
}

// A name that may be left out: anything but a string stands for none.
const char* SkeletonBuiltin_OptionalName(int argc, const RValue* args, int i) {
    return i < argc && is_string(args[i]) ? ZOGetString(args, i) : nullptr;
}

// The old result is released before it is overwritten, since a plain assignment would lose what it
// held. A null text, as a getter may give, becomes an empty string.
void SkeletonBuiltin_SetString(RValue& result, const char* text) {
    RValue_Free(result);
    result = make_string(text != nullptr ? text : "");
}

// Frees the old result and makes it a one-row array of the values, in order.
void SkeletonBuiltin_SetArray(RValue& result, std::vector<RValue>& values) {
    RValue_Free(result);
    result = make_array();
    if (result.arr != nullptr) {
        result.arr->owner = &result;
        // Runs from the last index down, so the highest index is the first one the array is asked
        // to hold.
        for (int32_t i = int32_t(values.size()) - 1; i >= 0; --i) RefArray_SetValue(result, values[size_t(i)], i);
    }
    // The values are used up here, also when no array could be made, so a caller must not read or
    // free them afterwards.
    for (RValue& value : values) RValue_Free(value);
}

// The skeleton sprite a sprite argument names, or null.
CSkeletonSprite* SkeletonBuiltin_Sprite(int argc, const RValue* args, int i) {
    // The kind is checked before the skeleton is taken, so a sprite of another kind gives null
    // like a missing one.
    CSprite* sprite = Sprite_Data(SkeletonBuiltin_Int(argc, args, i));
    return sprite != nullptr && sprite->kind == SPRITE_KIND_SKELETON ? sprite->skeleton : nullptr;
}

// --- animations ----------------------------------------------------------------------------------

BUILTIN_ROUTINE(F_SkeletonAnimationSet) {
    CSkeletonInstance* state = SkeletonInstance_Of(self);
    if (state == nullptr) {
        // Failure is 0 here, while the extended form below reports -1. Scripts can see the
        // difference, so the two must not be merged carelessly.
        RValue_SetReal(result, 0);
        return;
    }
    state->SetAnimationName(SkeletonBuiltin_Name(argc, args, 0));
    // Rewinds the instance so that the new animation starts at its first frame and not at the
    // position the old one had reached.
    self->image_index = 0.0f;
    RValue_SetReal(result, 1);
}

BUILTIN_ROUTINE(F_SkeletonAnimationSetExt) {
    CSkeletonInstance* state = SkeletonInstance_Of(self);
    if (state == nullptr) {
        RValue_SetReal(result, -1);
        return;
    }
    const int32_t track = SkeletonBuiltin_Int(argc, args, 1);
    state->SetAnimation(SkeletonBuiltin_Name(argc, args, 0), track);
    // Just track 0 rewinds the instance. Setting an animation on track 1 while image_index is 12.5
    // leaves it at 12.5.
    if (track == 0) self->image_index = 0.0f;
    RValue_SetReal(result, 1);
}

BUILTIN_ROUTINE(F_SkeletonAnimationGet) {
    CSkeletonInstance* state = SkeletonInstance_Of(self);
    // Reads track 0, the same track that the extended getter reads when its argument is left out.
    SkeletonBuiltin_SetString(result, state != nullptr ? state->GetAnimation(0) : "");
}

BUILTIN_ROUTINE(F_SkeletonAnimationGetExt) {
    CSkeletonInstance* state = SkeletonInstance_Of(self);
    SkeletonBuiltin_SetString(result, state != nullptr ? state->GetAnimation(SkeletonBuiltin_Int(argc, args, 0)) : "");
}

BUILTIN_ROUTINE(F_SkeletonAnimationGetDuration) {
    CSkeletonInstance* state = SkeletonInstance_Of(self);
    // Without a skeleton the duration is 0, so a script that divides by it has to test it first.
    RValue_SetReal(result, state != nullptr ? state->GetDuration(SkeletonBuiltin_Name(argc, args, 0)) : 0.0);
}

BUILTIN_ROUTINE(F_SkeletonAnimationGetFrames) {
    CSkeletonInstance* state = SkeletonInstance_Of(self);
    RValue_SetReal(result, state != nullptr ? state->GetFrames(SkeletonBuiltin_Name(argc, args, 0)) : 0);
}

BUILTIN_ROUTINE(F_SkeletonAnimationClear) {
    // A call without a track clears track 0. The result is 0 whether or not there was a state to
    // clear.
    if (CSkeletonInstance* state = SkeletonInstance_Of(self)) state->ClearTrack(SkeletonBuiltin_Int(argc, args, 0));
    RValue_SetReal(result, 0);
}

BUILTIN_ROUTINE(F_SkeletonAnimationGetFrame) {
    CSkeletonInstance* state = SkeletonInstance_Of(self);
    // A result of 0 can mean the first frame or an instance without a skeleton; the two look alike
    // to the script.
    RValue_SetReal(result, state != nullptr ? state->GetFrame(SkeletonBuiltin_Int(argc, args, 0)) : 0.0);
}

BUILTIN_ROUTINE(F_SkeletonAnimationSetFrame) {
    // Both arguments are read as whole numbers, so a fractional frame cannot be requested this
    // way.
    if (CSkeletonInstance* state = SkeletonInstance_Of(self))
        state->SetFrame(SkeletonBuiltin_Int(argc, args, 0), SkeletonBuiltin_Int(argc, args, 1));
    RValue_SetReal(result, 0);
}

BUILTIN_ROUTINE(F_SkeletonAnimationMix) {
    CSkeletonInstance* state = SkeletonInstance_Of(self);
    // Two animation names and then the mix value, which is 0 when left out. The state is tested
    // again for the result, so 1 says that the call was passed on, not that both names were known.
    if (state != nullptr)
        state->SetMix(SkeletonBuiltin_Name(argc, args, 0), SkeletonBuiltin_Name(argc, args, 1),
                      SkeletonBuiltin_Float(argc, args, 2));
    RValue_SetReal(result, state != nullptr ? 1 : -1);
}

// --- skins and attachments -----------------------------------------------------------------------

BUILTIN_ROUTINE(F_SkeletonSkinSet) {
    CSkeletonInstance* state = SkeletonInstance_Of(self);
    // The result below depends on the state alone, so an unknown skin name is not reported through
    // it.
    if (state != nullptr) state->SetSkin(SkeletonBuiltin_Name(argc, args, 0));
    RValue_SetReal(result, state != nullptr ? 1 : -1);
}

BUILTIN_ROUTINE(F_SkeletonSkinGet) {
    CSkeletonInstance* state = SkeletonInstance_Of(self);
    SkeletonBuiltin_SetString(result, state != nullptr ? state->GetSkin() : "");
}

BUILTIN_ROUTINE(F_SkeletonAttachmentSet) {
    CSkeletonInstance* state = SkeletonInstance_Of(self);
    if (state == nullptr) {
        RValue_SetReal(result, -1);
        return;
    }
    const char* slot = SkeletonBuiltin_Name(argc, args, 0);
    // The kind of the second argument decides its meaning: a string names an attachment, anything
    // else is read as a sprite index. Left out, it reads as sprite 0.
    if (argc > 1 && is_string(args[1])) {
        state->SetAttachment(slot, ZOGetString(args, 1), false);
    } else {
        // A sprite: attached under its own name, made from its first frame when not yet there.
        const CSprite* sprite = Sprite_Data(SkeletonBuiltin_Int(argc, args, 1));
        if (sprite == nullptr) {
            // An index without a sprite passes a null name for the slot instead of failing, and
            // the result is still 1.
            state->SetAttachment(slot, nullptr, false);
        } else {
            const char* name = sprite->name != nullptr ? sprite->name : "";
            // The search comes first so that setting the same sprite again uses the attachment
            // made earlier and does not create another. A new one takes the sprite's origin, scale
            // 1 both ways and angle 0.
            if (state->FindAttachment(slot, name) == nullptr)
                state->CreateSpriteAttachment(name, sprite, 0, float(sprite->origin_x), float(sprite->origin_y), 1.0f,
                                              1.0f, 0.0f);
            state->SetAttachment(slot, name, false);
        }
    }
    RValue_SetReal(result, 1);
}

BUILTIN_ROUTINE(F_SkeletonAttachmentGet) {
    CSkeletonInstance* state = SkeletonInstance_Of(self);
    SkeletonBuiltin_SetString(result,
                              state != nullptr ? state->GetAttachment(SkeletonBuiltin_Name(argc, args, 0)) : "");
}

BUILTIN_ROUTINE(F_SkeletonAttachmentCreate) {
    CSkeletonInstance* state = SkeletonInstance_Of(self);
    const CSprite* sprite = Sprite_Data(SkeletonBuiltin_Int(argc, args, 1));
    const int32_t frame = SkeletonBuiltin_Int(argc, args, 2);
    // All three conditions are tested before anything is created, so a refused call leaves the
    // skeleton unchanged.
    if (state == nullptr || sprite == nullptr || frame < 0) {
        RValue_SetReal(result, -1);
        return;
    }
    // Arguments 3 to 7 fill the same places that skeleton_attachment_set fills with the origin,
    // the scales and the angle. Left out they are 0, so a short call gives scale 0 where that
    // function gives 1.
    state->CreateSpriteAttachment(SkeletonBuiltin_Name(argc, args, 0), sprite, frame,
                                  SkeletonBuiltin_Float(argc, args, 3), SkeletonBuiltin_Float(argc, args, 4),
                                  SkeletonBuiltin_Float(argc, args, 5), SkeletonBuiltin_Float(argc, args, 6),
                                  SkeletonBuiltin_Float(argc, args, 7));
    RValue_SetReal(result, 1);
}

BUILTIN_ROUTINE(F_SkeletonCollisionDrawSet) {
    CSkeletonInstance* state = SkeletonInstance_Of(self);
    // Called without an argument, this turns the flag off.
    if (state != nullptr) state->drawCollision = argc > 0 && ZOGetBool(args, 0);
    RValue_SetReal(result, state != nullptr ? 1 : -1);
}

// --- bones ---------------------------------------------------------------------------------------

template <bool (CSkeletonInstance::*Operation)(const char*, int32_t)>
BUILTIN_ROUTINE(F_SkeletonBone) {
    CSkeletonInstance* state = SkeletonInstance_Of(self);
    if (state == nullptr) {
        RValue_SetReal(result, -1);
        return;
    }
    // The operation is a template argument, so each of the four bone functions becomes a plain
    // function that fits the table while sharing this body. The result tells three cases apart: -1
    // without a state, 0 when the operation returns false, 1 when it returns true.
    const bool done = (state->*Operation)(SkeletonBuiltin_Name(argc, args, 0), SkeletonBuiltin_Int(argc, args, 1));
    RValue_SetReal(result, done ? 1 : 0);
}

// --- bounds --------------------------------------------------------------------------------------

BUILTIN_ROUTINE(F_SkeletonGetMinMax) {
    CSkeletonInstance* state = SkeletonInstance_Of(self);
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    // The zeros are written again because a call that returns false may already have changed some
    // of the four. The script then gets [0, 0, 0, 0] and not an array of another size.
    if (state == nullptr || !state->GetMinMax(&minX, &minY, &maxX, &maxY)) minX = minY = maxX = maxY = 0;
    std::vector<RValue> values{make_real(minX), make_real(minY), make_real(maxX), make_real(maxY)};
    SkeletonBuiltin_SetArray(result, values);
}

BUILTIN_ROUTINE(F_SkeletonGetNumBounds) {
    CSkeletonInstance* state = SkeletonInstance_Of(self);
    RValue_SetReal(result, state != nullptr ? state->GetNumBounds() : 0);
}

BUILTIN_ROUTINE(F_SkeletonGetBounds) {
    CSkeletonInstance* state = SkeletonInstance_Of(self);
    std::string name;
    int32_t count = 0;
    std::vector<float> points;
    // All three outputs are reset on failure, so the script gets [0, ""] whatever the call had
    // filled in before giving up.
    if (state == nullptr || !state->GetBounds(SkeletonBuiltin_Int(argc, args, 0), &name, &count, &points)) {
        name.clear();
        count = 0;
        points.clear();
    }
    // The array holds the point count, the name and then two numbers per point: 3 points give 2 +
    // 6 = 8 entries.
    std::vector<RValue> values{make_real(count), make_string(name.c_str())};
    // Stops at the shorter of twice the count and the points delivered, so a count larger than the
    // data cannot read past the vector.
    for (size_t i = 0; i < size_t(count) * 2 && i < points.size(); ++i) values.push_back(make_real(points[i]));
    SkeletonBuiltin_SetArray(result, values);
}

// --- lists ---------------------------------------------------------------------------------------

// The sprite's skeleton and the list, or null after the non-fatal report of what is missing.
CSkeletonSprite* SkeletonBuiltin_ListArguments(int argc, RValue* args, const char* notSkeleton, CDS_List** list) {
    // The sprite is checked before the list, so a call with both wrong reports just the sprite.
    // The list is written through the pointer and may be used when the returned skeleton is not
    // null.
    CSkeletonSprite* skeleton = SkeletonBuiltin_Sprite(argc, args, 0);
    if (skeleton == nullptr) {
        Error_ReportRuntime(notSkeleton, false);
        return nullptr;
    }
    // The lookup in the shared list table happens under the data structures' lock.
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    *list = DS_ListTable().Get(SkeletonBuiltin_Int(argc, args, 1));
    if (*list == nullptr) {
        Error_ReportRuntime(DS_MISSING_MESSAGE, false);
        return nullptr;
    }
    return skeleton;
}

BUILTIN_ROUTINE(F_SkeletonAnimationList) {
    CDS_List* list = nullptr;
    if (CSkeletonSprite* skeleton =
            SkeletonBuiltin_ListArguments(argc, args, "skeleton_animation_list: Sprite is not a Skeleton", &list))
        skeleton->AnimationList(list);
    // The result is -1 after success too; what the script wants is in the list it passed.
    RValue_SetReal(result, -1);
}

BUILTIN_ROUTINE(F_SkeletonSkinList) {
    CDS_List* list = nullptr;
    if (CSkeletonSprite* skeleton =
            SkeletonBuiltin_ListArguments(argc, args, "skeleton_skin_list: Sprite is not a Skeleton", &list))
        skeleton->SkinList(list);
    // As with the animation list, -1 is no sign of failure here.
    RValue_SetReal(result, -1);
}

BUILTIN_ROUTINE(F_SkeletonSlotData) {
    CDS_List* list = nullptr;
    if (CSkeletonSprite* skeleton =
            SkeletonBuiltin_ListArguments(argc, args, "skeleton_slot_map: Sprite is not a Skeleton", &list))
        skeleton->SlotData(list);
    RValue_SetReal(result, -1);
}

// --- drawing -------------------------------------------------------------------------------------

// The pose arguments from `first` on: frame or time, x, y, xscale, yscale, angle.
struct SkeletonBuiltin_Place {
    float at, x, y, xscale, yscale, angle;
};

// Maps six arguments in a row to fields. With first = 3, at is argument 3, x and y are 4 and 5,
// the scales 6 and 7 and the angle 8, which leaves 9 and 10 for the caller to read itself.
SkeletonBuiltin_Place SkeletonBuiltin_PlaceOf(int argc, const RValue* args, int first) {
    return SkeletonBuiltin_Place{
        SkeletonBuiltin_Float(argc, args, first),     SkeletonBuiltin_Float(argc, args, first + 1),
        SkeletonBuiltin_Float(argc, args, first + 2), SkeletonBuiltin_Float(argc, args, first + 3),
        SkeletonBuiltin_Float(argc, args, first + 4), SkeletonBuiltin_Float(argc, args, first + 5)};
}

BUILTIN_ROUTINE(F_DrawSkeleton) {
    // Set before the checks so that each early return already has its result; a completed draw
    // gives -1 as well.
    RValue_SetReal(result, -1);
    CSkeletonSprite* skeleton = SkeletonBuiltin_Sprite(argc, args, 0);
    if (skeleton == nullptr) return;
    const SkeletonBuiltin_Place p = SkeletonBuiltin_PlaceOf(argc, args, 3);
    // The frame is read again from argument 3 as a whole number, and p.at goes unused. The two
    // names may be left out by passing something other than a string, such as a number.
    skeleton->Draw(SkeletonBuiltin_OptionalName(argc, args, 1), SkeletonBuiltin_OptionalName(argc, args, 2),
                   SkeletonBuiltin_Int(argc, args, 3), p.x, p.y, p.xscale, p.yscale, p.angle,
                   uint32_t(SkeletonBuiltin_Int(argc, args, 9)), SkeletonBuiltin_Float(argc, args, 10), self);
}

BUILTIN_ROUTINE(F_DrawSkeletonTime) {
    RValue_SetReal(result, -1);
    CSkeletonSprite* skeleton = SkeletonBuiltin_Sprite(argc, args, 0);
    if (skeleton == nullptr) return;
    const SkeletonBuiltin_Place p = SkeletonBuiltin_PlaceOf(argc, args, 3);
    // Takes the same argument layout as draw_skeleton but passes p.at as a float, so fractions of
    // the time in argument 3 are kept. The calling instance is not handed on here.
    skeleton->DrawTime(SkeletonBuiltin_OptionalName(argc, args, 1), SkeletonBuiltin_OptionalName(argc, args, 2), p.at,
                       p.x, p.y, p.xscale, p.yscale, p.angle, uint32_t(SkeletonBuiltin_Int(argc, args, 9)),
                       SkeletonBuiltin_Float(argc, args, 10));
}

BUILTIN_ROUTINE(F_DrawSkeletonInstance) {
    RValue_SetReal(result, -1);
    const int32_t id = SkeletonBuiltin_Int(argc, args, 0);
    // A negative id skips the lookup and is reported like an instance that was not found.
    CInstance* instance = id >= 0 ? CInstance::Find(id) : nullptr;
    if (instance == nullptr) {
        g_DebugConsole->Output("skeleton_draw_instance: could not find specified instance %d\n", id);
        return;
    }
    CSkeletonInstance* state = SkeletonInstance_Of(instance);
    CSprite* sprite = Sprite_Data(instance->sprite_index);
    // Drawing needs both the instance's own state and the skeleton of its current sprite, so
    // either one missing ends the call with a console message.
    if (state == nullptr || sprite == nullptr || sprite->skeleton == nullptr) {
        g_DebugConsole->Output("skeleton_draw_instance: specified instance %d does not have skeleton data\n", id);
        return;
    }
    const SkeletonBuiltin_Place p = SkeletonBuiltin_PlaceOf(argc, args, 3);
    // Argument 0 is an instance here, yet the rest follows the layout of draw_skeleton. The pose
    // comes from the arguments, so the instance can be drawn at a place other than its own.
    sprite->skeleton->DrawInstance(state, SkeletonBuiltin_OptionalName(argc, args, 1),
                                   SkeletonBuiltin_OptionalName(argc, args, 2), SkeletonBuiltin_Int(argc, args, 3), p.x,
                                   p.y, p.xscale, p.yscale, p.angle, uint32_t(SkeletonBuiltin_Int(argc, args, 9)),
                                   SkeletonBuiltin_Float(argc, args, 10));
}

BUILTIN_ROUTINE(F_DrawSkeletonCollision) {
    RValue_SetReal(result, -1);
    CSkeletonSprite* skeleton = SkeletonBuiltin_Sprite(argc, args, 0);
    if (skeleton == nullptr) return;
    // This function takes one name instead of two, so the frame moves up to argument 2 and the
    // angle ends at argument 7.
    const SkeletonBuiltin_Place p = SkeletonBuiltin_PlaceOf(argc, args, 2);
    skeleton->DrawCollision(SkeletonBuiltin_OptionalName(argc, args, 1), SkeletonBuiltin_Int(argc, args, 2), p.x, p.y,
                            p.xscale, p.yscale, p.angle);
}

// A routine above can be reached by scripts through its row here, so a new one needs a row too.
// The strings are the names scripts call, and changing one breaks the scripts that use it.
const BuiltinImpl kSkeletonBuiltins[] = {
    {"skeleton_animation_set", F_SkeletonAnimationSet},
    {"skeleton_animation_set_ext", F_SkeletonAnimationSetExt},
    {"skeleton_animation_get", F_SkeletonAnimationGet},
    {"skeleton_animation_get_ext", F_SkeletonAnimationGetExt},
    {"skeleton_animation_get_duration", F_SkeletonAnimationGetDuration},
    {"skeleton_animation_get_frames", F_SkeletonAnimationGetFrames},
    {"skeleton_animation_clear", F_SkeletonAnimationClear},
    {"skeleton_animation_get_frame", F_SkeletonAnimationGetFrame},
    {"skeleton_animation_set_frame", F_SkeletonAnimationSetFrame},
    {"skeleton_animation_mix", F_SkeletonAnimationMix},
    {"skeleton_skin_set", F_SkeletonSkinSet},
    {"skeleton_skin_get", F_SkeletonSkinGet},
    {"skeleton_attachment_set", F_SkeletonAttachmentSet},
    {"skeleton_attachment_get", F_SkeletonAttachmentGet},
    {"skeleton_attachment_create", F_SkeletonAttachmentCreate},
    {"skeleton_collision_draw_set", F_SkeletonCollisionDrawSet},
    {"skeleton_bone_data_get", F_SkeletonBone<&CSkeletonInstance::GetBoneData>},
    {"skeleton_bone_data_set", F_SkeletonBone<&CSkeletonInstance::SetBoneData>},
    {"skeleton_bone_state_get", F_SkeletonBone<&CSkeletonInstance::GetBoneState>},
    {"skeleton_bone_state_set", F_SkeletonBone<&CSkeletonInstance::SetBoneState>},
    {"skeleton_get_minmax", F_SkeletonGetMinMax},
    {"skeleton_get_num_bounds", F_SkeletonGetNumBounds},
    {"skeleton_get_bounds", F_SkeletonGetBounds},
    {"skeleton_animation_list", F_SkeletonAnimationList},
    {"skeleton_skin_list", F_SkeletonSkinList},
    {"skeleton_slot_data", F_SkeletonSlotData},
    {"draw_skeleton", F_DrawSkeleton},
    {"draw_skeleton_time", F_DrawSkeletonTime},
    {"draw_skeleton_instance", F_DrawSkeletonInstance},
    {"draw_skeleton_collision", F_DrawSkeletonCollision},
};

} // namespace

BuiltinImplList Skeleton_Builtins() {
    // The table has static storage and lasts for the whole run, so the returned list may refer to
    // its rows.
    return MakeBuiltinImplList(kSkeletonBuiltins);
}
