// The draw_shape back end: single shape items drawn on their own, some of them clip shapes that
// restrict the later ones through the stencil. Unlike a frame's clips, which all come off again
// before the frame ends, draw_shape's clips stay queued from call to call: item id -1 remembers
// the states the clips change, -2 takes every queued clip out of the stencil and restores them.
//
// The stencil is 8 bits deep, so the queue holds at most 254 clips; a further clip shape is
// refused (drawn nowhere) with a console line.
#include "resources/Sprite_VectorDraw.h"

#include "core/Console_Output.h"
#include "gfx/Colour_Convert.h"
#include "gfx/GR_GPUState.h"

#include <cstring>

namespace {

constexpr size_t kClipQueueSize = 254;
constexpr char kShapeStringCharacters[] = " %,./0123456789=?ACDEGILMNOPQRSTUVY";

// Everything needed to draw a queued clip shape again.
struct QueuedClip {
    const CSprite* sprite = nullptr;
    int32_t item_id = 0;
    int32_t clip_depth = 0;
    Vector_ShapeDraw draw;
    int32_t multiply[4] = {};
    int32_t add[4] = {};
    int32_t outer_add[4] = {};
};

struct ClipQueue {
    QueuedClip clips[kClipQueueSize];
    size_t count = 0;
    Vector_StencilStates remembered;
    bool has_remembered = false;
};
ClipQueue g_Clips;

void Redraw(const QueuedClip& clip) {
    const Vector_Item* item = clip.sprite->FindVectorItem(clip.item_id);
    if (item == nullptr) return;
    Vector_ShapeDraw draw = clip.draw;
    draw.multiply = clip.multiply;
    draw.add = clip.add;
    draw.outer_add = clip.outer_add;
    Vector_DrawVectorFrame(*clip.sprite, *item, draw);
}

void RemoveAt(size_t at) {
    for (size_t i = at + 1; i < g_Clips.count; ++i) g_Clips.clips[i - 1] = g_Clips.clips[i];
    --g_Clips.count;
}

} // namespace

void Vector_ForgetClips(const CSprite* sprite) {
    for (size_t at = g_Clips.count; at-- > 0;)
        if (g_Clips.clips[at].sprite == sprite) RemoveAt(at);
}

size_t Vector_QueuedClips() {
    return g_Clips.count;
}

void CSprite::DrawShape(int32_t item_id, int32_t depth, int32_t clip_depth, float x, float y, float xscale,
                        float yscale, float angle, uint32_t colour1, uint32_t colour2, float alpha,
                        const Vector_DrawOptions& options) {
    if (!HasVectorData()) return;
    if (item_id == -1) {
        g_Clips.remembered = Vector_StencilStates::Current();
        g_Clips.has_remembered = true;
        return;
    }
    const Vector_StencilStates found = Vector_StencilStates::Current();
    if (item_id == -2) {
        Vector_StencilBeginClip(true);
        for (size_t i = 0; i < g_Clips.count; ++i) Redraw(g_Clips.clips[i]);
        g_Clips.count = 0;
        (g_Clips.has_remembered ? g_Clips.remembered : found).Restore();
        g_Clips.has_remembered = false;
        return;
    }
    const int32_t address_u = g_GPUState.GetSamplerState(0, kGPUAddressU);
    const int32_t address_v = g_GPUState.GetSamplerState(0, kGPUAddressV);

    bool removed = false;
    for (size_t at = g_Clips.count; at-- > 0;) {
        if (g_Clips.clips[at].clip_depth >= depth) continue;
        const QueuedClip clip = g_Clips.clips[at];
        RemoveAt(at);
        Vector_StencilBeginClip(true);
        Redraw(clip);
        Vector_StencilEndClip(int32_t(g_Clips.count), found);
        removed = true;
    }

    const Vector_Item* item = FindVectorItem(item_id);
    if (item != nullptr) {
        QueuedClip shape;
        shape.sprite = this;
        shape.item_id = item_id;
        shape.clip_depth = clip_depth;
        Vector_ShapeDraw& draw = shape.draw;
        draw.transform = Vector_Matrix::Multiply(
            Vector_Matrix::Multiply(Vector_Matrix::Scaling(kVectorUnit * xscale, kVectorUnit * yscale),
                                    Vector_Matrix::RotationZ(angle)),
            Vector_Matrix::Translation(x, y));
        draw.fill_space = Vector_Matrix::Multiply(Vector_Matrix::Scaling(1.0f / 32768.0f, 1.0f / 32768.0f),
                                                  Vector_Matrix::Translation(0.5f, 0.5f));
        draw.colour = Vector_Colour::FromDevice(GR_Colour_ToARGBf(colour1, alpha));
        draw.outer = Vector_Colour::FromScript(colour1, 0);
        const Vector_Colour add = Vector_Colour::FromDevice(GR_Colour_ToARGBf(colour2, alpha));
        for (int32_t c = 0; c < 4; ++c) {
            shape.multiply[c] = 255;
            shape.add[c] = add.channel[c];
        }
        // The fringe's outer edge: colour 2's blue and green, its top byte in the red place, no alpha.
        shape.outer_add[VECTOR_BLUE] = int32_t(colour2 >> 16 & 0xFFu);
        shape.outer_add[VECTOR_GREEN] = int32_t(colour2 >> 8 & 0xFFu);
        shape.outer_add[VECTOR_RED] = int32_t(colour2 >> 24 & 0xFFu);
        shape.outer_add[VECTOR_ALPHA] = 0;
        Vector_UsePageTexture(*this, options.shader, &draw);

        if (clip_depth >= 1) {
            if (g_Clips.count >= kClipQueueSize) {
                g_DebugConsole->Output("draw_shape: %zu clip shapes are queued already; clip shape %d refused\n",
                                       kClipQueueSize, item_id);
            } else {
                g_Clips.clips[g_Clips.count++] = shape;
                Vector_StencilBeginClip(false);
                Redraw(shape);
                Vector_StencilEndClip(int32_t(g_Clips.count), found);
            }
        } else {
            if (g_Clips.count > 0)
                g_GPUState.SetRenderState(kGPUStencilEnable, 1);
            else if (removed)
                g_GPUState.SetRenderState(kGPUStencilEnable, 0);
            draw.antialias = options.antialias;
            draw.fringe = options.antialias ? Vector_FringeWidth(draw.transform, options.level) : 1.0f;
            Redraw(shape);
        }
    }
    g_GPUState.SetSamplerState(0, kGPUAddressU, address_u);
    g_GPUState.SetSamplerState(0, kGPUAddressV, address_v);
}

int32_t CSprite::DrawShapeString(int32_t item_id, const char* text, float alpha) const {
    (void)item_id;
    (void)alpha;
    if (text == nullptr) return 0;
    int32_t known = 0;
    for (const char* c = text; *c != '\0'; ++c)
        if (std::strchr(kShapeStringCharacters, *c) != nullptr) ++known;
    return known;
}
