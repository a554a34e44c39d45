// Texture values and UVs for scripts, and the texture sampling settings.
//
// A texture value is a pointer value holding a number: a texture id, -1 for none, or a
// page-entry id (far above every texture id). It is looked up and checked on every use, never
// taken as an address; a value that names nothing gives the results of "no texture".
#include "builtins/Builtin_Draw.h"
#include "builtins/Builtin_Draw_Args.h"

#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"
#include "resources/Background_Main.h"
#include "resources/Font_Main.h"
#include "resources/Sprite_Main.h"

#include <algorithm>

namespace {

// Frees what the result held before overwriting it, so an old string or array is not lost. The
// number is stored in the pointer itself: -1 for "none" becomes a pointer with all bits set, which
// must never be dereferenced.
void SetTextureValue(RValue& result, int64_t value) {
    RValue_Free(result);
    result = make_ptr(reinterpret_cast<void*>(static_cast<intptr_t>(value)));
}

// Fills the array from the last element down, so the first write already names the highest index
// it needs. The caller must supply at least count numbers.
void SetNumbers(RValue& result, const double* values, int32_t count) {
    RValue_Free(result);
    result = make_array();
    for (int32_t i = count - 1; i >= 0; --i) RefArray_SetValue(result, make_real(values[i]), i);
}

// Same order as the output of EntryUVs: left 0, top 0, right 1, bottom 1, no trim offset, ratios
// of 1. It stands in wherever there is no page entry.
constexpr double kWholeTexture[8] = {0, 0, 1, 1, 0, 0, 1, 1};

// The UVs of a page entry on its texture: left, top, right, bottom (each times 1 / the device
// size in single precision), the trim offsets and the untrimmed-to-source ratios.
void EntryUVs(const TPageEntry& entry, double out[8]) {
    // Without a texture entry the factors stay 1, so the first four numbers come out as plain page
    // pixels instead of fractions.
    const STextureEntry* texture = GR_Texture_Entry(entry.texture);
    const float tw = texture != nullptr ? texture->texel_width : 1.0f;
    const float th = texture != nullptr ? texture->texel_height : 1.0f;
    // With a texel width of 1/256, an entry at x 64 with a target width of 32 gives left 0.25 and
    // right 96/256 = 0.375. The sum is made in integers before the conversion to float.
    out[0] = float(entry.x) * tw;
    out[1] = float(entry.y) * th;
    out[2] = float(entry.x + entry.target_width) * tw;
    out[3] = float(entry.y + entry.target_height) * th;
    // The trim offsets are passed on as stored, not multiplied by the texel size.
    out[4] = entry.target_x;
    out[5] = entry.target_y;
    // A width of 24 out of an untrimmed 32 gives 0.75. An untrimmed size of 0 gives 1 and avoids
    // the division by zero.
    out[6] = entry.untrimmed_width != 0 ? double(entry.width) / double(entry.untrimmed_width) : 1.0;
    out[7] = entry.untrimmed_height != 0 ? double(entry.height) / double(entry.untrimmed_height) : 1.0;
}

// All eight numbers are worked out whatever the count; count only decides how many the script
// receives. A plain texture id, -1 and an unknown value all end up with the whole texture, because
// only a page entry carries a rectangle.
void SetValueUVs(RValue& result, int64_t value, int32_t count) {
    const TextureValue resolved = GR_TextureValue_Resolve(value);
    double uvs[8];
    if (resolved.kind == TextureValueKind::PageEntry && resolved.entry != nullptr)
        EntryUVs(*resolved.entry, uvs);
    else
        std::copy(kWholeTexture, kWholeTexture + 8, uvs);
    SetNumbers(result, uvs, count);
}

// The texture value of a sprite frame: a listed page entry's id, else the frame's texture id.
int64_t FrameTextureValue(const Sprite_TextureRef& ref) {
    // The order of the three choices matters. An entry id keeps the frame's rectangle when a
    // script hands the value back to texture_get_uvs, while a bare texture id resolves to the
    // whole texture. The entry may be null here, so it is tested before its texture is read.
    const int32_t id = GR_PageEntry_IdOf(ref.entry);
    if (id >= 0) return id;
    if (ref.entry != nullptr) return ref.entry->texture;
    return ref.texture_id;
}

// A negative frame argument means the frame the calling instance shows now. Other frames are
// passed on unchanged, with no range check here.
int32_t SubImage(const DrawArgs& a, CInstance* self) {
    const int32_t frame = a.Int(1);
    return frame < 0 ? Draw_InstanceFrame(self) : frame;
}

// The sprite of argument 0 when it is a bitmap sprite; reports and sets the result otherwise.
CSprite* TextureSprite(RValue& result, const DrawArgs& a, const char* vectorMessage, const char* skeletonMessage,
                       double refusedResult) {
    // The two refusals differ: a missing sprite leaves the result as the caller set it, a sprite
    // of the wrong kind overwrites it with refusedResult. Both return null, and the caller must
    // then stop.
    CSprite* sprite = Sprite_Data(a.Int(0));
    if (sprite == nullptr) {
        Error_ReportRuntime("Trying to get texture from non-existing sprite.", false);
        return nullptr;
    }
    if (sprite->kind == SPRITE_KIND_BITMAP) return sprite;
    RValue_SetReal(result, refusedResult);
    // Any kind that is neither bitmap nor vector gets the skeleton message.
    Error_ReportRuntime(sprite->kind == SPRITE_KIND_VECTOR ? vectorMessage : skeletonMessage, false);
    return nullptr;
}

BUILTIN_ROUTINE(F_SpriteGetTexture) {
    const DrawArgs a(argc, args);
    // Set first so that an early return leaves a number behind. The outcomes are distinct: the
    // number 0 for a missing sprite, the number -1 for a vector or skeleton sprite, and the
    // texture value -1 for a sprite with no frames.
    RValue_SetReal(result, 0.0);
    CSprite* sprite = TextureSprite(result, a, "sprite_get_texture: not supported for vector sprites",
                                    "sprite_get_texture: not supported for skeleton based sprites", -1.0);
    if (sprite == nullptr) return;
    // GetTexture is only asked once there is at least one frame.
    if (sprite->frame_count <= 0) {
        SetTextureValue(result, -1);
        return;
    }
    SetTextureValue(result, FrameTextureValue(sprite->GetTexture(SubImage(a, self))));
}

// Takes the page entry straight from the frame instead of going through a texture value, so an
// entry without a listed id still gives its own rectangle. A refused sprite leaves the number 0,
// not an array.
BUILTIN_ROUTINE(F_SpriteGetUVs) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    CSprite* sprite = TextureSprite(result, a, "sprite_get_uvs: not supported for vector sprites",
                                    "sprite_get_uvs: not supported for vector sprites", 0.0);
    if (sprite == nullptr) return;
    // Null for a sprite with no frames or a frame without a page entry; both then get the
    // whole-texture numbers.
    const TPageEntry* entry = sprite->frame_count > 0 ? sprite->GetTexture(SubImage(a, self)).entry : nullptr;
    double uvs[8];
    if (entry != nullptr)
        EntryUVs(*entry, uvs);
    else
        std::copy(kWholeTexture, kWholeTexture + 8, uvs);
    SetNumbers(result, uvs, 8);
}

