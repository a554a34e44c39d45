// Each shape is a function giving the alpha (0..1) at a point measured from the image centre
// (32, 32) in pixels, x to the right and y downwards. A pixel's alpha is the average of that
// function over a 4 x 4 grid of points inside the pixel, so hard edges come out smooth.
// Noise comes from an integer hash, never from a seeded generator, so every build draws the
// same images.
//
//   pixel      a 4 x 4 opaque dot at the centre
//   disk       a filled disc of radius 29 (58 across) whose last 2.5 pixels fade out
//   square     an opaque square 56 pixels wide
//   line       an opaque horizontal bar 56 long and 8 thick through the centre
//   star       a five-pointed star (tips at radius 30, notches at 12, one tip up), alpha 0.9
//   circle     a circle outline 2 pixels thick on radius 27.5 (about 57 across)
//   ring       opaque between radii 24 and 29 with a 1.5-pixel soft outer edge; inside 24
//              the alpha falls linearly to 0 at radius 8, leaving the centre clear
//   sphere     a glow (1 - r/28)^1.5: full at the centre, clear from radius 28
//   flare      an opaque core of radius 5 with a halo 0.6·exp(-((r - 5)/8)²) fading out by 30
//   spark      an opaque core of radius 3, four long rays (length 28) along the axes, four
//              short rays (length 18) on the diagonals, each 1.5 wide and fading to its tip,
//              and eight one-pixel specks at fixed places
//   explosion  fourteen overlapping soft blobs around the centre, mottled by value noise and
//              cut off softly between radii 26 and 30
//   cloud      three octaves of value noise, thresholded into wisps, under a radial fall-off
//              that reaches 0 at radius 30; alpha at most 0.45
//   smoke      0.85·(1 - (r/28)²)², lightly mottled by noise: a soft puff, densest in the middle
//   snow       six arms of length 13 at 60-degree steps (one pointing up), each 2 wide with a
//              pair of side branches at two thirds of its length, and a centre dot of radius 2.5
#include "Imagegen_Shapes.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr float kPi = 3.14159265358979f;

using ShapeFunction = std::function<float(float x, float y)>;

float Clamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}

AlphaImage Rasterise(const ShapeFunction& shape) {
    AlphaImage image(kShapeSize, kShapeSize);
    for (int py = 0; py < kShapeSize; ++py) {
        for (int px = 0; px < kShapeSize; ++px) {
            float sum = 0.0f;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    const float x = static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / 4.0f - 32.0f;
                    const float y = static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / 4.0f - 32.0f;
                    sum += Clamp01(shape(x, y));
                }
            }
            image.At(px, py) = static_cast<uint8_t>(std::lround(sum / 16.0f * 255.0f));
        }
    }
    return image;
}

// Integer hash to 0..1, the basis of the value noise.
float Hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / 16777215.0f;
}

// Smoothly interpolated value noise with one lattice point every `cell` pixels.
float ValueNoise(float x, float y, float cell, int seed) {
    const float gx = x / cell;
    const float gy = y / cell;
    const float fx = std::floor(gx);
    const float fy = std::floor(gy);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    float tx = gx - fx;
    float ty = gy - fy;
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    const float top = Hash(ix, iy, seed) + (Hash(ix + 1, iy, seed) - Hash(ix, iy, seed)) * tx;
    const float bottom = Hash(ix, iy + 1, seed) + (Hash(ix + 1, iy + 1, seed) - Hash(ix, iy + 1, seed)) * tx;
    return top + (bottom - top) * ty;
}

float Radius(float x, float y) {
    return std::sqrt(x * x + y * y);
}

// 1 inside radius `inner`, 0 beyond `outer`, linear between.
float RadialFade(float r, float inner, float outer) {
    return Clamp01((outer - r) / (outer - inner));
}

// Distance from (x, y) to the segment from the origin to (ex, ey), and how far along it (0..1).
float SegmentDistance(float x, float y, float ex, float ey, float* along) {
    const float length_squared = ex * ex + ey * ey;
    const float t = Clamp01((x * ex + y * ey) / length_squared);
    *along = t;
    const float dx = x - ex * t;
    const float dy = y - ey * t;
    return std::sqrt(dx * dx + dy * dy);
}

float Pixel(float x, float y) {
    return (std::fabs(x) < 2.0f && std::fabs(y) < 2.0f) ? 1.0f : 0.0f;
}

float Disk(float x, float y) {
    return RadialFade(Radius(x, y), 26.5f, 29.0f);
}

float Square(float x, float y) {
    return (std::fabs(x) < 28.0f && std::fabs(y) < 28.0f) ? 1.0f : 0.0f;
}

float Line(float x, float y) {
    return (std::fabs(x) < 28.0f && std::fabs(y) < 4.0f) ? 1.0f : 0.0f;
}

float Star(float x, float y) {
    // Angle measured clockwise from straight up; the star repeats every 72 degrees, and within
    // one sector its edge runs straight from a tip (radius 30) to a notch (radius 12).
    const float r = Radius(x, y);
    if (r == 0.0f) return 0.9f;
    float angle = std::atan2(x, -y);
    const float sector = 2.0f * kPi / 5.0f;
    angle = std::fmod(angle + 2.0f * kPi, sector);
    const float half = sector / 2.0f;
    const float from_tip = angle <= half ? angle : sector - angle;
    // Tip at (0, 30) and notch at angle `half`, radius 12, in the sector's own frame.
    const float tip_x = 0.0f, tip_y = 30.0f;
    const float notch_x = 12.0f * std::sin(half), notch_y = 12.0f * std::cos(half);
    const float px = r * std::sin(from_tip), py = r * std::cos(from_tip);
    // Inside when on the centre's side of the tip-notch edge.
    const float edge = (notch_x - tip_x) * (py - tip_y) - (notch_y - tip_y) * (px - tip_x);
    return edge <= 0.0f ? 0.9f : 0.0f;
}

