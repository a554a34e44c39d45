// Drawing one line of text with a font: bitmap and dynamic fonts queue a textured quad per glyph
// in the vertex batch, sprite fonts draw a sprite frame per glyph. The pen starts at the line's
// top-left corner and moves by each glyph's advance; a character without a glyph is skipped
// without moving the pen.
#include "resources/Font_Class.h"

#include "gfx/Colour_Convert.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_Texture.h"
#include "resources/Sprite_Main.h"

#include <cmath>

namespace {

// Sprite fonts move the pen over this character without drawing a frame for it.
constexpr uint16_t kDrawSpace = 32;
// Pi / 180. The sprite calls below are given degrees, while the cos and sin here and the texture
// drawing calls take radians.
constexpr float kFontDegreesToRadians = 0.017453292f;

// Fraction of the line width at a running width; a line without width has none.
float Fraction(int32_t at, int32_t width) {
    // Without the test, a line whose glyphs add up to no width would divide by zero. At run 10 of
    // a 40 pixel line the result is 0.25.
    return width > 0 ? float(at) / float(width) : 0.0f;
}

// The four corner colours of a glyph running from `from` to `to` along the line's gradient.
void GradientCorners(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float from, float to, uint32_t out[4]) {
    // The line's colours run clockwise from the top left, so the bottom edge blends from c4 to c3,
    // not from c3 to c4. The results are in the same clockwise order. For a glyph from 0.25 to
    // 0.5, the top left corner is c1 to c2 at 0.25 and the bottom right is c4 to c3 at 0.5. One
    // glyph's `to` is the next one's `from`, which keeps the gradient free of steps.
    out[0] = GR_MergeColour(c1, c2, from);
    out[1] = GR_MergeColour(c1, c2, to);
    out[2] = GR_MergeColour(c4, c3, to);
    out[3] = GR_MergeColour(c4, c3, from);
}

} // namespace

// Answers null both for an unknown texture and for an entry that holds no texture yet, so callers
// need a single test before they queue a quad. A page entry's texture wins over the font's own.
const STextureEntry* CFontVT::DrawTexture() const {
    const STextureEntry* entry = GR_Texture_Entry(m_entry ? m_entry->texture : m_texture);
    return entry && entry->texture ? entry : nullptr;
}

// The corners come in clockwise from the top left, already padded and placed; this adds the
// matching texture rectangle and gives all four corners one colour.
void CFontVT::GlyphQuad(const SGlyph& glyph, const STextureEntry& texture, const float xs[4], const float ys[4],
                        uint32_t colour) {
    const float s = m_pad;
    float u0, v0, u1, v1;
    // Glyph positions are relative to the page entry, so its place on the page is added. The pad
    // widens the source as it widens the quad: with the entry at x 100, a glyph at x 10 of width 8
    // and a pad of 1, the source runs from pixel 109 to 119. In a texture of the font's own the
    // positions count from the texture's corner.
    if (m_entry) {
        u0 = (float(m_entry->x) + float(glyph.x) - s) * texture.texel_width;
        v0 = (float(m_entry->y) + float(glyph.y) - s) * texture.texel_height;
        u1 = (float(m_entry->x) + float(glyph.x) + float(glyph.width) + s) * texture.texel_width;
        v1 = (float(m_entry->y) + float(glyph.y) + float(glyph.height) + s) * texture.texel_height;
    } else {
        u0 = float(glyph.x) * texture.texel_width;
        v0 = float(glyph.y) * texture.texel_height;
        u1 = float(glyph.x + glyph.width) * texture.texel_width;
        v1 = float(glyph.y + glyph.height) * texture.texel_height;
    }
    const uint32_t colours[4] = {colour, colour, colour, colour};
    GR_Batch_AddQuad(texture.texture, xs, ys, u0, v0, u1, v1, colours, true);
}

