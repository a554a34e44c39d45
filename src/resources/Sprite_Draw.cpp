// Sprite drawing: picks the frame, culls against the view, and hands the frame's page entry
// (or texture) to the back end's quad routines. Vector and skeleton sprites go to their hooks.
#include "resources/Sprite_Draw.h"
#include "resources/Resources_Hooks.h"
#include "resources/Sprite_Skeleton.h"

#include "core/Console_Output.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Transform.h"
#include "resources/Sprite_Class.h"
#include "resources/Sprite_Main.h"

#include <algorithm>
#include <cmath>

namespace {

// When true, Draw, DrawSimple and DrawGeneral skip their visibility test. The other draw methods
// do not test visibility at all.
bool g_NoCulling = false;

constexpr float kPi = 3.1415927f;

// The back end's quad routines are given radians, while the vector and skeleton hooks get the
// angle in degrees as it came in.
float SpriteDrawRadians(float degrees) {
    return degrees * kPi / 180.0f;
}

// Has to run before Sprite_CircleVisible, which reads the stored view bounds without checking
// whether the view has changed since.
void RefreshViewBounds() {
    if (g_GRTransform.viewChanged) GR_ComputeViewBounds();
}

// The frame's image: its page entry when the sprite has any (shared or owned), else its texture.
struct FrameImage {
    TPageEntry* entry = nullptr;
    int32_t texture = -1;
};
// Expects a wrapped frame. A negative one turns into a huge size_t, fails the range test and
// yields the empty image {null, -1}. When page_entries is not empty but too short, there is no
// fallback to the texture list.
FrameImage ImageOf(const CSprite& sprite, int32_t frame) {
    FrameImage image;
    if (!sprite.page_entries.empty()) {
        if (size_t(frame) < sprite.page_entries.size()) image.entry = sprite.page_entries[size_t(frame)];
    } else if (size_t(frame) < sprite.textures.size()) {
        image.texture = sprite.textures[size_t(frame)];
    }
    return image;
}

// Called when a back-end draw returns false; the draw is not tried again. A null name is replaced
// because passing null for %s is undefined.
void Refused(const CSprite& sprite) {
    g_DebugConsole->Output("Error attempting to draw sprite %s\n", sprite.name ? sprite.name : "");
}

} // namespace

void Sprite_SetNoCulling(bool on) {
    g_NoCulling = on;
}

bool Sprite_GetNoCulling() {
    return g_NoCulling;
}

// Tests the square around the point, not the exact circle, so a shape just off a corner may still
// count as visible. With a left bound of 0 and x at -20, an extent of 16 fails and an extent of 20
// passes, since touching the edge is enough. The caller refreshes the bounds first.
bool Sprite_CircleVisible(float x, float y, float extent) {
    const int32_t* bounds = g_GRTransform.viewBounds;
    const float left = float(bounds[0]), top = float(bounds[1]), right = float(bounds[2]), bottom = float(bounds[3]);
    if (extent >= top - y && extent >= y - bottom && extent >= left - x && extent >= x - right) return true;
    // Under a 3D camera the 2D bounds cannot decide, so a shape outside them still counts as
    // visible.
    return GR_ActiveCameraIs3D();
}

// Empty table slots are skipped. Textures come before page entries because the entries store the
// texture ids; for a sprite with shared entries the second call returns at once.
void Sprite_InitTextures() {
    for (int32_t i = 0; i < Sprite_Count(); ++i) {
        CSprite* sprite = Sprite_Data(i);
        if (!sprite) continue;
        sprite->CreateTextures();
        sprite->MakePageEntries();
    }
}

// Setting each id to -1 makes a second call harmless. The list keeps its length, so the slots
// still match the frames. Owned page entries still hold the old ids afterwards and have to be made
// again.
void CSprite::FreeTextures() {
    for (int32_t& id : textures) {
        if (id >= 0) GR_Texture_Free(id);
        id = -1;
    }
}

