/*
 * Turns a system's live particles into sprite or shape draws, and walks the automatically drawn
 * systems from the greatest depth down. ParticleSystem_Draw picks the direction and passes an
 * index range to ParticleSystem_DrawRange, which looks up each particle's type and hands the pair
 * to DrawParticle. The blend mode is state shared by one range: a flag follows it, so the mode
 * changes only where neighbouring particles differ. ParticleDepthMerge stores nothing but the next
 * depth to draw; the depth queries scan the system table afresh on each call.
 */
#include "particles/Particle_Draw.h"

#include "gfx/Colour_Convert.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_Transform.h"
#include "particles/Particle_Shapes.h"
#include "particles/Particle_System.h"
#include "particles/Particle_Type.h"
#include "resources/Sprite_Main.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
constexpr int32_t kBlendNormal = 0;
constexpr int32_t kBlendAdditive = 1;
constexpr float kShapeHalfSize = 32.0f; // the shape images are 64 x 64, drawn about their centre

// The frame a sprite particle shows, already reduced modulo the frame count (the sprite would
// wrap it the same way), so that large ages cannot overflow.
int32_t SpriteFrame(const Particle& p, const ParticleType& t, int32_t frames) {
    int64_t frame = p.frameOffset;
    if (t.animate) {
        // A stretched animation spreads its frames over the life: age 15 of life 60 with 8 frames
        // gives 15 * 8 / 60 = 2. The division relies on ParticleSystem_DrawRange having skipped
        // particles whose life is 0 or less.
        frame += t.stretch ? static_cast<int64_t>(p.age) * frames / p.life : static_cast<int64_t>(p.age);
    }
    return static_cast<int32_t>(frame % frames);
}

// Six vertices of a triangle list about (x, y), each coordinate truncated first, the corners
// turned anticlockwise on the screen by `angle` degrees.
void DrawShapeQuad(STexture* texture, float x, float y, float xscale, float yscale, float angle, uint32_t colour) {
    // Written as the corners 0, 1, 2, 2, 3, 0: a quad the device may draw from its four corners.
    auto* v = static_cast<GR_QuadVertex*>(GR_Batch_AllocQuads(texture, sizeof(GR_QuadVertex), 1));
    if (v == nullptr) return;
    // Truncation is toward zero and touches the centre alone; the corner offsets keep their
    // fractions.
    const float ix = std::trunc(x), iy = std::trunc(y);
    const float left = -kShapeHalfSize * xscale, right = kShapeHalfSize * xscale;
    const float top = -kShapeHalfSize * yscale, bottom = kShapeHalfSize * yscale;
    const float dx[4] = {left, right, right, left}; // top-left, top-right, bottom-right, bottom-left
    const float dy[4] = {top, top, bottom, bottom};
    float cx[4], cy[4];
    if (std::fabs(angle) < 0.0001f) {
        for (int i = 0; i < 4; ++i) {
            cx[i] = ix + dx[i];
            cy[i] = iy + dy[i];
        }
    } else {
        const double radians = angle * kRadiansPerDegree;
        const float c = static_cast<float>(std::cos(radians)), n = static_cast<float>(std::sin(radians));
        for (int i = 0; i < 4; ++i) {
            // Screen y grows downward, hence the minus on n in the y line. At 90 degrees the
            // top-right corner (32, -32) moves to (-32, -32), the top left, which is an
            // anticlockwise turn.
            cx[i] = ix + c * dx[i] + n * dy[i];
            cy[i] = iy - n * dx[i] + c * dy[i];
        }
    }
    const float z = g_GRTransform.depth;
    const float u[4] = {0, 1, 1, 0}, w[4] = {0, 0, 1, 1};
    const int order[6] = {0, 1, 2, 2, 3, 0};
    for (int k = 0; k < 6; ++k) {
        const int i = order[k];
        v[k] = GR_QuadVertex{cx[i], cy[i], z, colour, u[i], w[i]};
    }
}

// Draws one particle at the system's offset; one that cannot be drawn is passed over.
void DrawParticle(const ParticleSystem& system, const Particle& p, const ParticleType& t, bool* additive) {
    CSprite* sprite = Sprite_Exists(t.sprite) ? Sprite_Data(t.sprite) : nullptr;
    TPageEntry* image = nullptr;
    STexture* texture = nullptr;
    if (sprite != nullptr) {
        // SpriteFrame takes a remainder by the frame count, so a count of 0 must not get past this
        // point.
        if (sprite->frame_count <= 0) return;
    } else {
        if (t.shape < 0 || t.shape >= PARTICLE_SHAPE_COUNT) return;
        image = ParticleShapes_Image(t.shape);
        texture = ParticleShapes_Texture(t.shape);
        if (image == nullptr && texture == nullptr) return;
    }
    const float direction = t.orientationRelative ? p.direction : 0.0f;
    // Age moves both wiggles through a 16-step cycle, and the seed gives each particle its own
    // phase. The angle counts the seed twice and the size once: with seed 3 and age 12 the phases
    // are 18 % 16 = 2 and 15. The sums are 64-bit so that large ages and seeds cannot overflow.
    const float angle = p.angle + direction +
                        t.orientationWiggle * Particle_Triangle((p.age + 2 * static_cast<int64_t>(p.seed)) % 16, 16);
    const float size = p.size + t.sizeWiggle * Particle_Triangle((p.seed + static_cast<int64_t>(p.age)) % 16, 16);
    const float xscale = t.xscale * size, yscale = t.yscale * size;
    // Done after the early returns, so a particle that is passed over costs no blend change.
    if (t.additive != *additive) {
        *additive = t.additive;
        GR_SetBlendMode(t.additive ? kBlendAdditive : kBlendNormal);
    }
    const float x = p.x + system.x, y = p.y + system.y;
    const uint32_t colour = static_cast<uint32_t>(p.colour);
    if (sprite != nullptr) {
        sprite->Draw(SpriteFrame(p, t, sprite->frame_count), x, y, xscale, yscale, angle, colour, p.alpha);
    } else if (image != nullptr) {
        // This call is given radians, while the sprite draw and DrawShapeQuad are given degrees.
        GR_TPE_DrawExt(image, kShapeHalfSize, kShapeHalfSize, x, y, xscale, yscale,
                       static_cast<float>(angle * kRadiansPerDegree), colour, p.alpha);
    } else {
        // A vertex has a single colour field, so alpha is packed into it here.
        DrawShapeQuad(texture, x, y, xscale, yscale, angle, GR_Colour_ToARGBf(colour, p.alpha));
    }
}

