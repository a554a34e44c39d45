#include "bullets/Bullet_Shapes.h"

#include "builtins/Builtin_Direct_Collision.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace game {

namespace {

struct ShapeRow {
    int32_t sprite;
    BulletShape shape;
};

// Twenty-two sprites; each stands in one row.
constexpr ShapeRow kShapes[] = {
    {kSprite_spr_bullet_amulet, {2, 2, 2}},     {kSprite_spr_bullet_arrowhead, {2, 2, 2}},
    {kSprite_spr_bullet_arrow, {2, 2, 2}},      {kSprite_spr_bullet_ball, {3, 3, 3}},
    {kSprite_spr_bullet_sorro, {3, 3, 3}},      {kSprite_spr_bullet_bfly, {4, 4, 4}},
    {kSprite_spr_bullet_bigball, {5, 5, 5}},    {kSprite_spr_bullet_fidget, {5, 5, 5}},
    {kSprite_spr_bullet_bigpel, {3, 3, 3}},     {kSprite_spr_bullet_bigstar, {5, 5, 5}},
    {kSprite_spr_bullet_bullet, {2, 2, 2}},     {kSprite_spr_bullet_crystal, {2, 2, 2}},
    {kSprite_spr_bullet_darkpellet, {2, 2, 2}}, {kSprite_spr_bullet_drop, {3, 3, 3}},
    {kSprite_spr_bullet_knife, {3, 3, 3}},      {kSprite_spr_bullet_kunai, {2, 2, 2}},
    {kSprite_spr_bullet_pellet, {2, 2, 2}},     {kSprite_spr_bullet_star, {3, 3, 3}},
    {kSprite_spr_bullet_dot, {3, 3, 3}},        {kSprite_spr_bullet_ringball, {2, 2, 2}},
    {kSprite_spr_bullet_glowy, {6, 7, 5}},      {kSprite_spr_bullet_bubble, {8, 8, 8}},
};

// One past the greatest sprite index with a shape.
constexpr int32_t kShapeSpriteEnd = [] {
    int32_t end = 0;
    for (const ShapeRow& row : kShapes) end = row.sprite + 1 > end ? row.sprite + 1 : end;
    return end;
}();

// For each sprite index below kShapeSpriteEnd, its row's number plus one (0: no shape). Filled
// from the last row up, so that a sprite listed twice keeps its first row, as the scan finds it.
constexpr std::array<uint8_t, kShapeSpriteEnd> kShapeRowOf = [] {
    std::array<uint8_t, kShapeSpriteEnd> rows{};
    for (size_t i = std::size(kShapes); i-- > 0;) {
        rows[static_cast<size_t>(kShapes[i].sprite)] = static_cast<uint8_t>(i + 1);
    }
    return rows;
}();

} // namespace

const BulletShape* BulletShape_Of(double spriteIndex) {
    // A whole index can equal no sprite but its own while the epsilon is below 1 (the sprites
    // are whole numbers apart): its row is read from the index. Anything else scans the table.
    if (g_MathEpsilon >= 0 && g_MathEpsilon < 1 && spriteIndex >= 0 && spriteIndex < kShapeSpriteEnd &&
        spriteIndex == std::floor(spriteIndex)) {
        const uint8_t row = kShapeRowOf[static_cast<size_t>(spriteIndex)];
        return row != 0 ? &kShapes[row - 1].shape : nullptr;
    }
    return BulletShape_OfByScan(spriteIndex);
}

const BulletShape* BulletShape_OfByScan(double spriteIndex) {
    for (const ShapeRow& row : kShapes) {
        if (Equals(spriteIndex, row.sprite)) return &row.shape;
    }
    return nullptr;
}

BulletShapeRect BulletShape_Rect(const BulletShape& shape, double x, double y, double xscale, double yscale) {
    return {x - shape.halfWidth * xscale, y - shape.above * yscale, x + shape.halfWidth * xscale,
            y + shape.below * yscale};
}

bool BulletShape_Hits(CInstance* self, CInstance* /*other*/, const RValue& bullet, int32_t target) {
    // The bullet is read through its id; a destroyed or deactivated one is not read at all.
    CInstance* shot =
        (self != nullptr && Equals(bullet, self->id)) ? self : CInstance::Find(RValue_TruncateInt32(as_real(bullet)));
    if (shot == nullptr || shot->marked || shot->deactivated) return false;
    const BulletShape* shape = BulletShape_Of(shot->sprite_index);
    if (shape == nullptr) return false;
    const BulletShapeRect rect = BulletShape_Rect(*shape, shot->x, shot->y, shot->image_xscale, shot->image_yscale);
    return IsTrue(Direct_collision_ellipse(self, rect.x1, rect.y1, rect.x2, rect.y2, target, false, true));
}

} // namespace game