// Frees the old textures first, so it can be called again without leaking them. Owned page entries
// are not updated here, which is why callers follow it with MakePageEntries.
void CSprite::CreateTextures() {
    FreeTextures();
    if (kind == SPRITE_KIND_SKELETON) {
        // A game-file skeleton not built when its record was read (no hooks then) is built now.
        Sprite_BuildSkeleton(this);
        return;
    }
    // Frames on shared pages are drawn through their entries and need no textures of their own.
    if (HasSharedPageEntries()) return;
    // One slot per frame, even when there are fewer bitmaps than frames; slots without a usable
    // image stay at -1.
    textures.assign(size_t(std::max(frame_count, 0)), -1);
    for (size_t i = 0; i < textures.size() && i < bitmaps.size(); ++i) {
        const Sprite_FrameBitmap& bitmap = bitmaps[i];
        const size_t bytes = size_t(bitmap.width) * size_t(bitmap.height) * 4u;
        // The pixel array has to match the stated size exactly: a 16x8 image needs 128 words, or
        // 512 bytes. A frame that fails is skipped, not removed, so later textures keep their
        // frame numbers. Testing the sides for zero or less also rejects negative sizes, which
        // would have wrapped in the product above.
        if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.pixels.size() * 4u != bytes) continue;
        textures[i] = GR_Texture_CreateFromPixels(bitmap.width, bitmap.height,
                                                  reinterpret_cast<const uint8_t*>(bitmap.pixels.data()), bytes);
        if (preload) GR_Texture_Preload(textures[i]);
    }
}

// Rebuilds the owned entries from the bitmaps and leaves shared ones alone. Run it after
// CreateTextures, since it copies the ids found in `textures` at that moment.
void CSprite::MakePageEntries() {
    if (HasSharedPageEntries()) return;
    page_entries.clear();
    // The list gets its full length before any pointer into it is taken. Growing it later would
    // move the entries and leave page_entries pointing at freed memory.
    owned_entries.assign(bitmaps.size(), TPageEntry{});
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        TPageEntry& entry = owned_entries[i];
        const auto width = int16_t(bitmaps[i].width), height = int16_t(bitmaps[i].height);
        // All three widths are equal, as are the heights below, so the entry describes an
        // untrimmed, unscaled image.
        entry.width = entry.target_width = entry.untrimmed_width = width;
        entry.height = entry.target_height = entry.untrimmed_height = height;
        // Keeps the low 16 bits of the id. An id of -1 becomes 65535 and then -1 again in the
        // int16_t, so a frame without a texture stays marked as such.
        entry.texture = int16_t(i < textures.size() ? textures[i] & 0xFFFF : -1);
    }
    for (TPageEntry& entry : owned_entries) page_entries.push_back(&entry);
    // Makes HasSharedPageEntries false, which lets CreateTextures and this method rebuild the
    // sprite later instead of returning early.
    page_entries_owned = true;
}

// Wraps the frame, culls, then goes by kind: vector and skeleton sprites leave through their
// hooks, and the rest reach the back end through a page entry or a texture. A missing hook draws
// nothing and reports nothing.
void CSprite::Draw(int32_t frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                   float alpha) {
    if (frame_count <= 0) return;
    frame = Sprite_WrapFrame(frame, frame_count);
    RefreshViewBounds();
    // Skeleton sprites are passed on untested, as is everything in 3D mode.
    if (kind != SPRITE_KIND_SKELETON && !g_GRTransform.mode3D && !g_NoCulling) {
        const float radius = float(bounding_radius);
        // Turning about the origin leaves the corner distances unchanged, so the angle plays no
        // part. The larger absolute scale covers both axes and mirrored sprites: radius 23 with
        // scales -2 and 1 gives an extent of 46.
        const float extent = std::max(std::fabs(radius * xscale), std::fabs(radius * yscale));
        if (!Sprite_CircleVisible(x, y, extent)) return;
    }
    if (kind == SPRITE_KIND_VECTOR) {
        if (Resources_Hooks().spriteDraw.draw_vector)
            Resources_Hooks().spriteDraw.draw_vector(this, frame, float(origin_x), float(origin_y), x, y, xscale,
                                                     yscale, angle, colour, alpha);
        return;
    }
    if (kind == SPRITE_KIND_SKELETON) {
        if (Resources_Hooks().spriteDraw.draw_skeleton)
            Resources_Hooks().spriteDraw.draw_skeleton(this, frame, x, y, xscale, yscale, angle, colour, alpha);
        return;
    }
    const float radians = SpriteDrawRadians(angle);
    FrameImage image = ImageOf(*this, frame);
    // A page entry wins over a texture. Without either, the texture routine is called with id -1,
    // and a false result is reported below.
    bool drawn = image.entry ? GR_TPE_DrawExt(image.entry, float(origin_x), float(origin_y), x, y, xscale, yscale,
                                              radians, colour, alpha)
                             : GR_Texture_DrawExt(image.texture, float(origin_x), float(origin_y), x, y, xscale, yscale,
                                                  radians, colour, alpha);
    if (!drawn) Refused(*this);
}

