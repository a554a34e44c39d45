// The sprite members of the resource family: queries, origins, boxes and masks, deleting,
// duplicating and assigning, texture prefetching, and the playback speed of version-2 games.
// Results start as the number 0; a missing sprite is one the table has no data for, and a
// getter gives -1 for it. Changes of origin, box or precision make every instance of the
// current room that shows the sprite rebuild its box and collision data.
#include "builtins/Builtin_Draw.h"
#include "builtins/Builtin_Draw_Args.h"
#include "builtins/Builtin_Resource_Prefetch.h"

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "resources/Sprite_Main.h"
#include "world/Room_Main.h"

namespace {

// Answers sprite queries from the data Sprite_Data looks up by index, and lets the setters change
// that data in place. Instances refer to a sprite by index, so the origin, box and precision
// setters finish with Sprite_InvalidateInstances, which walks both the active and the deactivated
// list of the current room and marks each match as moved; without a room it does nothing. The
// prefetch members hand SpriteTextures as a callback to Prefetch_One or Prefetch_Array. The table
// at the end binds script names to routines, and some names share one.
void Sprite_InvalidateInstances(int32_t sprite) {
    CRunningRoom* room = Room_Current();
    if (room == nullptr) return;
    for (InstanceList* list : {&room->active, &room->deactivated})
        for (CInstance* instance = list->first; instance != nullptr; instance = instance->next)
            if (instance->sprite_index == sprite) instance->MarkMoved();
}

BUILTIN_ROUTINE(F_SpriteName) {
    RValue_SetString(result, Sprite_GetName(DrawArgs(argc, args).Int(0)));
}

BUILTIN_ROUTINE(F_SpriteExists) {
    RValue_SetReal(result, Sprite_Exists(DrawArgs(argc, args).Int(0)) ? 1.0 : 0.0);
}

// Read is fixed at compile time, so each property gets its own routine from this one body. It is
// called only when the sprite exists, which is why the small readers below take a reference and
// need no null test.
template <double (*Read)(const CSprite&)>
BUILTIN_ROUTINE(F_SpriteGet) {
    const CSprite* sprite = Sprite_Data(DrawArgs(argc, args).Int(0));
    RValue_SetReal(result, sprite != nullptr ? Read(*sprite) : -1.0);
}

// The readers from here to Precise are the template arguments of F_SpriteGet. Each returns a
// double, the form in which the result is stored, and flags become 1 or 0.
double Number(const CSprite& s) {
    return s.frame_count;
}
double Width(const CSprite& s) {
    return s.width;
}
double Height(const CSprite& s) {
    return s.height;
}
double Transparent(const CSprite& s) {
    return s.transparent ? 1 : 0;
}
double Smooth(const CSprite& s) {
    return s.smooth ? 1 : 0;
}
double Preload(const CSprite& s) {
    return s.preload ? 1 : 0;
}
double XOffset(const CSprite& s) {
    return s.origin_x;
}
double YOffset(const CSprite& s) {
    return s.origin_y;
}
double BBoxMode(const CSprite& s) {
    return s.bbox_mode;
}
double BBoxLeft(const CSprite& s) {
    return s.bbox.left;
}
double BBoxRight(const CSprite& s) {
    return s.bbox.right;
}
double BBoxTop(const CSprite& s) {
    return s.bbox.top;
}
double BBoxBottom(const CSprite& s) {
    return s.bbox.bottom;
}
double Precise(const CSprite& s) {
    return s.precise ? 1 : 0;
}

// Members that keep nothing: cache sizes and page entries are not the script's to manage here.
BUILTIN_ROUTINE(F_SpriteNothing) {
    RValue_SetReal(result, 0.0);
}

BUILTIN_ROUTINE(F_SpriteUnsupported) {
    // Writes to the log console rather than raising a runtime error, so the script carries on with
    // -1 as its answer.
    g_DebugConsole->Output("unsupported function");
    RValue_SetReal(result, -1.0);
}

BUILTIN_ROUTINE(F_SpriteSetOffset) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    CSprite* sprite = Sprite_Data(a.Int(0));
    if (sprite == nullptr) return;
    // The origin belongs to the sprite, not to an instance, so the change reaches every user of
    // this index. It is stored before the instances are marked, so that a rebuild finds the new
    // values.
    sprite->origin_x = a.Int(1);
    sprite->origin_y = a.Int(2);
    Sprite_InvalidateInstances(a.Int(0));
}

