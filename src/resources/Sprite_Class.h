// A sprite resource: frames of one common size, an origin, a bounding box, collision masks
// and a few flags. Frames of a sprite read from the game file live on texture pages and are
// reached through page entries that point into the game file image; sprites made at run time
// hold frame bitmaps of their own.
//
// Collision masks are one byte per frame pixel (1 solid). Masks read from the game file stay
// packed (one bit per pixel) inside the game file image until a precise test first needs them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Texture-page entries (22-byte records cut out of a texture page) come from the texture-page
// code; sprites point at the game file's entries or own entries made for their bitmaps.
#include "gfx/GR_TPage.h"
// Items and display lists of vector sprites.
#include "resources/Sprite_Vector.h"

// Skeleton data of a skeleton sprite, owned by the skeletal-animation code.
class CSkeletonSprite;
class IBitmap;

// Inclusive box {left, top, right, bottom}, in frame pixels or room pixels.
struct Sprite_Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const Sprite_Rect&) const = default;
};

// A frame image held in memory: 32-bit words 0xAARRGGBB, rows top-down without padding.
struct Sprite_FrameBitmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    // The box of pixels with non-zero alpha; false (box untouched) when there are none.
    bool GetOpaqueBounds(Sprite_Rect* bounds) const;
};

// What a frame is drawn from: a page entry, or a texture id when the sprite has no page
// entries. Both empty ({null, -1}) when there is nothing to draw.
struct Sprite_TextureRef {
    TPageEntry* entry = nullptr;
    int32_t texture_id = -1;
};

enum Sprite_Kind : int32_t { SPRITE_KIND_BITMAP = 0, SPRITE_KIND_VECTOR = 1, SPRITE_KIND_SKELETON = 2 };
enum Sprite_BBoxMode : int32_t { SPRITE_BBOX_AUTOMATIC = 0, SPRITE_BBOX_FULL_IMAGE = 1, SPRITE_BBOX_MANUAL = 2 };
// Shapes of masks built from frame images.
enum Sprite_MaskShape : int32_t {
    SPRITE_MASK_PRECISE = 0,
    SPRITE_MASK_RECTANGLE = 1,
    SPRITE_MASK_ELLIPSE = 2,
    SPRITE_MASK_DIAMOND = 3,
};

// How vector sprites are drawn: the anti-alias switch and level of the display built-ins, and
// whether a shader is in use (untextured fills are then drawn textured with the sprite's first
// page entry).
struct Vector_DrawOptions {
    bool antialias = false;
    float level = 1.0f;
    bool shader = false;
};

// Frame count that marks a skeleton sprite (its frames are the skeleton's animation).
constexpr int32_t SPRITE_SKELETON_FRAME_COUNT = 0x7FFFFFFF;

// Wraps a frame index into 0 .. count-1 (count > 0): -1 is the last frame, count the first.
int32_t Sprite_WrapFrame(int32_t frame, int32_t count);

class CSprite {
public:
    CSprite();
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // Frees everything the sprite owns and resets every field to its default.
    void Clear();
    // Clear, keeping the name and index, which belong to the table slot, not to the contents.
    void ClearContents();

    // --- frames -------------------------------------------------------------------------
    // Frame i's page entry (shared) or texture id; {null, -1} for a vector or skeleton sprite
    // or one without frames. The index is wrapped.
    Sprite_TextureRef GetTexture(int32_t frame) const;
    // Makes the sprite a bitmap sprite whose frames are the given images; width and height
    // come from the first image. Textures are left to the graphics start-up (ids -1).
    void SetBitmapFrames(std::vector<Sprite_FrameBitmap> frames);
    // Makes this sprite a copy of a bitmap sprite: size, box, flags, origin, frames (shared
    // page entries are shared, bitmaps copied with textures and page entries of the copy's
    // own), then automatic masks. Nothing for a vector or skeleton source, or the sprite itself.
    // Speed, masks and the separate-masks flag are not copied.
    void Assign(const CSprite& source);
    // Largest distance from the origin to a frame corner, each distance rounded up.
    int32_t ComputeBoundingRadius() const;
    bool HasSharedPageEntries() const { return !page_entries.empty() && !page_entries_owned; }

