// The sprite members of the resource family that make or change frames: sprites added from
// image files, made from or extended by screen and surface grabs, merged, given alpha from
// another sprite, and saved as PNG files (one frame, or every frame as a strip). Results start
// as the number 0. Members whose argument count differs between format levels choose their
// reading by the count the call passed; an argument a call did not pass reads as 0.
#include "builtins/Builtin_Draw.h"
#include "builtins/Builtin_Draw_Args.h"

#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "gfx/GR_ImageDecode.h"
#include "gfx/GR_Screen.h"
#include "resources/Bitmap_Grab.h"
#include "resources/Bitmap_TBitmap.h"
#include "resources/Sprite_Main.h"

#include <memory>
#include <vector>

namespace {

bool Above0(const DrawArgs& a, int index) {
    return a.Real(index) > 0.0;
}

// (file, images, remove background, smooth, x origin, y origin) or
// (file, images, precise, transparent, smooth, preload, x origin, y origin).
BUILTIN_ROUTINE(F_SpriteAdd) {
    const DrawArgs a(argc, args);
    if (a.Count() == 6) {
        RValue_SetReal(result,
                       Sprite_Add(a.Text(0), a.Int(1), false, Above0(a, 2), Above0(a, 3), false, a.Int(4), a.Int(5)));
        return;
    }
    RValue_SetReal(result, Sprite_Add(a.Text(0), a.Int(1), Above0(a, 2), Above0(a, 3), Above0(a, 4), Above0(a, 5),
                                      a.Int(6), a.Int(7)));
}

// (sprite, file, images, remove background, smooth, x origin, y origin) or
// (sprite, file, images, precise, transparent, smooth, preload, x origin, y origin).
BUILTIN_ROUTINE(F_SpriteReplace) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, -1.0);
    const int32_t index = a.Int(0);
    if (Sprite_Data(index) == nullptr) return;
    if (a.Count() == 7) {
        result.real =
            Sprite_Replace(index, a.Text(1), a.Int(2), true, Above0(a, 3), Above0(a, 4), true, a.Int(5), a.Int(6)) ? 1
                                                                                                                   : 0;
    } else if (a.Count() == 9) {
        result.real = Sprite_Replace(index, a.Text(1), a.Int(2), Above0(a, 3), Above0(a, 4), Above0(a, 5), Above0(a, 6),
                                     a.Int(7), a.Int(8))
                          ? 1
                          : 0;
    }
}

// (file, images, precise, preload, x origin, y origin).
BUILTIN_ROUTINE(F_SpriteAddAlpha) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, Sprite_AddAlpha(a.Text(0), a.Int(1), Above0(a, 2), a.Bool(3), a.Int(4), a.Int(5)));
}

// (sprite, file, images, precise, preload, x origin, y origin); the result is always -1.
BUILTIN_ROUTINE(F_SpriteReplaceAlpha) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, -1.0);
    if (Sprite_Data(a.Int(0)) != nullptr)
        Sprite_ReplaceAlpha(a.Int(0), a.Text(1), a.Int(2), Above0(a, 3), Above0(a, 4), a.Int(5), a.Int(6));
}

// How a grab fills a new sprite, and where its two origin arguments are.
struct GrabReading {
    bool precise, transparent, smooth, preload, keepAlpha;
    int originArgument;
};

// The short readings take "remove background" and smooth; the long ones every flag.
GrabReading ReadGrab(const DrawArgs& a, int first, bool longForm, bool shortPreload, bool longKeepAlpha) {
    if (!longForm) {
        const bool removeBack = Above0(a, first);
        return {true, removeBack, Above0(a, first + 1), shortPreload, !removeBack, first + 2};
    }
    return {Above0(a, first),     Above0(a, first + 1), Above0(a, first + 2),
            Above0(a, first + 3), longKeepAlpha,        first + 4};
}

// The new slot is the result even when nothing could be grabbed.
void CreateFromGrab(RValue& result, const DrawArgs& a, std::unique_ptr<TBitmap> bitmap, const GrabReading& r) {
    const int32_t index = Sprite_AddEmpty();
    RValue_SetReal(result, index);
    if (bitmap == nullptr) return;
    Sprite_Data(index)->CreateFromBitmap(bitmap.get(), r.precise, r.transparent, r.smooth, r.preload,
                                         a.Int(r.originArgument), a.Int(r.originArgument + 1), r.keepAlpha);
}

