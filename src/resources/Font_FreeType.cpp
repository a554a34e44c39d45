// Dynamic fonts: a font file opened with FreeType. Every character of the face's Unicode map gets
// a glyph record; a glyph's measures are read from the face when it is first looked up, and its
// image is rendered into the font's glyph cache when it is first drawn or measured.
#include "resources/Font_FreeType.h"

#include "core/Console_Output.h"
#include "resources/Font_Class.h"
#include "resources/Font_GlyphCache.h"
#include "resources/Resource_Files.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace {

FT_Library g_Library = nullptr;
int32_t g_TextureSize = 1024;

// 26.6 fixed point to whole pixels, rounded up, kept inside a glyph field's range.
int16_t Pixels(FT_Pos value) {
    return int16_t(std::clamp<FT_Pos>((value + 63) >> 6, INT16_MIN, INT16_MAX));
}

void Log(const char* format, FT_Error error, const char* name) {
    if (g_DebugConsole) g_DebugConsole->Output(format, unsigned(error), int(error), name);
}

} // namespace

void FontFreeType_Start() {
    FontFreeType_End();
    const FT_Error error = FT_Init_FreeType(&g_Library);
    if (error != 0) {
        g_Library = nullptr;
        if (g_DebugConsole) g_DebugConsole->Output("Error while initialising FreeType %d\n", int(error));
    }
}

void FontFreeType_End() {
    if (g_Library) FT_Done_FreeType(g_Library);
    g_Library = nullptr;
}

FT_LibraryRec_* FontFreeType_Library() {
    return g_Library;
}

void FontFreeType_ReleaseFace(FT_FaceRec_** face) {
    if (*face && g_Library) FT_Done_Face(*face);
    *face = nullptr;
}

void Font_SetDynamicTextureSize(int32_t size) {
    g_TextureSize = size;
}

int32_t Font_GetDynamicTextureSize() {
    return g_TextureSize;
}

void CFontVT::CreateFreeType(const char* file, int32_t size, bool bold, bool italic, int32_t first, int32_t last) {
    ClearFont();
    m_name = file ? file : "";
    m_size = size;
    m_bold = bold;
    m_italic = italic;
    m_first = std::max(first, 0);
    m_last = std::min(last, 255);
    m_characterSet = 0;
    m_antiAlias = 3;
    LoadFreeType();
    if (m_texture < 0) CreateTexture();
}

void CFontVT::LoadFreeType() {
    if (!Resource_ReadFile(m_name.c_str(), &m_fileData)) {
        if (g_DebugConsole) g_DebugConsole->Output("FreeType :: unable to find font file %s\n", m_name.c_str());
        return;
    }
    FT_Face face = nullptr;
    FT_Error error = g_Library ? FT_New_Memory_Face(g_Library, m_fileData.data(), FT_Long(m_fileData.size()), 0, &face)
                               : FT_Err_Invalid_Library_Handle;
    if (error != 0) {
        Log("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", error, m_name.c_str());
        m_fileData.clear();
        return;
    }
    // Sizes beyond what a glyph field can hold are refused with the face's own error.
    const FT_F26Dot6 height = FT_F26Dot6(std::clamp(m_size, 0, 0x7FFF)) * 64;
    if ((error = FT_Set_Char_Size(face, 0, height, 96, 96)) != 0) {
        Log("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", error, "");
    } else if ((error = FT_Select_Charmap(face, FT_ENCODING_UNICODE)) != 0) {
        Log("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n", error, "");
    }
    if (error != 0) {
        FT_Done_Face(face);
        m_fileData.clear();
        return;
    }
    m_face = face;

    // Glyph 0 is an extra record for the space, never rendered (its cell position is 0, 0).
    SGlyph space{32, 0, 0, 0, 0, 0, 0, 0};
    if (FT_Load_Char(face, 32, FT_LOAD_DEFAULT) == 0) space.shift = Pixels(face->glyph->advance.x);
    m_glyphs.push_back(space);
    // Texts are UTF-16 code units: characters beyond the first plane could never be asked for.
    FT_UInt index = 0;
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0; code = FT_Get_Next_Char(face, code, &index)) {
        if (code > 0xFFFF) continue;
        m_mapCharacters.push_back(uint16_t(code));
        m_glyphs.push_back(SGlyph{uint16_t(code), -1, -1, 0, 0, 0, 0, 0});
    }
    std::stable_sort(m_glyphs.begin(), m_glyphs.end(),
                     [](const SGlyph& a, const SGlyph& b) { return a.character < b.character; });
    IndexGlyphs();
    m_metricsLoaded.assign(m_glyphs.size(), 0);
    for (size_t i = 0; i < m_glyphs.size(); ++i)
        if (m_glyphs[i].x == 0) m_metricsLoaded[i] = 1; // the extra space record
    m_glyphCells.assign(m_glyphs.size(), -1);
    m_kerning.resize(m_glyphs.size());
    m_tallest = Pixels(face->size->metrics.height);
    m_cache = std::make_unique<GlyphCache>();
    m_cache->Init(g_TextureSize, g_TextureSize, face);
    m_texture = m_cache->TextureId();
    m_pad = 0.0f;
}

void CFontVT::LoadGlyphMetrics(int32_t position) {
    m_metricsLoaded[size_t(position)] = 1;
    SGlyph& glyph = m_glyphs[size_t(position)];
    FT_Face face = m_face;
    if (!face || FT_Load_Char(face, glyph.character, FT_LOAD_DEFAULT) != 0) return;
    const FT_Glyph_Metrics& metrics = face->glyph->metrics;
    glyph.width = Pixels(metrics.width);
    glyph.height = Pixels(face->size->metrics.ascender - metrics.horiBearingY + metrics.height);
    glyph.shift = Pixels(face->glyph->advance.x);
    glyph.offset = Pixels(metrics.horiBearingX);
}

const std::vector<SKerningPair>& CFontVT::KerningPairs(uint16_t character) {
    static const std::vector<SKerningPair> kNone;
    if (!m_face || !FT_HAS_KERNING(m_face)) return kNone;
    auto found = std::find(m_mapCharacters.begin(), m_mapCharacters.end(), character);
    if (found == m_mapCharacters.end()) return kNone;
    // The record of this character in the sorted table (the last of equal characters: the
    // character map's own, after the extra space record).
    auto record = std::upper_bound(m_glyphs.begin(), m_glyphs.end(), character,
                                   [](uint16_t c, const SGlyph& g) { return c < g.character; });
    const size_t position = size_t(record - m_glyphs.begin()) - 1;
    if (!m_kerning[position]) {
        auto pairs = std::make_unique<std::vector<SKerningPair>>();
        const FT_UInt right = FT_Get_Char_Index(m_face, character);
        for (auto left = m_mapCharacters.begin(); left != found; ++left) {
            FT_Vector delta{0, 0};
            if (FT_Get_Kerning(m_face, FT_Get_Char_Index(m_face, *left), right, FT_KERNING_DEFAULT, &delta) == 0 &&
                delta.x != 0)
                pairs->push_back(SKerningPair{*left, Pixels(delta.x)});
        }
        m_glyphs[position].kerning = int16_t(std::min<size_t>(pairs->size(), INT16_MAX));
        m_kerning[position] = std::move(pairs);
    }
    return *m_kerning[position];
}