BUILTIN_ROUTINE(F_SpriteSetBBoxMode) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    CSprite* sprite = Sprite_Data(a.Int(0));
    if (sprite == nullptr) return;
    // The mode goes through a method of the sprite rather than a plain field write, so keep the
    // call when changing this routine.
    sprite->SetBBoxMode(a.Int(1));
    Sprite_InvalidateInstances(a.Int(0));
}

BUILTIN_ROUTINE(F_SpriteSetBBox) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    CSprite* sprite = Sprite_Data(a.Int(0));
    if (sprite == nullptr) return;
    // Arguments 1 to 4 fill the rectangle in the order of its fields.
    sprite->SetBBox(Sprite_Rect{a.Int(1), a.Int(2), a.Int(3), a.Int(4)});
    Sprite_InvalidateInstances(a.Int(0));
}

BUILTIN_ROUTINE(F_SpriteSetPrecise) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    CSprite* sprite = Sprite_Data(a.Int(0));
    if (sprite == nullptr) return;
    // Anything above zero turns precision on: 0.5 counts as on, 0 and -1 as off.
    const bool precise = a.Real(1) > 0.0;
    // Only turning precision on can be refused, and only for a sprite that is not a bitmap and has
    // no masks. Turning it off always passes this test.
    if (precise && sprite->kind != SPRITE_KIND_BITMAP && sprite->masks.empty()) {
        Error_ReportRuntime(
            "sprite_set_precise: can't set precise collision on vector sprite with no collision masks generated",
            false);
        // Leaving here keeps the old setting, and no instance is marked.
        return;
    }
    sprite->SetPrecise(precise);
    Sprite_InvalidateInstances(a.Int(0));
}

BUILTIN_ROUTINE(F_SpriteCollisionMask) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    CSprite* sprite = Sprite_Data(a.Int(0));
    // A sprite without frames is treated like a missing one: the member ends quietly with 0.
    if (sprite == nullptr || sprite->frame_count <= 0) return;
    if (sprite->kind != SPRITE_KIND_BITMAP) {
        Error_ReportRuntime("sprite_collision_mask: not supported for vector sprites", false);
        return;
    }
    // A sprite given a mask this way becomes precise whatever its setting was before.
    sprite->precise = true;
    // Argument 1 is read as a flag, on when above zero, and arguments 3 to 6 form the rectangle.
    // The last argument is converted to unsigned, so -1 arrives as 4294967295.
    sprite->SetCollisionMask(a.Real(1) > 0.0, a.Int(2), Sprite_Rect{a.Int(3), a.Int(4), a.Int(5), a.Int(6)}, a.Int(7),
                             static_cast<uint32_t>(a.Int(8)));
}

BUILTIN_ROUTINE(F_SpriteDelete) {
    const int32_t index = DrawArgs(argc, args).Int(0);
    // There are three answers: -1 for a missing sprite, 1 when the deletion succeeds and 0 when it
    // fails. The data is tested first, so Sprite_Delete is not called for a missing sprite.
    RValue_SetReal(result, Sprite_Data(index) == nullptr ? -1.0 : Sprite_Delete(index) ? 1.0 : 0.0);
}

BUILTIN_ROUTINE(F_SpriteDuplicate) {
    const int32_t index = DrawArgs(argc, args).Int(0);
    RValue_SetReal(result, 0.0);
    const CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) {
        // A missing sprite answers -1, while a refused kind below is reported and keeps the 0 set
        // above.
        result.real = -1.0;
        return;
    }
    if (sprite->kind == SPRITE_KIND_VECTOR) {
        Error_ReportRuntime("sprite_duplicate: not supported for vector sprites", false);
        return;
    }
    if (sprite->kind == SPRITE_KIND_SKELETON) {
        Error_ReportRuntime("sprite_duplicate: not supported for skeleton based sprites", false);
        return;
    }
    // Reached only by sprites that are neither vector nor skeleton; the answer is whatever
    // Sprite_Duplicate returns.
    result.real = Sprite_Duplicate(index);
}

// The first kind refusal of a destination and a source, in the order destination vector, source
// vector, destination skeleton, source skeleton; null when both are bitmap sprites.
const char* KindRefusal(const CSprite& destination, const CSprite& source, const char* const texts[4]) {
    // The order decides which text is shown when both sprites are refused. A skeleton destination
    // with a vector source gives texts[1], because both vector tests come before the skeleton
    // tests.
    if (destination.kind == SPRITE_KIND_VECTOR) return texts[0];
    if (source.kind == SPRITE_KIND_VECTOR) return texts[1];
    if (destination.kind == SPRITE_KIND_SKELETON) return texts[2];
    if (source.kind == SPRITE_KIND_SKELETON) return texts[3];
    return nullptr;
}

