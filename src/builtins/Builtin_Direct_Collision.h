// Fast entries of the collision built-ins: plain functions that compiled game code calls
// directly, without the call table, argument values or a running built-in. Each gives what its
// registered built-in gives for the same inputs.
#pragma once

#include <cstdint>

class CInstance;

// collision_ellipse(x1, y1, x2, y2, target, precise, notme): the id of the first instance of
// `target` whose shape meets the ellipse inscribed in the rectangle, else noone (-4). The
// corners are read as the built-in reads numbers: in single precision, a non-finite one as 0.
double Direct_collision_ellipse(CInstance* self, double x1, double y1, double x2, double y2, int32_t target,
                                bool precise, bool notme);