    // --- run-time frames (Sprite_Runtime.cpp) ---------------------------------------------------
    // Loads an image file (JPEG, GIF or PNG, by its magic) read through the resource file reader
    // and cuts it into `frames` frames side by side (below 1 counts as 1); false when the file
    // cannot be read or decoded. keep_alpha takes the image's own alpha.
    bool LoadFromName(const char* file_name, int32_t frames, bool precise, bool transparent, bool smooth,
                      int32_t x_origin, int32_t y_origin, bool keep_alpha);
    // Decoded image bytes (JPEG, GIF or PNG) as above; false when they cannot be decoded.
    bool LoadData(const uint8_t* data, size_t size, int32_t frames, bool precise, bool transparent, bool smooth,
                  int32_t x_origin, int32_t y_origin, bool keep_alpha);
    // A one-frame sprite from a grabbed bitmap (screen or surface).
    void CreateFromBitmap(IBitmap* bitmap, bool precise, bool transparent, bool smooth, bool preload, int32_t x_origin,
                          int32_t y_origin, bool keep_alpha);
    // Appends the bitmap as a new frame at the sprite's size (a sprite without frames takes the
    // bitmap's size). False, changing nothing, when earlier frames have no bitmaps of their own.
    bool AddBitmap(IBitmap* bitmap, bool transparent, bool smooth, bool keep_alpha);
    // Appends copies of the source's frames at this sprite's size; reports and changes nothing
    // when either sprite has no bitmaps of its own.
    void Merge(const CSprite& source);
    // Each frame i takes its alpha from source frame i modulo the source's frame count: the
    // smaller of its own alpha and the source pixel's brightness. Reports and changes nothing
    // when either sprite's frames live on shared texture pages.
    void SetAlphaFrom(const CSprite& source);
    // Frame bitmaps read back from the texture pages of the frames' page entries, each at its
    // page's scale. False for a vector or skeleton sprite, or when a page cannot be read (the
    // frames read before it keep their bitmaps).
    bool BitmapsFromPages();
    // The bitmap of a frame (index not wrapped); null outside the frames or without bitmaps.
    const Sprite_FrameBitmap* GetFrameBitmap(int32_t frame) const;
    // Textures, page entries, bounding box and masks made again from the frame bitmaps.
    void RebuildFromBitmaps();

    // --- textures (Sprite_Draw.cpp) -----------------------------------------------------------
    // Frees the sprite's own textures, then (without shared page entries) makes one texture per
    // frame bitmap.
    void CreateTextures();
    // Frees every texture id the sprite made and sets it to -1.
    void FreeTextures();
    // Without shared page entries: one owned page entry per frame bitmap, covering the whole
    // bitmap on its frame's texture.
    void MakePageEntries();

    // --- drawing (Sprite_Draw.cpp); angles in degrees, colours 0x00BBGGRR, alpha 0..1 -------
    void Draw(int32_t frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha);
    void DrawSimple(int32_t frame, float x, float y);
    void DrawStretched(int32_t frame, float x, float y, float width, float height, uint32_t colour, float alpha);
    void DrawPart(int32_t frame, float left, float top, float width, float height, float x, float y, float xscale,
                  float yscale, uint32_t colour, float alpha);
    // Corner colours top-left, top-right, bottom-right, bottom-left.
    void DrawGeneral(int32_t frame, float left, float top, float width, float height, float x, float y, float xscale,
                     float yscale, float angle, uint32_t colour1, uint32_t colour2, uint32_t colour3, uint32_t colour4,
                     float alpha);
    void DrawTiled(int32_t frame, float x, float y, float xscale, float yscale, bool tile_x, bool tile_y,
                   float area_left, float area_top, float area_width, float area_height, uint32_t colour, float alpha);
    void DrawPos(int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                 uint32_t colour, float alpha);

    // --- vector sprites (Sprite_VectorLoad.cpp, Sprite_VectorDraw.cpp, Sprite_VectorShape.cpp) -----
    // Reads vector data (a vector sprite file's whole content, or the data of a kind-1 "SPRT"
    // record): items, gradient and bitmap textures, frames, masks, size, box and radius. Bad data
    // (see Vector_Parse) leaves the sprite without vector data and gives false with the reason.
    bool LoadVector(std::span<const uint8_t> data, int32_t x_origin, int32_t y_origin, std::string* error = nullptr);
    // Reads a vector sprite file (save area first, then the game's folder); on success the sprite
    // becomes a vector sprite. False when the file cannot be read or its data is bad.
    bool LoadFromFile(const char* file_name, int32_t x_origin, int32_t y_origin);
    // Decodes a bitmap item's embedded pixels and makes its texture (none when they cannot be
    // decoded).
    void LoadVectorBitmap(Vector_Item* item, const Vector_BitmapSource& source, std::span<const uint8_t> jpeg_tables);
    // The gradient fill's lookup texture.
    void MakeGradientTexture(Vector_Fill* fill);
    // Frees the vector items, their textures and the frames.
    void FreeVector();
    bool HasVectorData() const { return !vector_items.empty() && vector_frames != nullptr; }
    // The first item with the id, or null.
    const Vector_Item* FindVectorItem(int32_t id) const;
    // True when the point lies in a fill triangle of the shape item placed at (x, y), scaled and
    // turned (degrees); strokes never hit.
    bool CollisionShape(int32_t item_id, float x, float y, float angle, float xscale, float yscale, float px,
                        float py) const;
    // Draws one frame (wrapped) with the origin at (x, y); clipping placements restrict later
    // ones through the stencil. Every render and sampler state is left as it was found.
    void DrawVector(int32_t frame, float x_origin, float y_origin, float x, float y, float xscale, float yscale,
                    float angle, uint32_t colour, float alpha, const Vector_DrawOptions& options);
    // Tiles a frame over the area in the tiled directions.
    void DrawVectorTiled(int32_t frame, float x, float y, float xscale, float yscale, bool tile_x, bool tile_y,
                         float area_left, float area_top, float area_width, float area_height, uint32_t colour,
                         float alpha, const Vector_DrawOptions& options);
    // The draw_shape back end: item -1 remembers the stencil, colour-write and z-write states,
    // -2 takes the queued clip shapes out of the stencil again and restores them; any other id
    // draws that shape item, as a clip shape when clip_depth >= 1.
    void DrawShape(int32_t item_id, int32_t depth, int32_t clip_depth, float x, float y, float xscale, float yscale,
                   float angle, uint32_t colour1, uint32_t colour2, float alpha, const Vector_DrawOptions& options);
    // The draw_shape_string back end: scans the text and draws nothing. Returns how many of its
    // characters are ones a vector font's glyph table can hold.
    int32_t DrawShapeString(int32_t item_id, const char* text, float alpha) const;

