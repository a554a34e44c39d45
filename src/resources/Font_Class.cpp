// The font record: its three ways of being made from data (game-file record, sprite, built-in
// table), glyph lookup with the U+25AF fallback, and measuring.
#include "resources/Font_Class.h"

#include "core/Support_Utf8.h"
#include "gfx/Colour_Convert.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_Texture.h"
#include "resources/Font_FreeType.h"
#include "resources/Font_GlyphCache.h"
#include "resources/Sprite_Main.h"

#include <algorithm>

namespace {

constexpr uint16_t kFallback = 0x25AF; // white vertical rectangle
constexpr uint16_t kSpace = 32;

// Glyph fields are 16 bits wide; a value such as 40000 becomes 32767 instead of wrapping to a
// negative number.
int16_t Clamp16(int64_t value) {
    return int16_t(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

// The stable sort keeps records of the same character in their original order, which lets
// IndexGlyphs settle on the first of them.
void SortByCharacter(std::vector<SGlyph>* glyphs) {
    std::stable_sort(glyphs->begin(), glyphs->end(),
                     [](const SGlyph& a, const SGlyph& b) { return a.character < b.character; });
}

// The box {left, right} of a sprite frame: its page entry's target rectangle, else the frame
// image's opaque columns, else the whole width.
void FrameColumns(const CSprite& sprite, int32_t frame, int32_t* left, int32_t* right) {
    *left = 0;
    *right = sprite.width;
    if (size_t(frame) < sprite.page_entries.size() && sprite.page_entries[size_t(frame)]) {
        const TPageEntry& entry = *sprite.page_entries[size_t(frame)];
        *left = entry.target_x;
        *right = entry.target_x + entry.target_width;
        return;
    }
    Sprite_Rect bounds;
    // The bounds name the last opaque column itself, so one is added to get an exclusive edge:
    // columns 3 to 9 give left 3, right 10, width 7.
    if (size_t(frame) < sprite.bitmaps.size() && sprite.bitmaps[size_t(frame)].GetOpaqueBounds(&bounds)) {
        *left = bounds.left;
        *right = bounds.right + 1;
    }
}

} // namespace

// The direct index has no initialiser in the class; ClearFont fills it with -1 through
// IndexGlyphs.
CFontVT::CFontVT() {
    ClearFont();
}

CFontVT::~CFontVT() {
    ClearFont();
}

// Every way of making a font in this file starts here, so nothing of an earlier font survives
// except the character set and anti-alias level.
void CFontVT::ClearFont() {
    m_name.clear();
    m_scaleX = m_scaleY = 1.0f;
    m_size = 12;
    m_bold = m_italic = false;
    m_first = 32;
    m_last = 128;
    m_pad = 0.0f;
    m_sprite = -1;
    m_entry = nullptr;
    m_imageWidth = m_imageHeight = 0;
    m_cache.reset();
    // A FreeType face opened from memory goes on reading its buffer, so the face is released
    // before the file bytes are cleared.
    FontFreeType_ReleaseFace(&m_face);
    m_fileData.clear();
    m_glyphs.clear();
    IndexGlyphs();
    m_glyphCells.clear();
    m_metricsLoaded.clear();
    m_mapCharacters.clear();
    m_kerning.clear();
    FreeTexture();
    m_alphaImage.clear();
    m_tallest = 0;
}

void CFontVT::LoadFromChunk(const SFontRecord& record) {
    ClearFont();
    m_entry = record.entry;
    m_size = record.size;
    m_bold = record.bold;
    m_italic = record.italic;
    // Unpacks the range word: 0x04010020 gives first character 32, character set 1 and anti-alias
    // level 4 - 1 = 3. A zero in either upper byte means not given and keeps the present value.
    m_first = int32_t(record.range & 0xFFFFu);
    if ((record.range >> 16) & 0xFFu) m_characterSet = (record.range >> 16) & 0xFFu;
    if (record.range >> 24) m_antiAlias = (record.range >> 24) - 1;
    m_last = int32_t(record.last);
    m_imageWidth = m_entry ? m_entry->width : 0;
    m_imageHeight = m_entry ? m_entry->height : 0;
    m_scaleX = record.scaleX;
    m_scaleY = record.scaleY;
    m_glyphs = record.glyphs;
    // A table out of order would defeat the binary search: the records are put in order.
    SortByCharacter(&m_glyphs);
    for (const SGlyph& glyph : m_glyphs) m_tallest = std::max<int32_t>(m_tallest, glyph.height);
    // Has to come after the sort, since the index stores table positions.
    IndexGlyphs();
    m_name = record.fontName ? record.fontName : "";
}

// Pairs the n-th character of the text with frame n, and surplus characters or frames are dropped.
// "AB" on a five-frame sprite gives A, B and an added space, three glyphs in all.
void CFontVT::CreateFromSprite(int32_t sprite, const char* text, bool proportional, int32_t separation) {
    ClearFont();
    const CSprite* source = Sprite_Data(sprite);
    if (!source) return;
    m_sprite = sprite;
    std::vector<uint16_t> characters;
    bool hasSpace = false;
    for (const char* cursor = text ? text : ""; *cursor != 0;) {
        const uint16_t c = UTF8_DecodeNext(&cursor);
        if (c == 0) break;
        characters.push_back(c);
        hasSpace = hasSpace || c == kSpace;
    }
    const int32_t frames = std::max(source->frame_count, 0);
    int32_t count = std::min<int32_t>(int32_t(characters.size()), frames);
    characters.resize(size_t(count));
    const bool addedSpace = !hasSpace;
    if (addedSpace) {
        characters.push_back(kSpace);
        ++count;
    }
    m_glyphs.resize(size_t(count));
    int32_t widest = -999;
    for (int32_t j = 0; j < count; ++j) {
        int32_t left = 0, right = source->width;
        // The added space can have a position equal to the frame count; it has no frame to measure
        // and keeps the full sprite width for now.
        if (j < frames && proportional) FrameColumns(*source, j, &left, &right);
        SGlyph& glyph = m_glyphs[size_t(j)];
        // The frame number is stored in the width field before sorting, so each glyph keeps its
        // frame when its position changes. With columns 3 to 10 and separation 2, the shift is 2 +
        // 10 - 3 = 9 and the offset -3.
        glyph = SGlyph{characters[size_t(j)],
                       0,
                       0,
                       Clamp16(j),
                       Clamp16(source->height),
                       Clamp16(int64_t(separation) + right - left),
                       Clamp16(-left),
                       0};
        if (glyph.character != kSpace) widest = std::max<int32_t>(widest, glyph.shift);
    }
    // The added space is as wide as the widest glyph (when there is one).
    if (addedSpace && widest != -999) m_glyphs.back().shift = Clamp16(widest);
    SortByCharacter(&m_glyphs);
    IndexGlyphs();
    m_tallest = source->height;
    m_first = m_glyphs.front().character;
    m_last = m_first + count;
}

// The table needs last - first + 1 rows. Characters are appended in rising order, so no sort is
// needed, and the cell width serves as the advance too.
void CFontVT::CreateDefault(const uint8_t (*table)[4], int32_t first, int32_t last, int32_t texture) {
    ClearFont();
    m_name = "debug";
    m_size = 10;
    m_characterSet = 0;
    m_antiAlias = 3;
    m_pad = 0.5f;
    m_first = first;
    m_last = last;
    for (int32_t c = first; c <= last; ++c) {
        const uint8_t* cell = table[c - first];
        m_glyphs.push_back(SGlyph{uint16_t(c), cell[0], cell[1], cell[2], cell[3], cell[2], 0, 0});
        m_tallest = std::max<int32_t>(m_tallest, cell[3]);
    }
    m_ownEntry = TPageEntry{0, 0, 256, 128, 0, 0, 256, 128, 256, 128, int16_t(texture)};
    // Points into this object, so the entry lives exactly as long as the font.
    m_entry = &m_ownEntry;
    IndexGlyphs();
}

// --- lookup ---------------------------------------------------------------------------------------

void CFontVT::IndexGlyphs() {
    std::fill(std::begin(m_direct), std::end(m_direct), -1);
    // Walks backwards so that, among duplicates, the lowest position is written last and wins.
    for (size_t i = m_glyphs.size(); i-- > 0;)
        if (m_glyphs[i].character < 256) m_direct[m_glyphs[i].character] = int32_t(i);
}

int32_t CFontVT::Position(uint16_t character) const {
    if (character < 256) return m_direct[character];
    // An empty table gives high = -1, so the loop is skipped and the result is -1.
    int32_t low = 0, high = int32_t(m_glyphs.size()) - 1;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        const uint16_t found = m_glyphs[size_t(middle)].character;
        if (found == character) return middle;
        if (character < found)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return -1;
}

// The pointer refers into the glyph table and holds until that table is cleared or refilled. For a
// font with a cache this is more than a search: it may load measures, take a cell and stamp it.
const SGlyph* CFontVT::Lookup(uint16_t character) {
    const int32_t position = Position(character);
    if (position < 0) return nullptr;
    SGlyph& glyph = m_glyphs[size_t(position)];
    if (!m_metricsLoaded.empty() && !m_metricsLoaded[size_t(position)]) LoadGlyphMetrics(position);
    if (m_cache) {
        const int32_t frame = GR_FrameNumber();
        if (glyph.x == -1 && glyph.y == -1) {
            // A face too large for its texture has no cells: its glyphs have no image.
            if (m_cache->Take(m_glyphs, m_glyphCells, position, frame) < 0) return nullptr;
        }
        // Done on each lookup, including those made just to measure text, so the cell carries the
        // latest frame in which its glyph was asked for.
        if (m_glyphCells[size_t(position)] >= 0) m_cache->Stamp(m_glyphCells[size_t(position)], frame);
    }
    return &glyph;
}

const SGlyph* CFontVT::FindGlyph(uint16_t character) {
    if (const SGlyph* glyph = Lookup(character)) return glyph;
    // The test spares a second, equally fruitless search when the missing character is the
    // fallback itself.
    return character == kFallback ? nullptr : Lookup(kFallback);
}

int32_t CFontVT::GlyphShift(uint16_t character) {
    const SGlyph* glyph = FindGlyph(character);
    return glyph ? glyph->shift : 0;
}

// Adds up the advances, fallback included, up to the terminating zero. Kerning is not added, and a
// line break is looked up like any other character.
int32_t CFontVT::TextWidth(const uint16_t* text) {
    if (!text) return 0;
    int32_t width = 0;
    for (; *text != 0; ++text) width += GlyphShift(*text);
    return width;
}

// The text is ignored: the height is that of the tallest glyph of the font, even for an empty
// string.
int32_t CFontVT::TextHeight(const uint16_t*) {
    return m_tallest;
}

int64_t CFontVT::GetTexture() const {
    const int32_t id = GR_PageEntry_IdOf(m_entry);
    return id >= 0 ? id : m_texture;
}

void CFontVT::CreateTexture() {
    FreeTexture();
    if (IsSpriteFont() || m_name.empty() || m_alphaImage.empty()) return;
    // The image holds one byte per pixel, so 64 x 32 needs 2048 bytes. A negative height counts as
    // zero here rather than turning into a huge unsigned number.
    if (m_alphaImage.size() < size_t(m_imageWidth) * size_t(std::max(m_imageHeight, 0))) return;
    m_texture = GR_Texture_CreateFromAlpha(m_imageWidth, m_imageHeight, m_alphaImage.data());
}

void CFontVT::FreeTexture() {
    GR_Texture_Free(m_texture);
    // Forgets the id so that a later call cannot release the same texture twice; GetTexture then
    // reports -1 unless the page entry has an id.
    m_texture = -1;
}