// Puts 0 in the result before the lookup, so the callers below need no failure branch: they
// replace the 0 only when a background comes back.
CBackground* TextureBackground(RValue& result, const DrawArgs& a) {
    RValue_SetReal(result, 0.0);
    CBackground* background = Background_Data(a.Int(0));
    if (background == nullptr) Error_ReportRuntime("Trying to get texture from non-existing background.", false);
    return background;
}

BUILTIN_ROUTINE(F_BackgroundGetTexture) {
    if (CBackground* background = TextureBackground(result, DrawArgs(argc, args)))
        SetTextureValue(result, background->GetTexture());
}

BUILTIN_ROUTINE(F_BackgroundGetUVs) {
    if (CBackground* background = TextureBackground(result, DrawArgs(argc, args)))
        SetValueUVs(result, background->GetTexture(), 8);
}

// Works as TextureBackground does: the result is already 0 when null is returned.
CFontVT* TextureFont(RValue& result, const DrawArgs& a) {
    RValue_SetReal(result, 0.0);
    CFontVT* font = Font_Data(a.Int(0));
    if (font == nullptr) Error_ReportRuntime("trying to get texture from non-existing font", false);
    return font;
}

BUILTIN_ROUTINE(F_FontGetTexture) {
    if (CFontVT* font = TextureFont(result, DrawArgs(argc, args))) SetTextureValue(result, font->GetTexture());
}

// Asks for four numbers, so scripts get only left, top, right and bottom, without the trim offsets
// and ratios the other UV built-ins add.
BUILTIN_ROUTINE(F_FontGetUVs) {
    if (CFontVT* font = TextureFont(result, DrawArgs(argc, args))) SetValueUVs(result, font->GetTexture(), 4);
}

BUILTIN_ROUTINE(F_TextureGetUVs) {
    SetValueUVs(result, DrawArgs(argc, args).Texture(0), 8);
}

