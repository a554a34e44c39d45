#include "bullets/Bullet_Shapes.h"

namespace game {

namespace {

struct ShapeRow {
    int32_t sprite;
    BulletShape shape;
};

// Twenty-two sprites; each stands in one row.
constexpr ShapeRow kShapes[] = {
    {kSprite_spr_bullet_amulet, {2, 2, 2}},    {kSprite_spr_bullet_arrowhead, {2, 2, 2}},
    {kSprite_spr_bullet_arrow, {2, 2, 2}},     {kSprite_spr_bullet_ball, {3, 3, 3}},
    {kSprite_spr_bullet_sorro, {3, 3, 3}},     {kSprite_spr_bullet_bfly, {4, 4, 4}},
    {kSprite_spr_bullet_bigball, {5, 5, 5}},   {kSprite_spr_bullet_fidget, {5, 5, 5}},
    {kSprite_spr_bullet_bigpel, {3, 3, 3}},    {kSprite_spr_bullet_bigstar, {5, 5, 5}},
    {kSprite_spr_bullet_bullet, {2, 2, 2}},    {kSprite_spr_bullet_crystal, {2, 2, 2}},
    {kSprite_spr_bullet_darkpellet, {2, 2, 2}}, {kSprite_spr_bullet_drop, {3, 3, 3}},
    {kSprite_spr_bullet_knife, {3, 3, 3}},     {kSprite_spr_bullet_kunai, {2, 2, 2}},
    {kSprite_spr_bullet_pellet, {2, 2, 2}},    {kSprite_spr_bullet_star, {3, 3, 3}},
    {kSprite_spr_bullet_dot, {3, 3, 3}},       {kSprite_spr_bullet_ringball, {2, 2, 2}},
    {kSprite_spr_bullet_glowy, {6, 7, 5}},     {kSprite_spr_bullet_bubble, {8, 8, 8}},
};

}  // namespace

const BulletShape* BulletShape_Of(double spriteIndex) {
    for (const ShapeRow& row : kShapes) {
        if (Equals(spriteIndex, row.sprite)) return &row.shape;
    }
    return nullptr;
}

BulletShapeRect BulletShape_Rect(const BulletShape& shape, double x, double y, double xscale, double yscale) {
    return {x - shape.halfWidth * xscale, y - shape.above * yscale, x + shape.halfWidth * xscale,
            y + shape.below * yscale};
}

bool BulletShape_Hits(CInstance* self, CInstance* other, const RValue& bullet, int32_t target) {
    // The bullet is read through its id; a destroyed or deactivated one is not read at all.
    CInstance* shot = (self != nullptr && Equals(bullet, self->id))
                          ? self
                          : CInstance::Find(RValue_TruncateInt32(as_real(bullet)));
    if (shot == nullptr || shot->marked || shot->deactivated) return false;
    const BulletShape* shape = BulletShape_Of(shot->sprite_index);
    if (shape == nullptr) return false;
    const BulletShapeRect rect = BulletShape_Rect(*shape, shot->x, shot->y, shot->image_xscale, shot->image_yscale);
    const Local found =
        Builtin(self, other, CallSlot::collision_ellipse, rect.x1, rect.y1, rect.x2, rect.y2, target, 0, 1);
    return IsTrue(found);
}

}  // namespace game