BUILTIN_ROUTINE(F_SpriteAssign) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    const CSprite* destination = Sprite_Data(a.Int(0));
    const CSprite* source = Sprite_Data(a.Int(1));
    // Both sprites must exist before KindRefusal runs, since it takes references to them.
    if (destination == nullptr || source == nullptr) {
        Error_ReportRuntime("Cannot assign to or from non-existing sprite", false);
        return;
    }
    // The order must match the positions KindRefusal returns: destination vector, source vector,
    // destination skeleton, source skeleton.
    static const char* const kRefusals[4] = {
        "sprite_assign: not supported for vector sprites - destination sprite is a vector sprite",
        "sprite_assign: not supported for vector sprites - source sprite is a vector sprite",
        "sprite_assign: not supported for skeleton based sprites - destination sprite is a skeleton sprite",
        "sprite_assign: not supported for skeleton based sprites - source sprite is a skeleton sprite"};
    if (const char* refusal = KindRefusal(*destination, *source, kRefusals)) {
        Error_ReportRuntime(refusal, false);
        return;
    }
    // The result is 0 whether the assignment works or not; a failure shows only through the
    // report.
    if (!Sprite_Assign(a.Int(0), a.Int(1))) Error_ReportRuntime("Error assigning a sprite.", false);
}

// The texture ids of a sprite's frames.
bool SpriteTextures(int32_t id, bool* supported, int32_t* textures, int32_t* count, int32_t capacity) {
    const CSprite* sprite = Sprite_Data(id);
    // False means that the id names no sprite. The caller then reads neither the count nor the
    // supported flag.
    if (sprite == nullptr) return false;
    *supported = sprite->kind == SPRITE_KIND_BITMAP;
    *count = 0;
    // A sprite that is not a bitmap skips the loop and returns true with a count of 0, so the
    // caller can tell unsupported from not found. The capacity test keeps the writes inside the
    // caller's buffer: with 5000 frames and a capacity of 4096, the last 904 are left out.
    for (int32_t frame = 0; *supported && frame < sprite->frame_count && *count < capacity; ++frame) {
        const Sprite_TextureRef ref = sprite->GetTexture(frame);
        // A frame with a page entry uses the texture of that entry; otherwise the id held in the
        // reference itself is taken.
        textures[(*count)++] = ref.entry != nullptr ? ref.entry->texture : ref.texture_id;
    }
    return true;
}

template <bool Release>
BUILTIN_ROUTINE(F_SpritePrefetch) {
    // Each value of Release has its own static texts, so messages name the member that was called.
    // The last three are null because Prefetch_One does not read them; they must be filled in
    // before these texts are given to Prefetch_Array.
    static const PrefetchTexts kTexts = {Release ? "sprite_flush: Sprite id %d not found\n"
                                                 : "sprite_prefetch: Sprite id %d not found\n",
                                         Release ? "sprite_flush: not supported for vector sprites (sprite id %d)\n"
                                                 : "sprite_prefetch: not supported for vector sprites (sprite id %d)\n",
                                         nullptr, nullptr, nullptr};
    RValue_SetReal(result, Prefetch_One(DrawArgs(argc, args).Int(0), SpriteTextures, kTexts, Release));
}

template <bool Release>
BUILTIN_ROUTINE(F_SpritePrefetchMulti) {
    // All five texts are needed here, since Prefetch_Array can write any of them. Those with %d
    // must keep exactly that one integer form, because an id or entry position is passed with
    // them.
    static const PrefetchTexts kTexts = {
        Release ? "sprite_flush_multi: Sprite id %d not found\n" : "sprite_prefetch_multi: Sprite id %d not found\n",
        Release ? "sprite_flush_multi: not supported for vector sprites (sprite id %d)\n"
                : "sprite_prefetch_multi: not supported for vector sprites (sprite id %d)\n",
        Release ? "sprite_flush_multi: parameter should be array of sprite indices\n"
                : "sprite_prefetch_multi: parameter should be array of sprite indices\n",
        Release ? "sprite_flush_multi: array parameter invalid\n" : "sprite_prefetch_multi: array parameter invalid\n",
        Release ? "sprite_flush_multi: array entry %d has wrong type\n"
                : "sprite_prefetch_multi: array entry %d has wrong type\n"};
    const DrawArgs a(argc, args);
    // Stands in for a missing argument. It is not an array, so Prefetch_Array writes the bad
    // parameter text and answers -1.
    const RValue none = make_undefined();
    RValue_SetReal(result, Prefetch_Array(a.Has(0) ? *a.Value(0) : none, SpriteTextures, kTexts, Release));
}