float Circle(float x, float y) {
    return std::fabs(Radius(x, y) - 27.5f) < 1.0f ? 1.0f : 0.0f;
}

float Ring(float x, float y) {
    const float r = Radius(x, y);
    if (r >= 24.0f) return RadialFade(r, 29.0f, 30.5f);
    return Clamp01((r - 8.0f) / 16.0f);
}

float Sphere(float x, float y) {
    const float falloff = Clamp01(1.0f - Radius(x, y) / 28.0f);
    return std::pow(falloff, 1.5f);
}

float Flare(float x, float y) {
    const float r = Radius(x, y);
    if (r < 5.0f) return 1.0f;
    const float d = (r - 5.0f) / 8.0f;
    return 0.6f * std::exp(-d * d) * RadialFade(r, 24.0f, 30.0f);
}

float Spark(float x, float y) {
    const float r = Radius(x, y);
    float alpha = r < 3.0f ? 1.0f : 0.0f;
    static const float kRays[8][2] = {{0, -28}, {28, 0}, {0, 28}, {-28, 0}, {13, -13}, {13, 13}, {-13, 13}, {-13, -13}};
    for (const auto& ray : kRays) {
        float along = 0.0f;
        if (SegmentDistance(x, y, ray[0], ray[1], &along) < 0.75f) alpha = std::max(alpha, 1.0f - along);
    }
    static const int kSpecks[8][2] = {{9, -17}, {-15, -8}, {18, 11}, {-7, 19},
                                      {21, -6}, {-20, 14}, {4, 23},  {-11, -21}};
    for (const auto& speck : kSpecks) {
        if (std::floor(x) == static_cast<float>(speck[0]) && std::floor(y) == static_cast<float>(speck[1]))
            alpha = std::max(alpha, 0.8f);
    }
    return alpha;
}

float Explosion(float x, float y) {
    float density = 0.0f;
    for (int i = 0; i < 14; ++i) {
        const float angle = Hash(i, 0, 11) * 2.0f * kPi;
        const float distance = Hash(i, 1, 11) * 14.0f;
        const float radius = 7.0f + Hash(i, 2, 11) * 7.0f;
        const float dx = x - distance * std::cos(angle);
        const float dy = y - distance * std::sin(angle);
        density += Clamp01(1.0f - (dx * dx + dy * dy) / (radius * radius));
    }
    const float mottle = 0.55f + 0.9f * ValueNoise(x + 64.0f, y + 64.0f, 5.0f, 12);
    return Clamp01(density * mottle * 1.3f) * RadialFade(Radius(x, y), 26.0f, 30.0f);
}

float Cloud(float x, float y) {
    const float noise = 0.5f * ValueNoise(x + 64.0f, y + 64.0f, 16.0f, 21) +
                        0.3f * ValueNoise(x + 64.0f, y + 64.0f, 8.0f, 22) +
                        0.2f * ValueNoise(x + 64.0f, y + 64.0f, 4.0f, 23);
    const float wisps = Clamp01((noise - 0.35f) / 0.35f);
    return 0.45f * wisps * RadialFade(Radius(x, y), 12.0f, 30.0f);
}

float Smoke(float x, float y) {
    const float t = Clamp01(1.0f - (x * x + y * y) / (28.0f * 28.0f));
    const float mottle = 0.85f + 0.15f * ValueNoise(x + 64.0f, y + 64.0f, 6.0f, 31);
    return 0.85f * t * t * mottle;
}

float Snow(float x, float y) {
    if (Radius(x, y) < 2.5f) return 1.0f;
    for (int arm = 0; arm < 6; ++arm) {
        const float angle = static_cast<float>(arm) * kPi / 3.0f;
        const float ex = 13.0f * std::sin(angle), ey = -13.0f * std::cos(angle);
        float along = 0.0f;
        if (SegmentDistance(x, y, ex, ey, &along) < 1.0f) return 1.0f;
        // Side branches start two thirds along the arm and point 45 degrees outwards.
        const float bx = ex * (2.0f / 3.0f), by = ey * (2.0f / 3.0f);
        for (int side = -1; side <= 1; side += 2) {
            const float branch_angle = angle + static_cast<float>(side) * kPi / 4.0f;
            const float tx = 4.0f * std::sin(branch_angle), ty = -4.0f * std::cos(branch_angle);
            if (SegmentDistance(x - bx, y - by, tx, ty, &along) < 0.8f) return 1.0f;
        }
    }
    return 0.0f;
}

} // namespace

AlphaImage DrawParticleShape(int shape) {
    static const ShapeFunction kShapes[kShapeCount] = {
        Pixel, Disk, Square, Line, Star, Circle, Ring, Sphere, Flare, Spark, Explosion, Cloud, Smoke, Snow,
    };
    return Rasterise(kShapes[shape]);
}

AlphaImage DrawSpareImage() {
    AlphaImage image(kShapeSize, kShapeSize);
    std::fill(image.alpha.begin(), image.alpha.end(), 255);
    return image;
}
