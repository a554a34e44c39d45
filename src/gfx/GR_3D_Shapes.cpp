// The ready-made 3D shapes: block, cylinder, cone, ellipsoid, wall and floor, built from the 3D
// primitives between two corners. Every shape draws in a frame of its own: the batch is flushed,
// texture repeat is turned on for every stage, the shape is built and submitted, the batch is
// flushed again and the repeat flags are put back.
#include "gfx/GR_3D.h"

#include "gfx/GR_Batch.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_TPage.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;
constexpr int32_t kTriangleList = 4, kTriangleStrip = 5, kTriangleFan = 6;

// Runs `build` inside the shape frame; nothing at all for an illegal texture value.
template <typename Build>
void InShapeFrame(int64_t texture, Build&& build) {
    if (GR_TextureValue_ResolveOrError(texture).kind == TextureValueKind::Illegal) return;
    GR_Batch_Flush();
    const bool repeat = GR_Texture_GetRepeat();
    GR_Texture_SetRepeatAll(true);
    build();
    GR_Batch_Flush();
    GR_Texture_SetRepeatAll(repeat);
}

// Cosines and sines of 2 pi i / steps for i = 0..steps.
struct Circle {
    int32_t steps;
    float c[129], s[129];
    explicit Circle(int32_t requested) : steps(std::clamp(requested, 3, 128)) {
        for (int32_t i = 0; i <= steps; ++i) {
            float angle = 2.0f * kPi * float(i) / float(steps);
            c[i] = std::cos(angle);
            s[i] = std::sin(angle);
        }
    }
};

// Centre and radius along one axis of the box between two corners.
struct Span {
    float centre, radius;
    Span(float a, float b) : centre((a + b) / 2.0f), radius((b - a) / 2.0f) {}
};

// A closed end of a cylinder or cone: a fan round the centre at height z, its rim in the given
// order.
void CapFan(int64_t texture, const Circle& circle, const Span& x, const Span& y, float z, float nz, float v,
            bool forward) {
    GR_3D_PrimBegin(kTriangleFan, texture);
    GR_3D_VertexNormalTexture(x.centre, y.centre, z, 0, 0, nz, 0, v);
    for (int32_t k = 0; k <= circle.steps; ++k) {
        int32_t i = forward ? k : circle.steps - k;
        GR_3D_VertexNormalTexture(x.centre + circle.c[i] * x.radius, y.centre + circle.s[i] * y.radius, z, 0, 0, nz, 0,
                                  v);
    }
    GR_3D_PrimEnd();
}

// The side of a cylinder, or of a cone when `apex` is set (the top ring shrinks to the centre).
void Side(int64_t texture, const Circle& circle, const Span& x, const Span& y, float z1, float z2, float h, float v,
          bool apex) {
    GR_3D_PrimBegin(kTriangleStrip, texture);
    for (int32_t i = 0; i <= circle.steps; ++i) {
        float u = float(i) * h / float(circle.steps);
        float rimX = x.centre + circle.c[i] * x.radius, rimY = y.centre + circle.s[i] * y.radius;
        if (apex)
            GR_3D_VertexNormalTexture(x.centre, y.centre, z2, 0, 0, 1, u, v);
        else
            GR_3D_VertexNormalTexture(rimX, rimY, z2, circle.c[i], circle.s[i], 0, u, v);
        GR_3D_VertexNormalTexture(rimX, rimY, z1, circle.c[i], circle.s[i], 0, u, 0);
    }
    GR_3D_PrimEnd();
}

void Round(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v, bool closed,
           int32_t steps, bool cone) {
    InShapeFrame(texture, [&] {
        const Circle circle(steps);
        const Span x(x1, x2), y(y1, y2);
        if (closed && !cone) CapFan(texture, circle, x, y, z2, 1, v, true);
        Side(texture, circle, x, y, z1, z2, h, v, cone);
        if (closed) CapFan(texture, circle, x, y, z1, -1, 0, false);
    });
}

} // namespace