// The texture id a value names when it is a valid texture id, else -1.
int32_t ValidTextureId(int64_t value) {
    // A page-entry value also gives -1 here. The existence, size and preload built-ins therefore
    // treat the value of a listed sprite frame as naming no texture, although texture_get_uvs
    // accepts it.
    const TextureValue resolved = GR_TextureValue_Resolve(value);
    return resolved.kind == TextureValueKind::Texture ? resolved.texture : -1;
}

BUILTIN_ROUTINE(F_TextureExists) {
    RValue_SetReal(result, ValidTextureId(DrawArgs(argc, args).Texture(0)) >= 0 ? 1.0 : 0.0);
}

// A value that names no texture id gives a width of 1, not 0 or -1, and nothing is reported.
BUILTIN_ROUTINE(F_TextureGetWidth) {
    const int32_t id = ValidTextureId(DrawArgs(argc, args).Texture(0));
    RValue_SetReal(result, id >= 0 ? GR_Texture_GetWidth(id) : 1.0f);
}

BUILTIN_ROUTINE(F_TextureGetHeight) {
    const int32_t id = ValidTextureId(DrawArgs(argc, args).Texture(0));
    RValue_SetReal(result, id >= 0 ? GR_Texture_GetHeight(id) : 1.0f);
}

BUILTIN_ROUTINE(F_TextureSetInterpolation) {
    GR_Texture_SetInterpolationAll(DrawArgs(argc, args).Bool(0));
}
// The stage number is passed on as given; the form without "_ext" applies the setting to all
// stages.
BUILTIN_ROUTINE(F_TextureSetInterpolationExt) {
    const DrawArgs a(argc, args);
    GR_Texture_SetInterpolationStage(a.Int(0), a.Bool(1));
}
BUILTIN_ROUTINE(F_TextureSetRepeat) {
    GR_Texture_SetRepeatAll(DrawArgs(argc, args).Bool(0));
}
BUILTIN_ROUTINE(F_TextureSetRepeatExt) {
    const DrawArgs a(argc, args);
    GR_Texture_SetRepeatStage(a.Int(0), a.Bool(1));
}
BUILTIN_ROUTINE(F_TextureSetBlending) {
    GR_Texture_SetBlending(DrawArgs(argc, args).Bool(0));
}
// A value that is not a texture id is ignored without a report.
BUILTIN_ROUTINE(F_TexturePreload) {
    const int32_t id = ValidTextureId(DrawArgs(argc, args).Texture(0));
    if (id >= 0) GR_Texture_Preload(id);
}
// The device keeps no residency priorities: a valid id is accepted and nothing changes.
BUILTIN_ROUTINE(F_TextureSetPriority) {}

BUILTIN_ROUTINE(F_TextureGlobalScale) {
    const int32_t scale = DrawArgs(argc, args).Int(0);
    // A power of 2 shares no bit with the number below it: 8 & 7 is 0, but 6 & 5 is 4 and is
    // refused. The sign test must come first, because 0 & -1 is also 0 and would pass.
    if (scale <= 0 || (scale & (scale - 1)) != 0) {
        Error_Runtime("texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
        return;
    }
    // Only stores the option; no texture is touched here. After a refused scale the earlier value
    // stays.
    g_TextureOptions.scale = scale;
}

BUILTIN_ROUTINE(F_ShaderEnableCornerId) {
    GR_SetCornerIds(DrawArgs(argc, args).Bool(0));
}

// The routines have internal linkage, so this table is how they leave the file: a new built-in
// needs a row here to be found by its script name.
const BuiltinImpl kTextureBuiltins[] = {
    {"sprite_get_texture", F_SpriteGetTexture},
    {"sprite_get_uvs", F_SpriteGetUVs},
    {"background_get_texture", F_BackgroundGetTexture},
    {"background_get_uvs", F_BackgroundGetUVs},
    {"font_get_texture", F_FontGetTexture},
    {"font_get_uvs", F_FontGetUVs},
    {"texture_get_uvs", F_TextureGetUVs},
    {"texture_exists", F_TextureExists},
    {"texture_get_width", F_TextureGetWidth},
    {"texture_get_height", F_TextureGetHeight},
    {"texture_set_interpolation", F_TextureSetInterpolation},
    {"texture_set_interpolation_ext", F_TextureSetInterpolationExt},
    {"texture_set_repeat", F_TextureSetRepeat},
    {"texture_set_repeat_ext", F_TextureSetRepeatExt},
    {"texture_set_blending", F_TextureSetBlending},
    {"texture_preload", F_TexturePreload},
    {"texture_set_priority", F_TextureSetPriority},
    {"texture_global_scale", F_TextureGlobalScale},
    {"shader_enable_corner_id", F_ShaderEnableCornerId},
};

} // namespace

BuiltinImplList Texture_Builtins() {
    return MakeBuiltinImplList(kTextureBuiltins);
}