// (x, y, w, h, remove background, smooth, x origin, y origin) or
// (x, y, w, h, precise, transparent, smooth, preload, x origin, y origin).
BUILTIN_ROUTINE(F_SpriteCreateFromScreen) {
    const DrawArgs a(argc, args);
    std::unique_ptr<TBitmap> bitmap(GR_ScreenGrabBitmap(a.Int(0), a.Int(1), a.Int(2), a.Int(3)));
    CreateFromGrab(result, a, std::move(bitmap), ReadGrab(a, 4, a.Count() >= 10, true, false));
}

// (surface, x, y, w, h, remove background, smooth, x origin, y origin) or
// (surface, x, y, w, h, precise, transparent, smooth, preload, x origin, y origin).
BUILTIN_ROUTINE(F_SpriteCreateFromSurface) {
    const DrawArgs a(argc, args);
    std::unique_ptr<TBitmap> bitmap(GR_Surface_GrabBitmap(a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4)));
    CreateFromGrab(result, a, std::move(bitmap), ReadGrab(a, 5, a.Count() >= 11, false, true));
}

// The bitmap sprite a frame is added to, or null (missing sprites silently, other kinds with
// the member's report).
CSprite* GrabTarget(int32_t index, const char* refusal) {
    CSprite* sprite = Sprite_Data(index);
    if (sprite != nullptr && sprite->kind != SPRITE_KIND_BITMAP) {
        Error_ReportRuntime(refusal, false);
        return nullptr;
    }
    return sprite;
}

void AddGrabbedFrame(CSprite* sprite, std::unique_ptr<TBitmap> bitmap, const DrawArgs& a, int first,
                     const char* needsOwnFrames) {
    if (bitmap == nullptr) return;
    const bool removeBack = Above0(a, first);
    if (!sprite->AddBitmap(bitmap.get(), removeBack, Above0(a, first + 1), !removeBack))
        Error_ReportRuntime(needsOwnFrames, false);
}

// (sprite, x, y, w, h, remove background, smooth).
BUILTIN_ROUTINE(F_SpriteAddFromScreen) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    CSprite* sprite = GrabTarget(a.Int(0), "sprite_add_from_screen: not supported with vector sprites");
    if (sprite == nullptr) return;
    AddGrabbedFrame(sprite, std::unique_ptr<TBitmap>(GR_ScreenGrabBitmap(a.Int(1), a.Int(2), a.Int(3), a.Int(4))), a, 5,
                    "sprite_add_from_screen() requires the sprite to have been duplicated");
}

// (sprite, surface, x, y, w, h, remove background, smooth).
BUILTIN_ROUTINE(F_SpriteAddFromSurface) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    CSprite* sprite = GrabTarget(a.Int(0), "sprite_add_from_surface: not supported with vector sprites");
    if (sprite == nullptr) return;
    std::unique_ptr<TBitmap> bitmap(GR_Surface_GrabBitmap(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5)));
    AddGrabbedFrame(sprite, std::move(bitmap), a, 6,
                    "sprite_add_from_surface() requires the sprite to have been duplicated");
}

BUILTIN_ROUTINE(F_SpriteMerge) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    CSprite* destination = Sprite_Data(a.Int(0));
    const CSprite* source = Sprite_Data(a.Int(1));
    if (destination == nullptr || source == nullptr) {
        Error_ReportRuntime("Cannot merge to or from non-existing sprite", false);
        return;
    }
    const char* refusal = nullptr;
    if (destination->kind == SPRITE_KIND_VECTOR)
        refusal = "sprite_merge: not supported for vector sprites - destination sprite is a vector sprite";
    else if (source->kind == SPRITE_KIND_VECTOR)
        refusal = "sprite_merge: not supported for vector sprites - source sprite is a vector sprite";
    else if (destination->kind == SPRITE_KIND_SKELETON)
        refusal = "sprite_merge: not supported for skeleton based sprites - destination sprite is a skeleton sprite";
    else if (source->kind == SPRITE_KIND_SKELETON)
        refusal = "sprite_merge: not supported for skeleton based sprites - source sprite is a skeleton sprite";
    if (refusal != nullptr) {
        Error_ReportRuntime(refusal, false);
        return;
    }
    destination->Merge(*source);
}

BUILTIN_ROUTINE(F_SpriteSetAlphaFromSprite) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    CSprite* sprite = Sprite_Data(a.Int(0));
    const CSprite* source = Sprite_Data(a.Int(1));
    if (sprite == nullptr || source == nullptr) return;
    if (sprite->kind != SPRITE_KIND_BITMAP) {
        Error_ReportRuntime(
            "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector sprite",
            false);
        return;
    }
    if (source->kind != SPRITE_KIND_BITMAP) {
        Error_ReportRuntime("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive "
                            "transparency from is a vector sprite",
                            false);
        return;
    }
    sprite->SetAlphaFrom(*source);
}

