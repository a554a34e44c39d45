// The art of the vector sprite tests on real pixels, a scene of 160 x 128 pixels in one vector
// sprite: a red square, a linear and a radial gradient, a square filled with a repeated bitmap, a
// green square clipped by a disc through the stencil with a yellow bar across it above the clip's
// depth, and (in a second frame) a white square about its centre. Drawn by the OpenGL tests of
// the sprite code and, added as a ".zos" file, by an instance of the runner end to end.
#pragma once

#include "gamefile/GameFile_Vector.h"

#include <cstdint>
#include <vector>

namespace vector_test_art {

constexpr int32_t kVectorArt_Width = 160, kVectorArt_Height = 128;
constexpr float kUnit = 20.0f; // twentieths per pixel

inline gamefile::VectorPlacementDef Place(int32_t item, int32_t depth, float x, float y, int32_t clip_depth = 0) {
    gamefile::VectorPlacementDef placement;
    placement.item = item;
    placement.depth = depth;
    placement.clip_depth = clip_depth;
    placement.matrix = gamefile::VectorTranslation(x * kUnit, y * kUnit);
    return placement;
}

// Frame 0: the fills and the clip; frame 1 (when asked for): a white square of 20 pixels about its
// centre.
inline std::vector<uint8_t> Data(bool square_frame) {
    const float square = 30 * kUnit;
    const float to_gradient = 32768.0f / square;
    gamefile::VectorDef vector;
    // 0: red square.
    vector.items.push_back(gamefile::VectorShapeItem(0, gamefile::VectorSolidFill(0xFFE02020u),
                                                     gamefile::VectorRectangleMesh(0, 0, square, square)));
    // 1: linear gradient, black to white left to right.
    const gamefile::VectorFillDef linear = gamefile::VectorGradientFill(
        0, {{0, 0xFF000000u}, {255, 0xFFFFFFFFu}}, {to_gradient, 0, -16384, 0, to_gradient, -16384, 0, 0, 1});
    vector.items.push_back(gamefile::VectorShapeItem(1, linear, gamefile::VectorRectangleMesh(0, 0, square, square)));
    // 2: radial gradient on a disc, white in the middle to blue at the rim.
    const gamefile::VectorFillDef radial = gamefile::VectorGradientFill(
        1, {{0, 0xFFFFFFFFu}, {255, 0xFF2040FFu}}, {to_gradient, 0, 0, 0, to_gradient, 0, 0, 0, 1});
    vector.items.push_back(gamefile::VectorShapeItem(2, radial, gamefile::VectorPolygonMesh(0, 0, square / 2, 32)));
    // 3: a 4 x 4 bitmap of red and white 2 x 2 blocks; 4: a square filled with it, repeated, each
    // texel 5 pixels wide.
    gamefile::VectorItemDef bitmap;
    bitmap.type = 2;
    bitmap.id = 3;
    bitmap.format = 6;
    bitmap.width = bitmap.height = 4;
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            const bool red = ((x / 2) + (y / 2)) % 2 == 0;
            bitmap.data.insert(bitmap.data.end(), {0xFF, uint8_t(red ? 0x30 : 0xFF), uint8_t(red ? 0x30 : 0xFF), 0xFF});
        }
    vector.items.push_back(bitmap);
    gamefile::VectorFillDef pattern;
    pattern.kind = 3;
    pattern.bitmap_kind = 0;
    pattern.bitmap_id = 3;
    pattern.matrix = {1.0f / (5 * kUnit), 0, 0, 0, 1.0f / (5 * kUnit), 0, 0, 0, 1};
    vector.items.push_back(gamefile::VectorShapeItem(4, pattern, gamefile::VectorRectangleMesh(0, 0, square, square)));
    // 5: the clip disc; 6: a green square; 7: a yellow bar.
    vector.items.push_back(gamefile::VectorShapeItem(5, gamefile::VectorSolidFill(0xFFFFFFFFu),
                                                     gamefile::VectorPolygonMesh(0, 0, 15 * kUnit, 32)));
    vector.items.push_back(gamefile::VectorShapeItem(6, gamefile::VectorSolidFill(0xFF20C040u),
                                                     gamefile::VectorRectangleMesh(0, 0, square, square)));
    vector.items.push_back(gamefile::VectorShapeItem(7, gamefile::VectorSolidFill(0xFFE0E020u),
                                                     gamefile::VectorRectangleMesh(0, 0, 44 * kUnit, 6 * kUnit)));
    // 8: the white square about its centre.
    vector.items.push_back(
        gamefile::VectorShapeItem(8, gamefile::VectorSolidFill(0xFFFFFFFFu),
                                  gamefile::VectorRectangleMesh(-10 * kUnit, -10 * kUnit, 10 * kUnit, 10 * kUnit)));
    vector.bounds = {0, kVectorArt_Width * kUnit, 0, kVectorArt_Height * kUnit};
    vector.frames.push_back({{},
                             {Place(0, 1, 10, 10), Place(1, 2, 50, 10), Place(2, 3, 105, 25), Place(4, 4, 10, 50),
                              Place(5, 5, 65, 65, 6), Place(6, 6, 50, 50), Place(7, 7, 43, 62)}});
    if (square_frame) vector.frames.push_back({{}, {Place(8, 1, 0, 0)}});
    return gamefile::EncodeVectorData(vector);
}

} // namespace vector_test_art