// Like Draw with scale 1, no turn, white and full alpha, so the stored radius serves as the extent
// unscaled. It does not look at mode3D; a 3D camera is covered by the fallback in
// Sprite_CircleVisible.
void CSprite::DrawSimple(int32_t frame, float x, float y) {
    if (frame_count <= 0) return;
    frame = Sprite_WrapFrame(frame, frame_count);
    RefreshViewBounds();
    if (kind != SPRITE_KIND_SKELETON && !g_NoCulling && !Sprite_CircleVisible(x, y, float(bounding_radius))) return;
    if (kind == SPRITE_KIND_VECTOR) {
        if (Resources_Hooks().spriteDraw.draw_vector)
            Resources_Hooks().spriteDraw.draw_vector(this, frame, float(origin_x), float(origin_y), x, y, 1.0f, 1.0f,
                                                     0.0f, 0xFFFFFFFFu, 1.0f);
        return;
    }
    if (kind == SPRITE_KIND_SKELETON) {
        if (Resources_Hooks().spriteDraw.draw_skeleton)
            Resources_Hooks().spriteDraw.draw_skeleton(this, frame, x, y, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 1.0f);
        return;
    }
    FrameImage image = ImageOf(*this, frame);
    // These routines take no origin, so it is subtracted here: x 100 with origin_x 16 puts the
    // left edge at 84.
    const float left = x - float(origin_x), top = y - float(origin_y);
    bool drawn = image.entry ? GR_TPE_Draw(image.entry, left, top) : GR_Texture_Draw(image.texture, left, top);
    if (!drawn) Refused(*this);
}

void CSprite::DrawStretched(int32_t frame, float x, float y, float draw_width, float draw_height, uint32_t colour,
                            float alpha) {
    // Testing the sprite's own size keeps the divisions below away from zero. Requested sizes of
    // zero or less draw nothing, so this method cannot mirror a sprite.
    if (frame_count <= 0 || draw_width <= 0.0f || draw_height <= 0.0f || width <= 0 || height <= 0) return;
    frame = Sprite_WrapFrame(frame, frame_count);
    // Turns the wanted size into scales: a sprite 32 wide drawn 96 wide gets an xscale of 3.
    const float xscale = draw_width / float(width), yscale = draw_height / float(height);
    if (kind == SPRITE_KIND_VECTOR) {
        // The origin is passed as 0, 0, here and in the bitmap calls below, so (x, y) is the
        // top-left corner of the result whatever the sprite's origin.
        if (Resources_Hooks().spriteDraw.draw_vector)
            Resources_Hooks().spriteDraw.draw_vector(this, frame, 0.0f, 0.0f, x, y, xscale, yscale, 0.0f, colour,
                                                     alpha);
        return;
    }
    // Skeleton sprites cannot be stretched; they are skipped without a message.
    if (kind == SPRITE_KIND_SKELETON) return;
    FrameImage image = ImageOf(*this, frame);
    bool drawn = image.entry ? GR_TPE_DrawExt(image.entry, 0.0f, 0.0f, x, y, xscale, yscale, 0.0f, colour, alpha)
                             : GR_Texture_DrawExt(image.texture, 0.0f, 0.0f, x, y, xscale, yscale, 0.0f, colour, alpha);
    if (!drawn) Refused(*this);
}

// Draws bitmap sprites only, unturned and without a visibility test. The sprite's origin is not
// used, so (x, y) places the part itself.
void CSprite::DrawPart(int32_t frame, float left, float top, float part_width, float part_height, float x, float y,
                       float xscale, float yscale, uint32_t colour, float alpha) {
    if (frame_count <= 0 || kind != SPRITE_KIND_BITMAP) return;
    frame = Sprite_WrapFrame(frame, frame_count);
    FrameImage image = ImageOf(*this, frame);
    bool drawn = image.entry ? GR_TPE_DrawPart(image.entry, left, top, part_width, part_height, x, y, xscale, yscale,
                                               0.0f, colour, alpha)
                             : GR_Texture_DrawPart(image.texture, left, top, part_width, part_height, x, y, xscale,
                                                   yscale, 0.0f, colour, alpha);
    if (!drawn) Refused(*this);
}

