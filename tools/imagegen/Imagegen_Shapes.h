// The particle shape images: 64 x 64, white, the shape in the alpha channel, centred on (32, 32).
#pragma once

#include "Imagegen_Image.h"

constexpr int kShapeSize = 64;
constexpr int kShapeCount = 14;

// Shape number 0..13 in the order of the pt_shape_ constants: pixel, disk, square, line, star,
// circle, ring, sphere, flare, spark, explosion, cloud, smoke, snow.
AlphaImage DrawParticleShape(int shape);

// The spare image in front of the shapes: an opaque white square over the whole image.
AlphaImage DrawSpareImage();