void GR_3D_DrawBlock(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v) {
    // Each face: its normal and its corners, each corner choosing the first (0) or second (1)
    // coordinate on x, y and z. Corners take the texture coordinates (0,0), (0,v), (h,v), (h,0).
    struct Face {
        float nx, ny, nz;
        uint8_t corners[4][3];
    };
    static constexpr Face kFaces[6] = {
        {0, 0, -1, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}},
        {0, 0, 1, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
        {0, 1, 0, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}},
        {1, 0, 0, {{1, 1, 0}, {1, 1, 1}, {1, 0, 1}, {1, 0, 0}}},
        {0, -1, 0, {{1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0}}},
        {-1, 0, 0, {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}},
    };
    static constexpr int32_t kTriangleCorners[6] = {0, 1, 2, 2, 3, 0};
    InShapeFrame(texture, [&] {
        const float xs[2] = {x1, x2}, ys[2] = {y1, y2}, zs[2] = {z1, z2};
        const float us[4] = {0, 0, h, h}, vs[4] = {0, v, v, 0};
        GR_3D_PrimBegin(kTriangleList, texture);
        for (const Face& face : kFaces)
            for (int32_t corner : kTriangleCorners) {
                const uint8_t* pick = face.corners[corner];
                GR_3D_PushBlockVertex(xs[pick[0]], ys[pick[1]], zs[pick[2]], face.nx, face.ny, face.nz, us[corner],
                                      vs[corner]);
            }
        GR_3D_PrimEnd();
    });
}

void GR_3D_DrawCylinder(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v,
                        bool closed, int32_t steps) {
    Round(x1, y1, z1, x2, y2, z2, texture, h, v, closed, steps, false);
}

void GR_3D_DrawCone(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v,
                    bool closed, int32_t steps) {
    Round(x1, y1, z1, x2, y2, z2, texture, h, v, closed, steps, true);
}

void GR_3D_DrawEllipsoid(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v,
                         int32_t steps) {
    InShapeFrame(texture, [&] {
        const Circle circle(steps);
        const Span x(x1, x2), y(y1, y2), z(z1, z2);
        const int32_t rings = (circle.steps + 1) / 2;
        for (int32_t i = 0; i < rings; ++i) {
            const float latitudes[2] = {float(i) * kPi / float(rings), float(i + 1) * kPi / float(rings)};
            GR_3D_PrimBegin(kTriangleStrip, texture);
            for (int32_t j = 0; j <= circle.steps; ++j)
                for (int32_t edge = 0; edge < 2; ++edge) {
                    float sine = std::sin(latitudes[edge]), cosine = std::cos(latitudes[edge]);
                    float nx = circle.c[j] * sine, ny = circle.s[j] * sine;
                    GR_3D_VertexNormalTexture(x.centre + nx * x.radius, y.centre + ny * y.radius,
                                              z.centre + cosine * z.radius, nx, ny, cosine,
                                              float(j) * h / float(circle.steps), float(i + edge) * v / float(rings));
                }
            GR_3D_PrimEnd();
        }
    });
}

void GR_3D_DrawWall(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v) {
    float dx = x2 - x1, dy = y2 - y1;
    float length = std::sqrt(dy * dy + dx * dx);
    if (length == 0.0f) return;
    InShapeFrame(texture, [&] {
        float nx = dy / length, ny = -dx / length;
        GR_3D_PrimBegin(kTriangleFan, texture);
        GR_3D_VertexNormalTexture(x1, y1, z1, nx, ny, 0, 0, 0);
        GR_3D_VertexNormalTexture(x2, y2, z1, nx, ny, 0, h, 0);
        GR_3D_VertexNormalTexture(x2, y2, z2, nx, ny, 0, h, v);
        GR_3D_VertexNormalTexture(x1, y1, z2, nx, ny, 0, 0, v);
        GR_3D_PrimEnd();
    });
}

void GR_3D_DrawFloor(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v) {
    float dx = x2 - x1, dz = z2 - z1;
    float length = std::sqrt(dz * dz + dx * dx);
    if (length == 0.0f) return;
    InShapeFrame(texture, [&] {
        float nx = -dz / length, nz = dx / length;
        GR_3D_PrimBegin(kTriangleFan, texture);
        GR_3D_VertexNormalTexture(x1, y1, z1, nx, 0, nz, 0, 0);
        GR_3D_VertexNormalTexture(x1, y2, z1, nx, 0, nz, 0, v);
        GR_3D_VertexNormalTexture(x2, y2, z2, nx, 0, nz, h, v);
        GR_3D_VertexNormalTexture(x2, y1, z2, nx, 0, nz, h, 0);
        GR_3D_PrimEnd();
    });
}