// --- version-2 playback speed -------------------------------------------------------------------

CSprite* SpeedSprite(int32_t index) {
    // Unlike the plain getters, the speed members log a missing sprite. The null is still
    // returned, so each caller must test it.
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr) g_DebugConsole->Output("Sprite id %d not found\n", index);
    return sprite;
}

BUILTIN_ROUTINE(F_SpriteSetSpeed) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    if (CSprite* sprite = SpeedSprite(a.Int(0))) {
        // Speed and speed type are stored as a pair and exactly as passed. Neither affects the box
        // or the masks, so no instance is marked.
        sprite->playback_speed = a.Float(1);
        sprite->speed_type = a.Int(2);
    }
}

BUILTIN_ROUTINE(F_SpriteGetSpeedType) {
    const CSprite* sprite = SpeedSprite(DrawArgs(argc, args).Int(0));
    // A missing sprite gives -1 after SpeedSprite has logged it.
    RValue_SetReal(result, sprite != nullptr ? sprite->speed_type : -1);
}

BUILTIN_ROUTINE(F_SpriteGetSpeed) {
    const CSprite* sprite = SpeedSprite(DrawArgs(argc, args).Int(0));
    RValue_SetReal(result, sprite != nullptr ? sprite->playback_speed : -1);
}

// Script names are bound to routines here, so a new property getter needs a reader function and a
// row with F_SpriteGet. The prefetch and flush rows differ only in the template flag, where true
// means evict.
const BuiltinImpl kResourceSpriteBuiltins[] = {
    {"sprite_name", F_SpriteName},
    {"sprite_exists", F_SpriteExists},
    {"sprite_get_name", F_SpriteName},
    {"sprite_get_number", F_SpriteGet<Number>},
    {"sprite_get_width", F_SpriteGet<Width>},
    {"sprite_get_height", F_SpriteGet<Height>},
    {"sprite_get_transparent", F_SpriteGet<Transparent>},
    {"sprite_get_smooth", F_SpriteGet<Smooth>},
    {"sprite_get_preload", F_SpriteGet<Preload>},
    {"sprite_get_xoffset", F_SpriteGet<XOffset>},
    {"sprite_get_yoffset", F_SpriteGet<YOffset>},
    {"sprite_get_bbox_mode", F_SpriteGet<BBoxMode>},
    {"sprite_get_bbox_left", F_SpriteGet<BBoxLeft>},
    {"sprite_get_bbox_right", F_SpriteGet<BBoxRight>},
    {"sprite_get_bbox_top", F_SpriteGet<BBoxTop>},
    {"sprite_get_bbox_bottom", F_SpriteGet<BBoxBottom>},
    {"sprite_get_precise", F_SpriteGet<Precise>},
    {"sprite_collision_mask", F_SpriteCollisionMask},
    {"sprite_set_cache_size", F_SpriteNothing},
    {"sprite_set_cache_size_ext", F_SpriteNothing},
    {"font_set_cache_size", F_SpriteNothing},
    {"sprite_get_tpe", F_SpriteNothing},
    {"sprite_set_offset", F_SpriteSetOffset},
    {"sprite_set_bbox_mode", F_SpriteSetBBoxMode},
    {"sprite_set_bbox", F_SpriteSetBBox},
    {"sprite_set_precise", F_SpriteSetPrecise},
    {"sprite_add_sprite", F_SpriteUnsupported},
    {"sprite_replace_sprite", F_SpriteUnsupported},
    {"sprite_delete", F_SpriteDelete},
    {"sprite_duplicate", F_SpriteDuplicate},
    {"sprite_assign", F_SpriteAssign},
    {"sprite_prefetch", F_SpritePrefetch<false>},
    {"sprite_prefetch_multi", F_SpritePrefetchMulti<false>},
    {"sprite_flush", F_SpritePrefetch<true>},
    {"sprite_flush_multi", F_SpritePrefetchMulti<true>},
    {"sprite_set_speed", F_SpriteSetSpeed},
    {"sprite_get_speed_type", F_SpriteGetSpeedType},
    {"sprite_get_speed", F_SpriteGetSpeed},
};

} // namespace

BuiltinImplList ResourceSprite_Builtins() {
    return MakeBuiltinImplList(kResourceSpriteBuiltins);
}