// (sprite, frame, file): the frame (not wrapped) as a PNG file.
BUILTIN_ROUTINE(F_SpriteSave) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    const CSprite* sprite = Sprite_Data(a.Int(0));
    if (sprite == nullptr) return;
    if (sprite->kind != SPRITE_KIND_BITMAP) {
        Error_ReportRuntime("sprite_save: not supported for vector sprites", false);
        return;
    }
    const Sprite_FrameBitmap* frame = sprite->GetFrameBitmap(a.Int(1));
    if (frame == nullptr) {
        g_DebugConsole->Output("sprite_save() failed - no bitmap data available\n");
        return;
    }
    Draw_SavePixelsPNG(a.Text(2), frame->pixels.data(), frame->width, frame->height);
}

// (sprite, file): every frame side by side on opaque black, frame i from column i x width.
BUILTIN_ROUTINE(F_SpriteSaveStrip) {
    const DrawArgs a(argc, args);
    RValue_SetReal(result, 0.0);
    const CSprite* sprite = Sprite_Data(a.Int(0));
    const char* name = a.Text(1);
    if (sprite == nullptr || name == nullptr || sprite->frame_count <= 0) return;
    if (sprite->kind != SPRITE_KIND_BITMAP) {
        Error_ReportRuntime("sprite_save_strip: not supported for vector sprites", false);
        return;
    }
    const int64_t stripWidth = int64_t(sprite->width) * sprite->frame_count, height = sprite->height;
    if (sprite->width <= 0 || height <= 0) return;
    // The strip is one image in memory: it may hold no more pixels than any image may.
    if (stripWidth > INT32_MAX || stripWidth * height > Image_GetMaxPixels()) {
        g_DebugConsole->Output("sprite_save_strip() failed - the strip of %lld x %lld pixels is too large\n",
                               static_cast<long long>(stripWidth), static_cast<long long>(height));
        return;
    }
    std::vector<uint32_t> strip(size_t(stripWidth) * size_t(height), 0xFF000000u);
    for (int32_t i = 0; i < sprite->frame_count; ++i) {
        const Sprite_FrameBitmap* frame = sprite->GetFrameBitmap(i);
        if (frame == nullptr) {
            g_DebugConsole->Output("sprite_save_strip() failed - Missing bitmap data\n");
            return;
        }
        for (int32_t y = 0; y < height && y < frame->height; ++y)
            for (int32_t x = 0; x < sprite->width && x < frame->width; ++x)
                strip[size_t(y) * size_t(stripWidth) + size_t(i) * size_t(sprite->width) + size_t(x)] =
                    frame->pixels[size_t(y) * size_t(frame->width) + size_t(x)];
    }
    Draw_SavePixelsPNG(name, strip.data(), int32_t(stripWidth), int32_t(height));
}

const BuiltinImpl kResourceSpriteMakeBuiltins[] = {
    {"sprite_set_alpha_from_sprite", F_SpriteSetAlphaFromSprite},
    {"sprite_add", F_SpriteAdd},
    {"sprite_create_from_screen", F_SpriteCreateFromScreen},
    {"sprite_add_from_screen", F_SpriteAddFromScreen},
    {"sprite_create_from_surface", F_SpriteCreateFromSurface},
    {"sprite_add_from_surface", F_SpriteAddFromSurface},
    {"sprite_replace", F_SpriteReplace},
    {"sprite_save_strip", F_SpriteSaveStrip},
    {"sprite_add_alpha", F_SpriteAddAlpha},
    {"sprite_replace_alpha", F_SpriteReplaceAlpha},
    {"sprite_merge", F_SpriteMerge},
    {"sprite_save", F_SpriteSave},
};

} // namespace

bool Draw_SavePixelsPNG(const char* name, const uint32_t* pixels, int32_t width, int32_t height) {
    if (name == nullptr || pixels == nullptr || width <= 0 || height <= 0) return false;
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4u);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        rgba[i * 4 + 0] = uint8_t(pixels[i] >> 16);
        rgba[i * 4 + 1] = uint8_t(pixels[i] >> 8);
        rgba[i * 4 + 2] = uint8_t(pixels[i]);
        rgba[i * 4 + 3] = uint8_t(pixels[i] >> 24);
    }
    return write_png_file(name, rgba.data(), width, height);
}

BuiltinImplList ResourceSpriteMake_Builtins() {
    return MakeBuiltinImplList(kResourceSpriteMakeBuiltins);
}
