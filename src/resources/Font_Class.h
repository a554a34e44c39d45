// CFontVT: a font turns characters into glyph images and advances. One class serves four kinds:
//   - bitmap fonts from the game file: glyph images on a texture page, glyph records read from the
//     FONT chunk;
//   - sprite fonts: one sprite frame per character (font_add_sprite and its kin);
//   - dynamic fonts: glyphs rendered by FreeType from a font file into a glyph cache texture
//     (Font_FreeType.cpp, Font_GlyphCache.cpp);
//   - the built-in "debug" font that text uses when no valid font is set.
// Glyphs are kept sorted by character; a character without a glyph falls back to U+25AF (the
// white vertical rectangle) when the font has one. Measuring is in font units (the font's scale
// is not applied). Main thread only.
#pragma once

#include "gfx/GR_TPage.h"
#include "gfx/GR_Text.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One glyph, the 16-byte record of the game file: for sprite fonts `width` is the sprite frame
// drawn for the character; for dynamic fonts x and y are the cache cell (-1 while uncached).
struct SGlyph {
    uint16_t character;
    int16_t x, y;
    int16_t width, height;
    int16_t shift;   // horizontal advance
    int16_t offset;  // from the pen to the image's left edge
    int16_t kerning; // number of kerning pairs
};
static_assert(sizeof(SGlyph) == 16, "a glyph record is 16 bytes");

// An amount to add between the character on the left and a glyph.
struct SKerningPair {
    uint16_t character;
    int16_t amount;
};

// The fields of a FONT record, checked by the chunk reader.
struct SFontRecord {
    const char* fontName = nullptr; // inside the game file image
    int32_t size = 0;
    bool bold = false, italic = false;
    uint32_t range = 0; // bits 0-15 first, 16-23 character set, 24-31 anti-alias level + 1
    uint32_t last = 0;
    TPageEntry* entry = nullptr; // in place in the image, or null
    float scaleX = 1.0f, scaleY = 1.0f;
    std::vector<SGlyph> glyphs; // the records present, in file order
};

class GlyphCache;
struct FT_FaceRec_;

class CFontVT final : public GR_TextFont {
public:
    CFontVT();
    ~CFontVT() override;
    CFontVT(const CFontVT&) = delete;
    CFontVT& operator=(const CFontVT&) = delete;

    // Back to the empty state (character set and anti-alias level stay).
    void ClearFont();

    void LoadFromChunk(const SFontRecord& record);
    // Characters of a UTF-8 text, one per sprite frame; an empty font when the sprite is missing.
    void CreateFromSprite(int32_t sprite, const char* text, bool proportional, int32_t separation);
    // The built-in font over a 256 x 128 texture: glyph table entries {x, y, width, height}.
    void CreateDefault(const uint8_t (*table)[4], int32_t first, int32_t last, int32_t texture);
    // A dynamic font from a font file; an unreadable file leaves an empty font and a log line.
    void CreateFreeType(const char* file, int32_t size, bool bold, bool italic, int32_t first, int32_t last);

    // The glyph of a character after the U+25AF fallback, or null; a dynamic font caches it.
    const SGlyph* FindGlyph(uint16_t character);
    int32_t GlyphCount() const { return int32_t(m_glyphs.size()); }
    // Kerning pairs of a dynamic font's glyph (made on first request; none for other kinds).
    const std::vector<SKerningPair>& KerningPairs(uint16_t character);

    // GR_TextFont.
    int32_t GlyphShift(uint16_t character) override;
    int32_t TextWidth(const uint16_t* text) override;
    int32_t TextHeight(const uint16_t* text) override;
    void DrawText(float x, float y, const uint16_t* text, uint32_t colour, float alpha) override;
    void DrawTextTransformed(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                             uint32_t colour, float alpha) override;
    void DrawTextColour(float x, float y, const uint16_t* text, uint32_t colour1, uint32_t colour2, uint32_t colour3,
                        uint32_t colour4, float alpha) override;
    void DrawTextTransformedColour(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                                   uint32_t colour1, uint32_t colour2, uint32_t colour3, uint32_t colour4,
                                   float alpha) override;

    const char* GetName() const { return m_name.c_str(); }
    int32_t GetSize() const { return m_size; }
    bool GetBold() const { return m_bold; }
    bool GetItalic() const { return m_italic; }
    int32_t GetFirst() const { return m_first; }
    int32_t GetLast() const { return m_last; }
    uint32_t GetCharacterSet() const { return m_characterSet; }
    uint32_t GetAntiAlias() const { return m_antiAlias; }
    int32_t GetSpriteIndex() const { return m_sprite; }
    float GetScaleX() const { return m_scaleX; }
    float GetScaleY() const { return m_scaleY; }
    float GetPad() const { return m_pad; }
    // The texture value drawing uses: the page entry's id when there is a listed one, else the
    // texture id (-1 when none).
    int64_t GetTexture() const;
    int32_t GetTextureId() const { return m_texture; }
    TPageEntry* GetPageEntry() const { return m_entry; }
    bool IsDynamic() const { return m_cache != nullptr; }
    GlyphCache* Cache() const { return m_cache.get(); }

    // Makes the own texture of a font that has an alpha image (none made by this program does).
    void CreateTexture();
    void FreeTexture();

private:
    bool IsSpriteFont() const { return m_sprite >= 0; }
    // Dynamic fonts: opens the face and builds the glyph table and the cache.
    void LoadFreeType();
    // Dynamic fonts read a glyph's measures from the face when it is first looked up.
    void LoadGlyphMetrics(int32_t position);
    // Fills the direct index of the first 256 characters once the glyph table is final.
    void IndexGlyphs();
    // The table position of a character's glyph, or -1: direct below 256, else a binary search.
    int32_t Position(uint16_t character) const;
    const SGlyph* Lookup(uint16_t character);
    // Texture entry of a bitmap or dynamic font, null when it has none.
    const STextureEntry* DrawTexture() const;
    void GlyphQuad(const SGlyph& glyph, const STextureEntry& texture, const float xs[4], const float ys[4],
                   uint32_t colour);

    std::string m_name;
    int32_t m_size = 12;
    bool m_bold = false, m_italic = false;
    uint32_t m_characterSet = 0;
    uint32_t m_antiAlias = 3;
    int32_t m_first = 32, m_last = 128;
    int32_t m_sprite = -1;
    int32_t m_imageWidth = 0, m_imageHeight = 0;
    int32_t m_tallest = 0;
    std::vector<uint8_t> m_alphaImage;
    int32_t m_texture = -1;
    TPageEntry* m_entry = nullptr;
    TPageEntry m_ownEntry{};      // the built-in font's page entry
    std::vector<SGlyph> m_glyphs; // sorted by character
    int32_t m_direct[256];        // table position of characters 0..255, -1 for none
    float m_scaleX = 1.0f, m_scaleY = 1.0f;
    float m_pad = 0.0f;
    // Dynamic fonts.
    std::vector<uint8_t> m_fileData;
    FT_FaceRec_* m_face = nullptr;
    std::unique_ptr<GlyphCache> m_cache;
    std::vector<int32_t> m_glyphCells;     // per glyph position, its cache cell or -1
    std::vector<uint8_t> m_metricsLoaded;  // per glyph position
    std::vector<uint16_t> m_mapCharacters; // the face's characters in character-map order
    std::vector<std::unique_ptr<std::vector<SKerningPair>>> m_kerning;
};