// Scales by m_scaleX and m_scaleY, which DrawTextTransformed sets for the length of its call here.
// Null or empty text draws nothing, and neither does a sprite font whose sprite is gone.
void CFontVT::DrawText(float x, float y, const uint16_t* text, uint32_t colour, float alpha) {
    if (!text || !*text) return;
    if (IsSpriteFont()) {
        CSprite* sprite = Sprite_Data(m_sprite);
        if (!sprite) return;
        for (; *text; ++text) {
            const SGlyph* glyph = FindGlyph(*text);
            if (!glyph) continue;
            // In a sprite font the glyph's width field holds the number of the frame to draw, not
            // a measure.
            if (*text != kDrawSpace)
                sprite->Draw(glyph->width, float(glyph->offset) * m_scaleX + x, y, m_scaleX, m_scaleY, 0.0f, colour,
                             alpha);
            x += float(glyph->shift) * m_scaleX;
        }
        return;
    }
    // Colour and alpha are packed once, as they are the same for the whole line.
    const uint32_t device = GR_Colour_ToARGBf(colour, alpha);
    const float s = m_pad;
    for (; *text; ++text) {
        // The lookup comes first: caching a glyph may draw what the batch holds.
        const SGlyph* glyph = FindGlyph(*text);
        if (!glyph) continue;
        // Asked again for each glyph, after the lookup. Without a texture the quad is left out but
        // the pen still moves, so the rest of the line keeps its place.
        if (const STextureEntry* texture = DrawTexture()) {
            const float px = float(glyph->offset) * m_scaleX + x;
            // The pad is added after scaling and is not scaled itself. With x 100, offset 2, width
            // 10, scale 2 and pad 1, px is 104 and the quad runs from 103 to 125.
            const float right = px + m_scaleX * float(glyph->width) + s;
            const float bottom = y + m_scaleY * float(glyph->height) + s;
            const float xs[4] = {px - s, right, right, px - s};
            const float ys[4] = {y - s, y - s, bottom, bottom};
            GlyphQuad(*glyph, *texture, xs, ys, device);
        }
        x += float(glyph->shift) * m_scaleX;
    }
}

// The scales passed in replace the font's own, and the angle is in degrees. The pen moves along
// the turned baseline, so both x and y change with every glyph.
void CFontVT::DrawTextTransformed(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                                  uint32_t colour, float alpha) {
    if (!text || !*text) return;
    // Angles closer to zero than a thousandth of a degree count as level and avoid the
    // trigonometry.
    const bool turned = std::fabs(angle) >= 0.001f;
    if (IsSpriteFont()) {
        CSprite* sprite = Sprite_Data(m_sprite);
        if (!sprite) return;
        const float r = angle * kFontDegreesToRadians;
        // The baseline's direction, scaled. wy is subtracted from y because y grows downwards, so
        // a positive angle turns the line anticlockwise: at 90 degrees with xscale 2, a shift of
        // 10 moves the pen up by 20 and not sideways.
        const float wx = turned ? xscale * std::cos(r) : xscale, wy = turned ? xscale * std::sin(r) : 0.0f;
        for (; *text; ++text) {
            const SGlyph* glyph = FindGlyph(*text);
            if (!glyph) continue;
            if (*text != kDrawSpace)
                sprite->Draw(glyph->width, x + wx * float(glyph->offset), y - wy * float(glyph->offset), xscale, yscale,
                             angle, colour, alpha);
            x += wx * float(glyph->shift);
            y -= wy * float(glyph->shift);
        }
        return;
    }
    if (!turned) {
        // The font's own scales give way to the ones asked for.
        const float keptX = m_scaleX, keptY = m_scaleY;
        // DrawText takes its scales from these fields, so they are swapped for the call and must
        // be put back before returning, or later plain drawing would use the wrong size.
        m_scaleX = xscale;
        m_scaleY = yscale;
        DrawText(x, y, text, colour, alpha);
        m_scaleX = keptX;
        m_scaleY = keptY;
        return;
    }
    const uint32_t device = GR_Colour_ToARGBf(colour, alpha);
    const float r = angle * kFontDegreesToRadians;
    const float c = std::cos(r), n = std::sin(r);
    const float wx = xscale * c, wy = xscale * n;
    const float s = m_pad;
    for (; *text; ++text) {
        const SGlyph* glyph = FindGlyph(*text);
        if (!glyph) continue;
        if (const STextureEntry* texture = DrawTexture()) {
            const float w = float(glyph->width), h = float(glyph->height);
            const float ox = x + wx * float(glyph->offset), oy = y - wy * float(glyph->offset);
            const float rx = ox + w * xscale * c, ry = oy - w * xscale * n; // top-right, unpadded
            // The side edge is the baseline turned by a quarter. At 90 degrees, a height of 10
            // with yscale 1 gives dx 10 and dy 0: the glyph's bottom lies to the right of its top.
            const float dx = h * yscale * n, dy = h * yscale * c;           // down the glyph
            const float xs[4] = {ox - s, rx - s, rx + dx + s, ox + dx + s};
            const float ys[4] = {oy - s, ry - s, ry + dy + s, oy + dy + s};
            GlyphQuad(*glyph, *texture, xs, ys, device);
        }
        x += wx * float(glyph->shift);
        y -= wy * float(glyph->shift);
    }
}