// For bitmap sprites only. As in DrawPart the origin is not used, so the part is placed and turned
// by its own top-left corner at (x, y).
void CSprite::DrawGeneral(int32_t frame, float left, float top, float part_width, float part_height, float x, float y,
                          float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2, uint32_t colour3,
                          uint32_t colour4, float alpha) {
    if (frame_count <= 0 || kind != SPRITE_KIND_BITMAP) return;
    frame = Sprite_WrapFrame(frame, frame_count);
    RefreshViewBounds();
    const float radians = SpriteDrawRadians(angle);
    if (!g_NoCulling) {
        // The test point is the part's centre, turned with the part.
        const float s = std::sin(radians), c = std::cos(radians);
        const float m = std::max(xscale, yscale);
        // At scale 1 a 40x20 part has its centre at (x + 20, y + 10) with angle 0, and at (x + 10,
        // y - 20) with angle 90, because y grows downwards and positive angles turn
        // counter-clockwise.
        const float cx = x + (c * part_width * 0.5f + s * part_height * 0.5f) * m;
        const float cy = y - (s * part_width * 0.5f - c * part_height * 0.5f) * m;
        // Half the part's diagonal at the larger absolute scale, enough to reach its corners at
        // any angle: a 30x40 part at scale 1 gives 25.
        const float extent = std::sqrt(part_width * part_width + part_height * part_height) *
                             std::max(std::fabs(xscale), std::fabs(yscale)) * 0.5f;
        if (!Sprite_CircleVisible(cx, cy, extent)) return;
    }
    FrameImage image = ImageOf(*this, frame);
    bool drawn = image.entry ? GR_TPE_DrawGeneral(image.entry, left, top, part_width, part_height, x, y, xscale, yscale,
                                                  radians, colour1, colour2, colour3, colour4, alpha)
                             : GR_Texture_DrawGeneral(image.texture, left, top, part_width, part_height, x, y, xscale,
                                                      yscale, radians, colour1, colour2, colour3, colour4, alpha);
    if (!drawn) Refused(*this);
}

// There is no visibility test on (x, y), since the copies are laid over the given area and that
// point may lie outside the view. Skeleton sprites draw nothing.
void CSprite::DrawTiled(int32_t frame, float x, float y, float xscale, float yscale, bool tile_x, bool tile_y,
                        float area_left, float area_top, float area_width, float area_height, uint32_t colour,
                        float alpha) {
    if (frame_count <= 0) return;
    frame = Sprite_WrapFrame(frame, frame_count);
    if (kind == SPRITE_KIND_VECTOR) {
        // Unlike draw_vector, this hook is not passed the origin; it gets only the sprite pointer
        // to read it from.
        if (Resources_Hooks().spriteDraw.draw_vector_tiled)
            Resources_Hooks().spriteDraw.draw_vector_tiled(this, frame, x, y, xscale, yscale, tile_x, tile_y, area_left,
                                                           area_top, area_width, area_height, colour, alpha);
        return;
    }
    if (kind == SPRITE_KIND_SKELETON) return;
    FrameImage image = ImageOf(*this, frame);
    const float ox = float(origin_x), oy = float(origin_y);
    bool drawn = image.entry ? GR_TPE_DrawTiled(image.entry, ox, oy, x, y, xscale, yscale, tile_x, tile_y, area_left,
                                                area_top, area_width, area_height, colour, alpha)
                             : GR_Texture_DrawTiled(image.texture, ox, oy, x, y, xscale, yscale, tile_x, tile_y,
                                                    area_left, area_top, area_width, area_height, colour, alpha);
    if (!drawn) Refused(*this);
}

// The four corner points are handed on unchanged, so origin, scale and angle do not apply, and
// nothing is culled.
void CSprite::DrawPos(int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      uint32_t colour, float alpha) {
    // The sprite's kind is not checked; having page entries is what counts. There is no texture
    // fallback here, so a sprite made at run time can be drawn this way only after MakePageEntries
    // has run.
    if (frame_count <= 0 || page_entries.empty()) return;
    frame = Sprite_WrapFrame(frame, frame_count);
    FrameImage image = ImageOf(*this, frame);
    if (!GR_TPE_DrawPos(image.entry, x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha)) Refused(*this);
}
