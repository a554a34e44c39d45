// Geometry of instance collisions, apart from the instance record: the integer bounding box
// made from a mask sprite, origin, scales and angle, and the shape tests that compare boxes
// first and hand over to the sprite's per-pixel tests only when asked to be precise and the
// mask asks for it.
//
// A `Collision_Body` is what a test reads of one instance. The instance code fills it from
// `CInstance` (Collision_Instance.h); keeping the geometry on this plain record lets it be
// tested and measured without rooms or objects.
#pragma once

#include "resources/Sprite_Class.h"

#include <cstdint>

// How box corners become integers: rounding to nearest with ties to even, or truncation
// toward zero (tree mode without the rounding flag).
enum Collision_Rounding : int32_t { COLLISION_ROUND_NEAREST = 0, COLLISION_ROUND_TRUNCATE = 1 };

// Nearest integer, ties to even, saturated to the int32 range (NaN gives 0).
int32_t Collision_Round(double value);
// Truncation toward zero, saturated the same way.
int32_t Collision_Truncate(double value);
int32_t Collision_ToInt(double value, Collision_Rounding rounding);

class CInstance;

struct Collision_Body {
    CSprite* mask = nullptr; // the mask sprite: mask_index when set, else sprite_index; null none
    // The instance whose skeleton's bounding polygons make the precise tests (Instance_Skeleton.h),
    // or null for the mask's pixel tests.
    CInstance* skeleton = nullptr;
    Sprite_Rect box; // inclusive, up to date
    bool precise_mask = false;
    bool marked = false;
    float x = 0, y = 0;
    float xscale = 1, yscale = 1;
    float angle = 0; // degrees
    float image_index = 0;
};

// The box of a mask at a position. Without a mask: the one-pixel box at the truncated
// position, not precise. With one: the sprite box placed by origin, scales and angle, and
// `*precise` = the sprite's precise flag.
Sprite_Rect Collision_ComputeBox(const CSprite* mask, float x, float y, float xscale, float yscale, float angle,
                                 Collision_Rounding rounding, bool* precise);

// Whether (px, py) lies in the ellipse inscribed in the inclusive rectangle, with the centre
// and radii halved toward zero in integers and the distance computed in double.
bool Collision_PointInEllipse(const Sprite_Rect& ellipse, double px, double py);

// Shape tests. A marked body meets nothing. Coordinates are room pixels; rectangles, ellipses
// and segments may be given with their corners in any order.
bool Collision_BodyPoint(const Collision_Body& body, float px, float py, bool precise);
bool Collision_BodyRectangle(const Collision_Body& body, float x1, float y1, float x2, float y2, bool precise);
bool Collision_BodyEllipse(const Collision_Body& body, float x1, float y1, float x2, float y2, bool precise);
bool Collision_BodyLine(const Collision_Body& body, float x1, float y1, float x2, float y2, bool precise);
// The box test the rectangle, ellipse and segment tests start with: whether the shape's corners,
// in any order, reach into the box's cells. Where it is false, so is each of those tests.
bool Collision_BoxMeetsShape(const Sprite_Rect& box, float x1, float y1, float x2, float y2);
// Whether two bodies meet; positions handed to the sprite pair test are truncated in tree
// mode (`truncate_positions`) and rounded otherwise.
// Whether two bounding boxes touch (edges inclusive).
bool Collision_BoxesTouch(const Sprite_Rect& p, const Sprite_Rect& q);
bool Collision_BodyPair(const Collision_Body& a, const Collision_Body& b, bool precise, bool truncate_positions);