// The depths the queries consider.
bool DrawnAutomatically(const ParticleSystem* system) {
    return system != nullptr && system->automaticDraw;
}

} // namespace

void ParticleSystem_DrawRange(int32_t index, int32_t from, int32_t to, int32_t step) {
    const ParticleSystem* system = ParticleSystem_Get(index);
    if (system == nullptr) return;
    const int32_t count = static_cast<int32_t>(system->particles.size());
    bool additive = false;
    // The end index is exclusive. A step that jumps over it is stopped by the bounds test instead:
    // with 5 particles, from 0 to 4 by 3 draws 0 and 3, then breaks at 6. A step of 0 draws
    // nothing.
    for (int32_t i = from; i != to && step != 0; i += step) {
        if (i < 0 || i >= count) break;
        const Particle& particle = system->particles[static_cast<size_t>(i)];
        if (particle.life <= 0) continue;
        const ParticleType* type = ParticleType_Get(particle.type);
        if (type == nullptr) continue;
        DrawParticle(*system, particle, *type, &additive);
    }
    GR_SetBlendMode(kBlendNormal);
}

void ParticleSystem_Draw(int32_t index) {
    const ParticleSystem* system = ParticleSystem_Get(index);
    if (system == nullptr) return;
    const int32_t count = static_cast<int32_t>(system->particles.size());
    if (system->oldToNew) {
        ParticleSystem_DrawRange(index, 0, count, 1);
    } else {
        // The end is -1 so that index 0 is still drawn. An empty system gives from = to = -1, and
        // the loop does not run.
        ParticleSystem_DrawRange(index, count - 1, -1, -1);
    }
}

void ParticleSystem_DrawIfAutomatic(int32_t index) {
    if (DrawnAutomatically(ParticleSystem_Get(index))) ParticleSystem_Draw(index);
}

float ParticleSystem_MaxDepth() {
    float best = PARTICLE_NO_DEPTH;
    for (int32_t i = 0; i < ParticleSystem_TableLength(); ++i) {
        const ParticleSystem* system = ParticleSystem_Get(i);
        if (DrawnAutomatically(system) && system->depth > best) best = system->depth;
    }
    return best;
}

float ParticleSystem_NextDepthBelow(float depth) {
    float best = PARTICLE_NO_DEPTH;
    for (int32_t i = 0; i < ParticleSystem_TableLength(); ++i) {
        const ParticleSystem* system = ParticleSystem_Get(i);
        // The strict test against the given depth is what makes a merge advance. With systems at
        // 100, 50 and -10, asking below 100 gives 50, then -10, then PARTICLE_NO_DEPTH.
        if (DrawnAutomatically(system) && system->depth < depth && system->depth > best) best = system->depth;
    }
    return best;
}

void ParticleSystem_DrawAtDepth(float depth) {
    for (int32_t i = 0; i < ParticleSystem_TableLength(); ++i) {
        const ParticleSystem* system = ParticleSystem_Get(i);
        if (DrawnAutomatically(system) && std::fabs(system->depth - depth) < 0.01f) ParticleSystem_Draw(i);
    }
}

ParticleDepthMerge::ParticleDepthMerge() : depth_(ParticleSystem_MaxDepth()) {}

void ParticleDepthMerge::DrawNext() {
    if (Exhausted()) return;
    // Only the drawing depth is capped; the lookups keep the real one. A system at 100000 is drawn
    // at 11000 but still found by 100000.
    GR_SetDepth(depth_ < 11000.0f ? depth_ : 11000.0f);
    ParticleSystem_DrawAtDepth(depth_);
    depth_ = ParticleSystem_NextDepthBelow(depth_);
}

// The Exhausted test is needed as well as the comparison: DrawNext does nothing once exhausted, so
// a very low `depth` would otherwise keep the loop running for ever.
void ParticleDepthMerge::DrawDeeperThan(float depth) {
    while (!Exhausted() && depth_ > depth) DrawNext();
}

void ParticleDepthMerge::DrawRest() {
    while (!Exhausted()) DrawNext();
}
