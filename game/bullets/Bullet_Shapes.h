// The hit shapes of the enemy bullets and the test the four bullet collision scripts share.
//
// A bullet's hit shape is an axis-aligned ellipse chosen by its sprite (half-width and the
// extents above and below its origin at scale 1), scaled by the bullet's image scales and never
// turned with it. Sprites without a shape (the laser, spark, curvy and thin-pellet sprites, and
// any other) never touch anything.
#pragma once

#include "Game_Code.h"

namespace game {

struct BulletShape {
    double halfWidth;
    double above;
    double below;
};

// The shape of a sprite index (a number within the math epsilon of the sprite), or null.
const BulletShape* BulletShape_Of(double spriteIndex);
// The same answer found by scanning the table row by row, as BulletShape_Of does for an index
// its look-up cannot take.
const BulletShape* BulletShape_OfByScan(double spriteIndex);

// The rectangle whose inscribed ellipse is the bullet's hit shape: x1 = x - a * xs,
// y1 = y - above * ys, x2 = x + a * xs, y2 = y + below * ys (a negative scale swaps corners).
struct BulletShapeRect {
    double x1, y1, x2, y2;
};
BulletShapeRect BulletShape_Rect(const BulletShape& shape, double x, double y, double xscale, double yscale);

// Whether the bullet of instance id `bullet` meets an instance of `target` (the caller never
// counts): false without a live bullet of that id, for a sprite without a shape, and when the
// ellipse meets nothing.
bool BulletShape_Hits(CInstance* self, CInstance* other, const RValue& bullet, int32_t target);

} // namespace game