// The gradient spans the whole line, not each glyph, so the line is measured before the loop and
// `run` tracks how much of it has been passed.
void CFontVT::DrawTextColour(float x, float y, const uint16_t* text, uint32_t colour1, uint32_t colour2,
                             uint32_t colour3, uint32_t colour4, float alpha) {
    if (!text || !*text) return;
    CSprite* sprite = IsSpriteFont() ? Sprite_Data(m_sprite) : nullptr;
    // Past this test a null `sprite` means a bitmap or dynamic font, which is what the loop
    // branches on.
    if (IsSpriteFont() && !sprite) return;
    const int32_t width = TextWidth(text);
    int32_t run = 0;
    uint32_t corners[4];
    for (; *text; ++text) {
        const SGlyph* glyph = FindGlyph(*text);
        if (!glyph) continue;
        if (sprite && *text == kDrawSpace) {
            x += float(glyph->shift) * m_scaleX;
            run += int32_t(float(glyph->shift) * m_scaleX);
            continue;
        }
        GradientCorners(colour1, colour2, colour3, colour4, Fraction(run, width), Fraction(run + glyph->shift, width),
                        corners);
        if (sprite) {
            // The source is the whole frame, from 0, 0 over the sprite's full size.
            sprite->DrawGeneral(glyph->width, 0.0f, 0.0f, float(sprite->width), float(sprite->height),
                                float(glyph->offset) * m_scaleX + x, y, m_scaleX, m_scaleY, 0.0f, corners[0],
                                corners[1], corners[2], corners[3], alpha);
            run += glyph->shift;
            x += float(glyph->shift) * m_scaleX;
            continue;
        }
        if (m_entry)
            GR_TPE_DrawGeneral(m_entry, glyph->x, glyph->y, glyph->width, glyph->height, x + float(glyph->offset), y,
                               m_scaleX, m_scaleY, 0.0f, corners[0], corners[1], corners[2], corners[3], alpha);
        else
            GR_Texture_DrawGeneral(m_texture, glyph->x, glyph->y, glyph->width, glyph->height, x + float(glyph->offset),
                                   y, 1.0f, 1.0f, 0.0f, corners[0], corners[1], corners[2], corners[3], alpha);
        x += float(glyph->shift);
        run += glyph->shift;
    }
}

// Has no separate path for a level line: at angle 0 the cosine is 1 and the sine 0, so the same
// steps move the pen along x only.
void CFontVT::DrawTextTransformedColour(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                                        uint32_t colour1, uint32_t colour2, uint32_t colour3, uint32_t colour4,
                                        float alpha) {
    if (!text || !*text) return;
    CSprite* sprite = IsSpriteFont() ? Sprite_Data(m_sprite) : nullptr;
    if (IsSpriteFont() && !sprite) return;
    const int32_t width = TextWidth(text);
    const float r = angle * kFontDegreesToRadians;
    const float c = std::cos(r), n = std::sin(r);
    int32_t run = 0;
    uint32_t corners[4];
    for (; *text; ++text) {
        const SGlyph* glyph = FindGlyph(*text);
        if (!glyph) continue;
        const float shift = float(glyph->shift), offset = float(glyph->offset);
        if (sprite && *text == kDrawSpace) {
            x += xscale * c * shift;
            y -= xscale * n * shift;
            continue;
        }
        GradientCorners(colour1, colour2, colour3, colour4, Fraction(run, width), Fraction(run + glyph->shift, width),
                        corners);
        // The glyph's offset is turned with the line, so it shifts the glyph along the baseline
        // and not along the screen's x.
        const float gx = x + c * offset * xscale, gy = y - n * offset * xscale;
        // The sprite call gets the angle in degrees, the two texture calls get it in radians.
        if (sprite)
            sprite->DrawGeneral(glyph->width, 0.0f, 0.0f, float(sprite->width), float(sprite->height), gx, gy, xscale,
                                yscale, angle, corners[0], corners[1], corners[2], corners[3], alpha);
        else if (m_entry)
            GR_TPE_DrawGeneral(m_entry, glyph->x, glyph->y, glyph->width, glyph->height, gx, gy, xscale, yscale, r,
                               corners[0], corners[1], corners[2], corners[3], alpha);
        else
            GR_Texture_DrawGeneral(m_texture, glyph->x, glyph->y, glyph->width, glyph->height, gx, gy, xscale, yscale,
                                   r, corners[0], corners[1], corners[2], corners[3], alpha);
        run += glyph->shift;
        x += c * shift * xscale;
        y -= n * shift * xscale;
    }
}
