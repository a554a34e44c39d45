// CBitmap32: the working bitmap of 32-bit pixels (words 0xAARRGGBB, rows top-down, no
// padding) that sprites and backgrounds keep when their pixels live in memory. A bitmap is
// valid (it holds pixels) or invalid (0 x 0, no pixels); every operation on an invalid bitmap
// does nothing or returns nothing, and no constructor fails visibly.
#pragma once

#include <cstdint>

class IBitmap;
class TBitmap;

enum class GradientKind : int {
    Horizontal = 0,
    Vertical = 1,
    Rectangle = 2,
    Ellipse = 3,
    DoubleHorizontal = 4,
    DoubleVertical = 5,
};

class CBitmap32 {
public:
    // An invalid bitmap.
    CBitmap32() = default;
    // Same validity, size and a copy of the pixels.
    CBitmap32(const CBitmap32& other);
    // The w x h pixels at (x, y) of the source; valid only when that rectangle lies inside a
    // valid source and is not empty.
    CBitmap32(const CBitmap32* source, int x, int y, int w, int h);
    // Every pixel the script colour (red in the low byte), opaque; a side <= 0 becomes 1.
    CBitmap32(int w, int h, uint32_t scriptColour);
    // By format: 24- and 32-bit bitmaps are read opaque (alpha 0xFF); other formats give an
    // invalid bitmap. Then removeBack keys out the bottom-left colour, and smooth (only with
    // removeBack) softens the edges it leaves.
    CBitmap32(IBitmap* bitmap, bool removeBack, bool smooth);
    // keepAlpha reads a 32-bit bitmap with its alpha (other formats: invalid); otherwise as
    // the constructor by format.
    CBitmap32(IBitmap* bitmap, bool removeBack, bool smooth, bool keepAlpha);
    virtual ~CBitmap32();
    CBitmap32& operator=(const CBitmap32&) = delete;

    // Becomes a copy of the other (an invalid one included).
    void CopyFrom(const CBitmap32& other);

    bool IsValid() const { return m_valid; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetByteSize() const { return m_byteSize; }
    // The pixel array, read and written in place; null when invalid.
    uint32_t* GetData() { return m_pixels; }
    const uint32_t* GetData() const { return m_pixels; }

    // Pixels of the bottom-left pixel's colour become transparent; then FillEdgeColour.
    void KeyTransparent();
    // Each transparent pixel takes the colour (not the alpha) of its first opaque neighbour of
    // left, right, above, below, in one raster pass.
    void FillEdgeColour();
    // Each pixel transparent when visited takes 32 of alpha from every 3 x 3 neighbour with
    // 32 or more, in one raster pass.
    void SmoothEdges();
    // Alpha becomes the smaller of its own and the other's brightness over the common area.
    void SetAlphaFrom(const CBitmap32* other);
    // Nearest-neighbour resize; sizes below 1 (or too large) change nothing.
    void Resize(int w, int h);
    // A new 16-byte memory-manager block {left, top, right, bottom} (i32) of the pixels with
    // non-zero alpha, freed by the caller; with none, {width - 1, height - 1, 0, 0}; an invalid
    // bitmap gives zeros. Null only when the allocation fails.
    int32_t* GetOpaqueBounds() const;
    // A new 32-bit TBitmap whose pixels are red, green, blue, alpha bytes (for saving); null
    // when invalid.
    TBitmap* ToTBitmap() const;
    // Replaces the contents with a max(w, 1) x max(h, 1) opaque gradient from colour1 to
    // colour2 (script colours); a size <= 0 gives one black pixel, an unknown kind black.
    void CreateGradient(int w, int h, uint32_t colour1, uint32_t colour2, int kind);

private:
    void Clear();
    bool Allocate(int w, int h);
    void ReadFromBitmap(IBitmap* bitmap, bool keepAlpha);
    void Finish(bool removeBack, bool smooth);

    bool m_valid = false;
    int m_width = 0;
    int m_height = 0;
    int m_byteSize = 0;
    uint32_t* m_pixels = nullptr;
};
