// CBackground: an image resource that rooms, background layers, tiles and scripts draw whole,
// stretched, tiled or in parts; in version-2 mode also a tile set. A background from the game file
// lives on a texture page (a shared page entry inside the game file image); one made or changed at
// run time keeps its pixels (a CBitmap32), a texture of its own and a page entry it owns that
// covers that texture. Main thread only.
#pragma once

#include "gfx/GR_TPage.h"
#include "resources/Bitmap_Bitmap32.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class TBitmap;

// The fields of a BGND record, checked by the chunk reader.
struct SBackgroundRecord {
    bool transparent = false, smooth = false, preload = false;
    TPageEntry* entry = nullptr; // in place in the image, or null
    // Version-2 tile sets (all 0 otherwise).
    int32_t tileWidth = 0, tileHeight = 0, borderX = 0, borderY = 0, tileColumns = 0;
    int32_t framesPerTile = 0, tileCount = 0;
    int64_t frameLength = 0;              // microseconds
    const uint32_t* tileFrames = nullptr; // tileCount x framesPerTile words, in the image (unaligned reads)
};

class CBackground {
public:
    CBackground() = default;
    ~CBackground();
    CBackground(const CBackground&) = delete;
    CBackground& operator=(const CBackground&) = delete;

    // Back to empty: no bitmap, no texture, no page entry, size 0.
    void Clear();
    void LoadFromChunk(const SBackgroundRecord& record);

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    bool GetTransparent() const { return m_transparent; }
    bool GetSmooth() const { return m_smooth; }
    bool GetPreload() const { return m_preload; }
    // The texture value drawing and scripts use: a listed page entry's id, else the own texture id.
    int64_t GetTexture() const;
    int32_t GetTextureId() const { return m_texture; }
    TPageEntry* GetPageEntry() const { return m_entry; }
    bool OwnsPageEntry() const { return m_ownEntry != nullptr; }
    const CBitmap32* GetBitmap() const { return m_bitmap.get(); }
    const SBackgroundRecord& TileSet() const { return m_tiles; }
    // Tile t, animation frame f of a tile set: the image cell, 0 for nothing (and out of range).
    uint32_t TileFrame(int32_t tile, int32_t frame) const;

    void FreeTexture();
    // The own texture from the bitmap (none without one), preloaded when asked.
    void CreateTexture();
    // A shared entry is kept; an owned one is made again over the whole own texture.
    TPageEntry* MakePageEntry();
    void Assign(const CBackground& other);
    // Takes its own pixels from its page entry's texture; false when it has a bitmap or no entry.
    bool MakeBitmap();
    void CreateFromBitmap(TBitmap* bitmap, bool transparent, bool smooth, bool preload, bool keepAlpha);
    // A side <= 0 gives a one-pixel bitmap while the record keeps the size asked for.
    void CreateColour(int32_t width, int32_t height, uint32_t colour, bool preload);
    void CreateGradient(int32_t width, int32_t height, uint32_t colour1, uint32_t colour2, int32_t kind, bool preload);
    void SetAlphaFrom(const CBackground& other);
    bool LoadImage(const uint32_t* pixels, int32_t width, int32_t height, bool transparent, bool smooth, bool preload,
                   bool keepAlpha);
    // JPEG, GIF or PNG data by their magic bytes; false (with a log line naming `name`) when none
    // decodes. A failed load leaves the record as it was.
    bool LoadData(const char* name, const uint8_t* data, size_t size, bool transparent, bool smooth, bool preload,
                  bool keepAlpha);
    // False when the file cannot be read or decoded; the record then keeps its image.
    bool LoadFromFile(const char* name, bool transparent, bool smooth, bool preload, bool keepAlpha);

    // Drawing; angles in degrees, colours script colours with alpha 0..1.
    void Draw(float x, float y);
    void DrawExt(float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha);
    void DrawStretched(float x, float y, float width, float height, uint32_t colour, float alpha);
    void DrawPart(float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                  uint32_t colour, float alpha);
    void DrawGeneral(float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                     float angle, uint32_t colour1, uint32_t colour2, uint32_t colour3, uint32_t colour4, float alpha);
    void DrawTiled(float x, float y, float xscale, float yscale, bool tileX, bool tileY, float areaLeft, float areaTop,
                   float areaWidth, float areaHeight, uint32_t colour, float alpha);

private:
    void TakeBitmap(std::unique_ptr<CBitmap32> bitmap);

    int32_t m_width = 0, m_height = 0;
    bool m_transparent = false, m_smooth = false, m_preload = false;
    int32_t m_texture = -1;
    std::unique_ptr<CBitmap32> m_bitmap;
    TPageEntry* m_entry = nullptr;
    std::unique_ptr<TPageEntry> m_ownEntry; // set when m_entry is owned
    SBackgroundRecord m_tiles;
};