    // --- masks and boxes ------------------------------------------------------------------
    void DecodeMasks(int32_t frame = 0);
    void FreeMasks();
    void BuildMasks();
    // Masks from run-length data: per mask a byte count and bytes; each byte is one run,
    // bit 7 the value and the low 7 bits the run length minus 1.
    void SetMasks(const uint8_t* const* data, const int32_t* byte_counts, int32_t mask_count);
    // Fills `target` (width x height bytes) from a frame image with the given shape, using
    // the current bounding box. A source mask adds its solid pixels.
    void BuildMaskFromBitmap(const std::vector<uint8_t>* source, std::vector<uint8_t>* target,
                             const Sprite_FrameBitmap& bitmap, int32_t shape, uint32_t tolerance) const;
    void SetCollisionMask(bool separate, int32_t mode, const Sprite_Rect& manual_box, int32_t shape,
                          uint32_t tolerance);
    void ComputeBBox();
    void SetBBox(const Sprite_Rect& box);
    void SetBBoxMode(int32_t mode);
    void SetPrecise(bool flag);

    // --- precise tests (x, y the instance position, angle in degrees) --------------------
    bool CollidePoint(int32_t frame, const Sprite_Rect* box, int32_t x, int32_t y, float xscale, float yscale,
                      float angle, int32_t px, int32_t py);
    bool CollideRectangle(int32_t frame, const Sprite_Rect& box, int32_t x, int32_t y, float xscale, float yscale,
                          float angle, const Sprite_Rect& rect);
    bool CollideEllipse(int32_t frame, const Sprite_Rect& box, int32_t x, int32_t y, float xscale, float yscale,
                        float angle, const Sprite_Rect& rect);
    // The caller passes the end points with x1 <= x2.
    bool CollideLine(int32_t frame, const Sprite_Rect& box, int32_t x, int32_t y, float xscale, float yscale,
                     float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    bool CollideSprites(int32_t frame1, const Sprite_Rect& box1, int32_t x1, int32_t y1, float xscale1, float yscale1,
                        float angle1, CSprite* other, int32_t frame2, const Sprite_Rect& box2, int32_t x2, int32_t y2,
                        float xscale2, float yscale2, float angle2);

    // --- fields -----------------------------------------------------------------------------
    int32_t bbox_mode = SPRITE_BBOX_AUTOMATIC;
    Sprite_Rect bbox;
    int32_t frame_count = 0;
    int32_t width = 1;
    int32_t height = 1;
    int32_t origin_x = 0;
    int32_t origin_y = 0;
    int32_t bounding_radius = 0;
    bool precise = true;
    bool masks_ready = false;
    bool transparent = true;
    bool smooth = false;
    bool preload = true;
    bool separate_masks = true;
    bool page_entries_owned = false;
    // Unpacked masks, width x height bytes each.
    std::vector<std::vector<uint8_t>> masks;
    // Frame images of run-time sprites, and the texture id made for each (-1 when none).
    std::vector<Sprite_FrameBitmap> bitmaps;
    std::vector<int32_t> textures;
    // One per frame; into the game file image when shared, into `owned_entries` when owned.
    std::vector<TPageEntry*> page_entries;
    std::vector<TPageEntry> owned_entries;
    CSkeletonSprite* skeleton = nullptr;
    // The table's name text of this sprite (not owned).
    const char* name = nullptr;
    int32_t index = 0;
    // Packed masks inside the game file image; the size was checked when the record was read.
    int32_t packed_mask_count = 0;
    const uint8_t* packed_masks = nullptr;
    size_t packed_mask_bytes = 0;
    float playback_speed = 30.0f;
    int32_t speed_type = 0;
    int32_t kind = SPRITE_KIND_BITMAP;
    bool vector_from_game_file = false;
    // The items and frames of a vector sprite.
    std::vector<Vector_Item> vector_items;
    std::unique_ptr<Vector_Frames> vector_frames;
    // Data block of a skeleton record (skeleton text, atlas text, page image) and its five
    // describing words (text length, atlas length, image length, page width, page height), kept
    // for the skeletal-animation code that builds `skeleton` from them.
    const uint8_t* skeleton_data = nullptr;
    size_t skeleton_data_bytes = 0;
    int32_t skeleton_values[5] = {0, 0, 0, 0, 0};

private:
    const std::vector<uint8_t>* FrameMask(int32_t frame) const;
    bool MaskSolid(const std::vector<uint8_t>& mask, float u, float v) const;
};
