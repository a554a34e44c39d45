// Collision masks, bounding boxes and the precise tests.
#include "resources/Sprite_Class.h"
#include "resources/Sprite_Load.h"
#include "resources/Sprite_Main.h"
#include "support/Sprite_Chunk_Builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A sprite whose one frame mask is drawn as rows of '#' (solid) and '.' (empty).
void SetMask(CSprite* sprite, const std::vector<std::string>& rows, int32_t frames = 1) {
    // The size comes from the first row alone, so all rows must be equally long. Otherwise the
    // row-major index y * width + x no longer matches the drawing.
    sprite->width = static_cast<int32_t>(rows[0].size());
    sprite->height = static_cast<int32_t>(rows.size());
    sprite->frame_count = frames;
    std::vector<uint8_t> mask;
    for (const std::string& row : rows)
        for (char c : row) mask.push_back(c == '#');
    // One mask is stored whatever the frame count. Setting masks_ready by hand makes the tests
    // read this mask; a sprite without ready masks accepts every hit, as BoundingBoxDecidesAlone
    // shows.
    sprite->masks = {mask};
    sprite->masks_ready = true;
}

// Turns a stored mask back into the drawing SetMask takes, so a failed comparison prints readable
// rows. The mask must hold at least width * height cells, because the index is not checked.
std::vector<std::string> Rows(const CSprite& sprite, size_t mask) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < sprite.height; ++y) {
        std::string row;
        for (int32_t x = 0; x < sprite.width; ++x) row += sprite.masks[mask][y * sprite.width + x] ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Alpha is the top byte of each pixel. The transparent pixel keeps non-zero colour bits, so code
// that compared the whole word instead of the alpha would wrongly take it as solid.
Sprite_FrameBitmap Bitmap(const std::vector<std::string>& rows) {
    // '#' opaque, '1' alpha 1, '.' fully transparent white.
    Sprite_FrameBitmap bitmap;
    bitmap.width = static_cast<int32_t>(rows[0].size());
    bitmap.height = static_cast<int32_t>(rows.size());
    for (const std::string& row : rows)
        for (char c : row) bitmap.pixels.push_back(c == '#' ? 0xFF102030u : c == '1' ? 0x01FFFFFFu : 0x00FFFFFFu);
    return bitmap;
}

// An instance box larger than the placements used with it, so that the result depends on the pixel
// mapping and not on box clipping.
const Sprite_Rect kEverywhere{-1000, -1000, 1000, 1000};

// --- mapping a room pixel into the frame -----------------------------------------------------

TEST(SpriteMapping, PointTestFloorsTheScaledOffset) {
    CSprite sprite;
    SetMask(&sprite, {".#..", "....", "....", "...."});
    // Scale 2, origin 0: room offset 3 is column floor(1.5) = 1.
    struct Case {
        int32_t px;
        bool hit;
    };
    // Offsets 2 and 3 give 1.0 and 1.5, both column 1, the solid one. Offset 1 gives 0.5, column
    // 0, and offset 4 gives column 2.
    for (Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, true}, Case{4, false}})
        EXPECT_EQ(sprite.CollidePoint(0, nullptr, 0, 0, 2.0f, 2.0f, 0.0f, c.px, 0), c.hit) << "offset " << c.px;
}

TEST(SpriteMapping, PointTestLeavesNegativeOffsetsOutsideWhileSpriteTestTruncatesIntoTheFrame) {
    CSprite big;
    // At scale 2 the 4 by 2 frame covers room pixels 0..7 by 0..3. The boxes below start one or
    // two pixels further left, so that the negative offset is examined at all.
    SetMask(&big, {"####", "####"});
    CSprite dot;
    SetMask(&dot, {"#"});
    // Room offset -1 at scale 2 is -0.5: floor gives column -1 (outside), truncation column 0.
    EXPECT_FALSE(big.CollidePoint(0, nullptr, 0, 0, 2.0f, 2.0f, 0.0f, -1, 0));
    // Both boxes share only the room pixel (-1, 0), so the result rests on that one mapping: -0.5
    // truncates to column 0, which is solid.
    EXPECT_TRUE(big.CollideSprites(0, Sprite_Rect{-1, 0, 7, 3}, 0, 0, 2.0f, 2.0f, 0.0f, &dot, 0,
                                   Sprite_Rect{-1, 0, -1, 0}, -1, 0, 1.0f, 1.0f, 0.0f));
    // At -2 (-1.0) both leave the frame.
    EXPECT_FALSE(big.CollideSprites(0, Sprite_Rect{-2, 0, 7, 3}, 0, 0, 2.0f, 2.0f, 0.0f, &dot, 0,
                                    Sprite_Rect{-2, 0, -2, 0}, -2, 0, 1.0f, 1.0f, 0.0f));
}

TEST(SpriteMapping, MirroredSpriteReachesLeftOfItsPosition) {
    CSprite sprite;
    SetMask(&sprite, {"#.#."});
    // xscale -1 at x = 10: room column 10 - k is frame column k.
    struct Case {
        int32_t px;
        bool hit;
    };
    // At x = 8 the column is 10 - 8 = 2, which is solid. At 11 and 12 it is -1 and -2, outside the
    // frame although an unmirrored sprite would cover them.
    for (Case c : {Case{10, true}, Case{9, false}, Case{8, true}, Case{7, false}, Case{11, false}, Case{12, false}}) {
        EXPECT_EQ(sprite.CollidePoint(0, nullptr, 10, 0, -1.0f, 1.0f, 0.0f, c.px, 0), c.hit) << "point " << c.px;
        // A rectangle with equal corners covers one pixel, since its edges are inclusive, so it
        // has to agree with the point test.
        EXPECT_EQ(sprite.CollideRectangle(0, kEverywhere, 10, 0, -1.0f, 1.0f, 0.0f, Sprite_Rect{c.px, 0, c.px, 0}),
                  c.hit)
            << "rectangle " << c.px;
    }
    CSprite dot;
    SetMask(&dot, {"#"});
    EXPECT_TRUE(sprite.CollideSprites(0, kEverywhere, 10, 0, -1.0f, 1.0f, 0.0f, &dot, 0, Sprite_Rect{8, 0, 8, 0}, 8, 0,
                                      1.0f, 1.0f, 0.0f));
    EXPECT_FALSE(sprite.CollideSprites(0, kEverywhere, 10, 0, -1.0f, 1.0f, 0.0f, &dot, 0, Sprite_Rect{9, 0, 9, 0}, 9, 0,
                                       1.0f, 1.0f, 0.0f));
}

TEST(SpriteMapping, QuarterTurnPointsTheFrameUp) {
    CSprite sprite;
    SetMask(&sprite, {"####"});
    // 90 degrees counter-clockwise on screen: the frame's x axis points up the screen.
    struct Case {
        int32_t px, py;
        bool hit;
    };
    // From the position (10, 10), y = 10 is column 0 and y = 7 is column 3, while 6 and 11 fall
    // off the ends. (13, 10) would hit without the turn; with it, the offset runs across the
    // single row and leaves the frame.
    for (Case c : {Case{10, 10, true}, Case{10, 7, true}, Case{10, 6, false}, Case{10, 11, false}, Case{13, 10, false},
                   Case{11, 8, false}}) {
        EXPECT_EQ(sprite.CollidePoint(0, nullptr, 10, 10, 1.0f, 1.0f, 90.0f, c.px, c.py), c.hit) << c.px << "," << c.py;
    }
    CSprite dot;
    SetMask(&dot, {"#"});
    EXPECT_TRUE(sprite.CollideSprites(0, kEverywhere, 10, 10, 1.0f, 1.0f, 90.0f, &dot, 0, Sprite_Rect{10, 8, 10, 8}, 10,
                                      8, 1.0f, 1.0f, 0.0f));
    EXPECT_FALSE(sprite.CollideSprites(0, kEverywhere, 10, 10, 1.0f, 1.0f, 90.0f, &dot, 0, Sprite_Rect{12, 10, 12, 10},
                                       12, 10, 1.0f, 1.0f, 0.0f));
}

TEST(SpriteMapping, TinyAnglesUseTheUnrotatedFormula) {
    CSprite sprite;
    SetMask(&sprite, {"#"});
    // 100000 pixels down, squeezed into row 0 by a yscale of 1e6: turning by even a tiny angle
    // moves the column left of 0, the unrotated formula keeps it at 0.
    EXPECT_TRUE(sprite.CollidePoint(0, nullptr, 0, 0, 1.0f, 1e6f, 0.00005f, 0, 100000));
    // 0.0002 degrees is about 3.5e-6 radians, which over 100000 pixels shifts the column by about
    // -0.35, and that floors to -1. The smaller angle would shift it by about -0.09 and also miss
    // if it were applied, so its hit proves the turn is skipped.
    EXPECT_FALSE(sprite.CollidePoint(0, nullptr, 0, 0, 1.0f, 1e6f, 0.0002f, 0, 100000));
}

// Mapping a room pixel back into the frame divides by the scale, so zero on either axis needs its
// own answer: no hit, for upright and turned placements alike.
TEST(SpriteMapping, ZeroScaleNeverHits) {
    CSprite sprite;
    SetMask(&sprite, {"##", "##"});
    EXPECT_FALSE(sprite.CollidePoint(0, nullptr, 0, 0, 0.0f, 1.0f, 0.0f, 0, 0));
    EXPECT_FALSE(sprite.CollideRectangle(0, kEverywhere, 0, 0, 0.0f, 0.0f, 30.0f, Sprite_Rect{-2, -2, 2, 2}));
    CSprite dot;
    SetMask(&dot, {"#"});
    EXPECT_FALSE(sprite.CollideSprites(0, kEverywhere, 0, 0, 0.0f, 0.0f, 0.0f, &dot, 0, Sprite_Rect{0, 0, 0, 0}, 0, 0,
                                       1.0f, 1.0f, 0.0f));
}

// --- the precise tests -----------------------------------------------------------------------

class SpriteTests : public ::testing::Test {
protected:
    // The mapping is room - position + origin: room (11, 10) gives column 11 - 10 + 1 = 2 and row
    // 10 - 10 + 1 = 1. The whole 4 by 4 frame covers room 9..12 on both axes, which is the default
    // box of Rect.
    void SetUp() override {
        // One solid pixel at frame (2, 1); origin (1, 1); placed at (10, 10): room (11, 10).
        SetMask(&sprite, {"....", "..#.", "....", "...."});
        sprite.origin_x = 1;
        sprite.origin_y = 1;
    }
    bool Rect(const Sprite_Rect& r, const Sprite_Rect& box = Sprite_Rect{9, 9, 12, 12}) {
        return sprite.CollideRectangle(0, box, 10, 10, 1.0f, 1.0f, 0.0f, r);
    }
    CSprite sprite;
};

TEST_F(SpriteTests, RectangleFindsTheSolidPixelInsideTheInstanceBox) {
    EXPECT_TRUE(Rect(Sprite_Rect{11, 10, 11, 10}));
    EXPECT_TRUE(Rect(Sprite_Rect{0, 0, 100, 100}));
    // This rectangle stops one column left of and one row above the solid pixel; the next one
    // starts one column right of it.
    EXPECT_FALSE(Rect(Sprite_Rect{0, 0, 10, 9}));
    EXPECT_FALSE(Rect(Sprite_Rect{12, 10, 20, 20}));
    // The pixel lies outside the instance box given: not examined.
    EXPECT_FALSE(Rect(Sprite_Rect{0, 0, 100, 100}, Sprite_Rect{12, 9, 14, 12}));
    // Scaled: the same pixel covers room (12..13, 10..11) at scale 2 about the origin.
    EXPECT_TRUE(sprite.CollideRectangle(0, kEverywhere, 10, 10, 2.0f, 2.0f, 0.0f, Sprite_Rect{13, 11, 13, 11}));
    // (11 - 10) / 2 + 1 = 1.5 gives column 1, which is empty, whereas 13 gives 2.5 and so the
    // solid column 2. Scaling works outward from the origin, not from the frame's corner.
    EXPECT_FALSE(sprite.CollideRectangle(0, kEverywhere, 10, 10, 2.0f, 2.0f, 0.0f, Sprite_Rect{11, 10, 11, 10}));
}

TEST_F(SpriteTests, EllipseOnlyExaminesPixelsInsideTheEllipse) {
    // The centre is (11, 10), exactly the solid pixel.
    EXPECT_TRUE(sprite.CollideEllipse(0, kEverywhere, 10, 10, 1.0f, 1.0f, 0.0f, Sprite_Rect{9, 8, 13, 12}));
    // The pixel sits in the corner of the ellipse's rectangle, outside the ellipse itself.
    Sprite_Rect corner{11, 10, 15, 14};
    EXPECT_TRUE(sprite.CollideRectangle(0, kEverywhere, 10, 10, 1.0f, 1.0f, 0.0f, corner));
    // With centre (13, 12) and radii 2, the pixel lies 2 away on both axes, so the ellipse sum is
    // 1 + 1 = 2, above the limit of 1. The rectangle test just above shows that the pixel is
    // otherwise reachable.
    EXPECT_FALSE(sprite.CollideEllipse(0, kEverywhere, 10, 10, 1.0f, 1.0f, 0.0f, corner));
    // A one-pixel ellipse (radii 0) covers its centre only.
    EXPECT_TRUE(sprite.CollideEllipse(0, kEverywhere, 10, 10, 1.0f, 1.0f, 0.0f, Sprite_Rect{11, 10, 11, 10}));
    EXPECT_FALSE(sprite.CollideEllipse(0, kEverywhere, 10, 10, 1.0f, 1.0f, 0.0f, Sprite_Rect{11, 9, 12, 9}));
    // Rotated and scaled placements go through the rotated mapping.
    EXPECT_TRUE(sprite.CollideEllipse(0, kEverywhere, 10, 10, 2.0f, 2.0f, 0.0f, Sprite_Rect{11, 9, 15, 13}));
}

TEST_F(SpriteTests, LineWalksTheLongerAxis) {
    struct Case {
        int32_t x1, y1, x2, y2;
        bool hit;
    };
    // The diagonal from (9, 8) reaches y = 10 at x = 11 and hits; the one from (9, 9) is at y = 11
    // there. The steep lines span 8 rows but one column, so stepping along y is what makes them
    // visit row 10. The last line has y = 14 - 8 * 8 / 16 = 10 at x = 11.
    const Case cases[] = {
        {0, 10, 20, 10, true},  // horizontal, through the pixel
        {0, 11, 20, 11, false}, // horizontal, one row below
        {11, 0, 11, 20, true},  // vertical
        {9, 8, 13, 12, true},   // diagonal through (11, 10)
        {9, 9, 13, 13, false},  // diagonal one row lower
        {11, 6, 12, 14, true},  // steep: at row 10 x = 11.5, column 2
        {12, 6, 13, 14, false}, // steep, one column right
        {3, 14, 19, 6, true},   // falling from left to right, through (11, 10)
    };
    for (const Case& c : cases)
        EXPECT_EQ(sprite.CollideLine(0, kEverywhere, 10, 10, 1.0f, 1.0f, 0.0f, c.x1, c.y1, c.x2, c.y2), c.hit)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    // The walk is limited to the instance box.
    EXPECT_FALSE(sprite.CollideLine(0, Sprite_Rect{0, 0, 10, 30}, 10, 10, 1.0f, 1.0f, 0.0f, 9, 8, 13, 12));
    EXPECT_FALSE(sprite.CollideLine(0, Sprite_Rect{0, 11, 30, 30}, 10, 10, 1.0f, 1.0f, 0.0f, 11, 6, 12, 14));
}

TEST_F(SpriteTests, SpriteAgainstSpriteNeedsSolidPixelsOnBothSides) {
    CSprite dot;
    SetMask(&dot, {"#"});
    // The dot's box and position are the same single pixel, so each call asks about one room pixel
    // of the fixture's sprite.
    auto hit = [&](int32_t x, int32_t y) {
        return sprite.CollideSprites(0, Sprite_Rect{9, 9, 12, 12}, 10, 10, 1.0f, 1.0f, 0.0f, &dot, 0,
                                     Sprite_Rect{x, y, x, y}, x, y, 1.0f, 1.0f, 0.0f);
    };
    EXPECT_TRUE(hit(11, 10));
    EXPECT_FALSE(hit(12, 10));
    EXPECT_FALSE(hit(11, 11));
    // A null other sprite is accepted as an argument and gives no collision.
    EXPECT_FALSE(sprite.CollideSprites(0, kEverywhere, 10, 10, 1.0f, 1.0f, 0.0f, nullptr, 0, kEverywhere, 0, 0, 1.0f,
                                       1.0f, 0.0f));
    // An other sprite without masks is hit wherever this one is solid inside its frame.
    CSprite plain;
    // masks_ready stays false here, so the sprite counts as solid over its whole 3 by 3 frame.
    // Placed at (10, 9) it covers the solid pixel at (11, 10); placed at (12, 9) it starts one
    // column too far right.
    plain.width = 3, plain.height = 3, plain.frame_count = 1;
    EXPECT_TRUE(sprite.CollideSprites(0, kEverywhere, 10, 10, 1.0f, 1.0f, 0.0f, &plain, 0, Sprite_Rect{10, 9, 12, 11},
                                      10, 9, 1.0f, 1.0f, 0.0f));
    EXPECT_FALSE(sprite.CollideSprites(0, kEverywhere, 10, 10, 1.0f, 1.0f, 0.0f, &plain, 0, Sprite_Rect{12, 9, 14, 11},
                                       12, 9, 1.0f, 1.0f, 0.0f));
    // No frames on either side: no collision.
    CSprite empty;
    EXPECT_FALSE(sprite.CollideSprites(0, kEverywhere, 10, 10, 1.0f, 1.0f, 0.0f, &empty, 0, kEverywhere, 10, 10, 1.0f,
                                       1.0f, 0.0f));
}

TEST(SpriteTestsWithoutMasks, BoundingBoxDecidesAlone) {
    CSprite sprite;
    sprite.width = 4, sprite.height = 4, sprite.frame_count = 2;
    // The point is far outside the 4 by 4 frame and still counts as a hit. Without masks the
    // precise test rejects nothing, so a caller has to test the bounding box first.
    EXPECT_TRUE(sprite.CollidePoint(0, nullptr, 0, 0, 1.0f, 1.0f, 0.0f, 500, 500));
    EXPECT_TRUE(sprite.CollideRectangle(0, kEverywhere, 0, 0, 1.0f, 1.0f, 0.0f, Sprite_Rect{50, 50, 60, 60}));
    EXPECT_TRUE(sprite.CollideEllipse(0, kEverywhere, 0, 0, 1.0f, 1.0f, 0.0f, Sprite_Rect{50, 50, 60, 60}));
    EXPECT_TRUE(sprite.CollideLine(0, kEverywhere, 0, 0, 1.0f, 1.0f, 0.0f, 50, 50, 60, 70));
    // Ready masks but no frames: nothing to hit.
    CSprite empty;
    // This is the opposite of the case above: masks_ready promises data, but with a frame count of
    // zero there is no frame to choose, so the answer must be no hit.
    empty.masks_ready = true;
    EXPECT_FALSE(empty.CollidePoint(0, nullptr, 0, 0, 1.0f, 1.0f, 0.0f, 0, 0));
}

TEST(SpriteTestsFromChunk, OneMaskServesAllEightFrames) {
    // Loaded sprites live in state reached through Sprite_Data, not in the test. The order is
    // therefore initialise, load, use the pointers, then shut down.
    Sprite_Init();
    Sprite_Fixture fixture;
    fixture.width = 3, fixture.height = 1, fixture.frames = 8;
    fixture.masks = {{0, 1, 0}};
    // The second sprite differs only in having no masks, so any difference in results comes from
    // that alone.
    Sprite_Fixture plain = fixture;
    plain.masks.clear();
    Sprite_Chunk_Image image = Sprite_Chunk_Builder().Add(fixture).Add(plain).Build();
    std::string error;
    ASSERT_TRUE(Sprite_Load(image.Input(), &error)) << error;
    CSprite* sprite = Sprite_Data(0);
    // Frame 5 has no mask of its own and uses the single shared one, in which only column 1 is
    // solid.
    EXPECT_TRUE(sprite->CollidePoint(5, nullptr, 0, 0, 1.0f, 1.0f, 0.0f, 1, 0));
    EXPECT_FALSE(sprite->CollidePoint(5, nullptr, 0, 0, 1.0f, 1.0f, 0.0f, 0, 0));
    // Negative frames wrap around the frame count: -3 + 8 = 5.
    EXPECT_TRUE(sprite->CollidePoint(-3, nullptr, 0, 0, 1.0f, 1.0f, 0.0f, 1, 0));
    // The first test unpacked the masks.
    EXPECT_TRUE(sprite->masks_ready);
    // No packed masks: every test accepts.
    CSprite* no_masks = Sprite_Data(1);
    // Column 0 is empty in the first sprite's mask, so this hit can only come from the rule for
    // missing masks.
    EXPECT_TRUE(no_masks->CollidePoint(0, nullptr, 0, 0, 1.0f, 1.0f, 0.0f, 0, 0));
    EXPECT_TRUE(no_masks->CollideRectangle(0, kEverywhere, 0, 0, 2.0f, 1.0f, 0.0f, Sprite_Rect{0, 0, 0, 0}));
    EXPECT_TRUE(no_masks->CollideLine(0, kEverywhere, 0, 0, 1.0f, 1.0f, 0.0f, 0, 0, 9, 4));
    EXPECT_TRUE(no_masks->CollideEllipse(0, kEverywhere, 0, 0, 1.0f, 1.0f, 0.0f, Sprite_Rect{0, 0, 4, 4}));
    Sprite_Shutdown();
}

TEST(SpriteTestsFromChunk, PerFrameMasksPickTheWrappedFrame) {
    Sprite_Init();
    Sprite_Fixture fixture;
    fixture.width = 4, fixture.height = 1, fixture.frames = 4;
    // Frame f is solid only in column f, so the column that hits reveals which mask was chosen.
    for (int f = 0; f < 4; ++f) {
        std::vector<uint8_t> mask(4, 0);
        mask[f] = 1;
        fixture.masks.push_back(mask);
    }
    Sprite_Chunk_Image image = Sprite_Chunk_Builder().Add(fixture).Build();
    std::string error;
    ASSERT_TRUE(Sprite_Load(image.Input(), &error)) << error;
    CSprite* sprite = Sprite_Data(0);
    struct Case {
        int32_t frame, column;
    };
    // With four frames, -1 wraps to 3 and 9 wraps to 1, while 2 is in range and stays.
    for (Case c : {Case{-1, 3}, Case{9, 1}, Case{2, 2}}) {
        for (int32_t column = 0; column < 4; ++column)
            EXPECT_EQ(sprite->CollidePoint(c.frame, nullptr, 0, 0, 1.0f, 1.0f, 0.0f, column, 0), column == c.column)
                << "frame " << c.frame << " column " << column;
    }
    Sprite_Shutdown();
}

// --- mask building ---------------------------------------------------------------------------

TEST(SpriteMasks, AutomaticMasksTakeEveryPixelWithSomeAlpha) {
    CSprite sprite;
    // The alpha-1 pixels stand beside fully opaque ones to show that both end up equally solid.
    sprite.SetBitmapFrames({Bitmap({"#.1", "..."}), Bitmap({"...", "1.#"})});
    sprite.BuildMasks();
    ASSERT_TRUE(sprite.masks_ready);
    EXPECT_EQ(Rows(sprite, 0), (std::vector<std::string>{"#.#", "..."}));
    EXPECT_EQ(Rows(sprite, 1), (std::vector<std::string>{"...", "#.#"}));
    // Imprecise or opaque sprites keep no masks.
    sprite.SetPrecise(false);
    EXPECT_FALSE(sprite.masks_ready);
    // SetPrecise drops or rebuilds the masks itself, so no BuildMasks call is needed after it.
    sprite.SetPrecise(true);
    EXPECT_TRUE(sprite.masks_ready);
    // This is a plain field write and changes no masks. The BuildMasks call after it is what makes
    // the sprite drop them.
    sprite.transparent = false;
    sprite.BuildMasks();
    EXPECT_FALSE(sprite.masks_ready);
}

TEST(SpriteMasks, RunLengthMasksExpandInMaskOrder) {
    CSprite sprite;
    // The size must be set before SetMasks, as it fixes how many cells each mask expands to, here
    // 4 * 2 = 8.
    sprite.width = 4, sprite.height = 2, sprite.frame_count = 2;
    // 3 solid, 1 empty, 4 solid; then a run longer than the mask, clipped.
    const uint8_t first[] = {0x82, 0x00, 0x83};
    const uint8_t second[] = {0x01, 0xFF};
    // Each mask has its own data pointer and its own byte count, in the same order.
    const uint8_t* data[] = {first, second};
    const int32_t counts[] = {3, 2};
    sprite.SetMasks(data, counts, 2);
    ASSERT_TRUE(sprite.masks_ready);
    EXPECT_EQ(Rows(sprite, 0), (std::vector<std::string>{"###.", "####"}));
    // Two empty cells come first, then the solid run fills the six that remain and carries on
    // across the row end.
    EXPECT_EQ(Rows(sprite, 1), (std::vector<std::string>{"..##", "####"}));
    // The same valid data is passed again, so only the cleared precise flag can keep the masks
    // from becoming ready.
    sprite.precise = false;
    sprite.SetMasks(data, counts, 2);
    EXPECT_FALSE(sprite.masks_ready);
}

TEST(SpriteMasks, ShapesFillTheBoundingBox) {
    CSprite sprite;
    sprite.width = 5, sprite.height = 5;
    sprite.bbox = {0, 0, 4, 4};
    // No pixel has any alpha, so every solid cell in the results comes from the shape and the box,
    // not from the image.
    Sprite_FrameBitmap blank = Bitmap({".....", ".....", ".....", ".....", "....."});
    std::vector<uint8_t> mask;
    // Stores the latest mask in the sprite so that Rows can draw it. Rows uses the sprite's
    // current size, which must therefore match the size the mask was built with.
    auto rows = [&]() {
        sprite.masks = {mask};
        return Rows(sprite, 0);
    };
    sprite.BuildMaskFromBitmap(nullptr, &mask, blank, SPRITE_MASK_ELLIPSE, 0);
    // Measured from centre (2, 2) with radii 2.5, a corner gives (4 + 4) / 6.25 = 1.28 and stays
    // empty, while its neighbour gives (1 + 4) / 6.25 = 0.8 and is filled.
    EXPECT_EQ(rows(), (std::vector<std::string>{".###.", "#####", "#####", "#####", ".###."}));
    sprite.BuildMaskFromBitmap(nullptr, &mask, blank, SPRITE_MASK_DIAMOND, 0);
    // The solid cells are those whose column and row distances from the centre add up to at most
    // 2.
    EXPECT_EQ(rows(), (std::vector<std::string>{"..#..", ".###.", "#####", ".###.", "..#.."}));
    // The edges are inclusive: columns 1 to 3 and rows 1 to 2 become solid, and cells outside the
    // box stay empty.
    sprite.bbox = {1, 1, 3, 2};
    sprite.BuildMaskFromBitmap(nullptr, &mask, blank, SPRITE_MASK_RECTANGLE, 0);
    EXPECT_EQ(rows(), (std::vector<std::string>{".....", ".###.", ".###.", ".....", "....."}));
    // A one-pixel-wide box: rx = 0.5, rows within 3.5 of the centre row 3.
    sprite.width = 3, sprite.height = 8;
    sprite.bbox = {1, 0, 1, 7};
    // The bitmap has one row although the sprite has eight; the ellipse still fills rows below it,
    // as it depends on the box. Row 0 is 3 from the centre row and solid, row 7 is 4 away and
    // empty.
    sprite.BuildMaskFromBitmap(nullptr, &mask, Bitmap({"..."}), SPRITE_MASK_ELLIPSE, 0);
    EXPECT_EQ(rows(), (std::vector<std::string>{".#.", ".#.", ".#.", ".#.", ".#.", ".#.", ".#.", "..."}));
}

TEST(SpriteMasks, PreciseShapeComparesTheToleranceWithTheAlphaWord) {
    CSprite sprite;
    sprite.width = 3, sprite.height = 1;
    Sprite_FrameBitmap bitmap = Bitmap({"1#."});
    std::vector<uint8_t> mask;
    struct Case {
        uint32_t tolerance;
        std::vector<uint8_t> expected;
    };
    // The alpha stays in its top-byte position and must be greater than the tolerance. Alpha 1 is
    // 0x01000000, which beats 255 and even 0x00FFFFFF but not 0x01000000. A tolerance of
    // 0xFF000000 rejects opaque pixels too.
    for (const Case& c : {Case{0, {1, 1, 0}}, Case{255, {1, 1, 0}}, Case{0x00FFFFFFu, {1, 1, 0}},
                          Case{0x01000000u, {0, 1, 0}}, Case{0xFF000000u, {0, 0, 0}}}) {
        sprite.BuildMaskFromBitmap(nullptr, &mask, bitmap, SPRITE_MASK_PRECISE, c.tolerance);
        EXPECT_EQ(mask, c.expected) << "tolerance " << c.tolerance;
    }
    // A source mask adds its solid pixels.
    std::vector<uint8_t> source{0, 0, 1};
    // At this tolerance the bitmap alone gives {0, 1, 0}. The source contributes the last cell,
    // and the result is the union of both.
    sprite.BuildMaskFromBitmap(&source, &mask, bitmap, SPRITE_MASK_PRECISE, 0x01000000u);
    EXPECT_EQ(mask, (std::vector<uint8_t>{0, 1, 1}));
}

// --- collision-mask set-up and bounding boxes -----------------------------------------------

CSprite* TwoFrames(CSprite* sprite) {
    // Frame 0 has one opaque pixel at (2, 1) and frame 1 an alpha-1 pixel at (4, 2), so their
    // union is the box {2, 1, 4, 2}. The sprite is returned only to allow chained calls; it still
    // belongs to the caller.
    sprite->SetBitmapFrames(
        {Bitmap({"......", "..#...", "......", "......"}), Bitmap({"......", "......", "....1.", "......"})});
    return sprite;
}

TEST(SpriteCollisionMask, ModesSetTheBox) {
    struct Case {
        int32_t mode;
        Sprite_Rect manual;
        uint32_t tolerance;
        Sprite_Rect expected;
    };
    // Mode 0 derives the box from the pixels above the tolerance, mode 1 takes the whole 6 by 4
    // frame, and mode 2 takes the manual box clamped to the frame.
    const Case cases[] = {
        {0, {}, 0, {2, 1, 4, 2}},           // union of both frames' pixels
        {0, {}, 0x01000000u, {2, 1, 2, 1}}, // the alpha-1 pixel no longer passes
        {0, {}, 0xFF000000u, {0, 0, 0, 0}}, // nothing passes
        {1, {}, 0, {0, 0, 5, 3}},           {2, {-5, -5, 100, 100}, 0, {0, 0, 5, 3}},
        {2, {1, 2, 3, 2}, 0, {1, 2, 3, 2}},
    };
    for (const Case& c : cases) {
        CSprite sprite;
        TwoFrames(&sprite)->SetCollisionMask(true, c.mode, c.manual, SPRITE_MASK_RECTANGLE, c.tolerance);
        EXPECT_EQ(sprite.bbox, c.expected) << "mode " << c.mode << " tolerance " << c.tolerance;
        // The sprite's own mode is not changed.
        EXPECT_EQ(sprite.bbox_mode, 0);
        EXPECT_TRUE(sprite.masks_ready);
    }
    CSprite large;
    // A larger, fully transparent frame shows that the clamp follows the frame's own size, giving
    // 31 as the last column and row.
    large.SetBitmapFrames({Sprite_FrameBitmap{32, 32, std::vector<uint32_t>(32 * 32, 0)}});
    large.SetCollisionMask(true, 2, Sprite_Rect{-5, -5, 100, 100}, SPRITE_MASK_RECTANGLE, 0);
    EXPECT_EQ(large.bbox, (Sprite_Rect{0, 0, 31, 31}));
}

TEST(SpriteCollisionMask, SharedMaskAddsFrameZeroToLaterFrames) {
    CSprite separate;
    TwoFrames(&separate)->SetCollisionMask(true, 1, {}, SPRITE_MASK_PRECISE, 0);
    EXPECT_EQ(Rows(separate, 1), (std::vector<std::string>{"......", "......", "....#.", "......"}));
    CSprite shared;
    // Passing false shares masks between frames: frame 1 gains the pixel at (2, 1) from frame 0,
    // but frame 0 does not gain the one at (4, 2).
    TwoFrames(&shared)->SetCollisionMask(false, 1, {}, SPRITE_MASK_PRECISE, 0);
    EXPECT_FALSE(shared.separate_masks);
    EXPECT_EQ(Rows(shared, 0), (std::vector<std::string>{"......", "..#...", "......", "......"}));
    EXPECT_EQ(Rows(shared, 1), (std::vector<std::string>{"......", "..#...", "....#.", "......"}));
    // A tolerance of 255 still makes the alpha-1 pixel solid.
    EXPECT_TRUE(shared.CollidePoint(1, nullptr, 0, 0, 1.0f, 1.0f, 0.0f, 4, 2));
}

TEST(SpriteCollisionMask, GameFileAndVectorSpritesKeepTheirMasks) {
    Sprite_Init();
    Sprite_Fixture fixture;
    fixture.frames = 1;
    Sprite_Chunk_Image image = Sprite_Chunk_Builder().Add(fixture).Build();
    std::string error;
    ASSERT_TRUE(Sprite_Load(image.Input(), &error)) << error;
    CSprite* sprite = Sprite_Data(0);
    // On a sprite made from bitmaps this call would leave masks_ready true, as in ModesSetTheBox,
    // so the false below shows that it was ignored.
    sprite->SetCollisionMask(true, 1, {}, SPRITE_MASK_RECTANGLE, 0);
    EXPECT_FALSE(sprite->masks_ready);
    EXPECT_EQ(sprite->bbox, (Sprite_Rect{0, 0, 7, 7}));
    Sprite_Shutdown();

    CSprite vector;
    TwoFrames(&vector);
    // The sprite still holds usable bitmap frames, so its kind alone makes SetCollisionMask leave
    // it as it is. Mode 1 would otherwise set the box to {0, 0, 5, 3}.
    vector.kind = SPRITE_KIND_VECTOR;
    vector.bbox = {1, 1, 1, 1};
    vector.SetCollisionMask(true, 1, {}, SPRITE_MASK_RECTANGLE, 0);
    EXPECT_EQ(vector.bbox, (Sprite_Rect{1, 1, 1, 1}));
}

TEST(SpriteBBox, ComputeFollowsTheMode) {
    struct Case {
        int32_t mode;
        bool transparent;
        Sprite_Rect expected;
    };
    const Case cases[] = {
        {0, true, {2, 1, 4, 2}},  // union of the opaque bounds
        {0, false, {0, 0, 5, 3}}, // opaque sprite: the whole frame
        {1, true, {0, 0, 5, 3}},
        {2, true, {9, 9, 9, 9}}, // manual: kept
    };
    for (const Case& c : cases) {
        CSprite sprite;
        TwoFrames(&sprite);
        // This box lies outside the 6 by 4 frame, so no computed result can equal it, and a kept
        // box is easy to tell from a new one.
        sprite.bbox = {9, 9, 9, 9};
        sprite.bbox_mode = c.mode;
        sprite.transparent = c.transparent;
        sprite.ComputeBBox();
        EXPECT_EQ(sprite.bbox, c.expected) << "mode " << c.mode;
    }
    CSprite empty;
    empty.bbox = {1, 2, 3, 4};
    empty.ComputeBBox();
    // Without frames the box is reset, so no old box outlives the images it was made for.
    EXPECT_EQ(empty.bbox, Sprite_Rect{});
    CSprite skeleton;
    skeleton.kind = SPRITE_KIND_SKELETON;
    // A skeleton sprite carries a special frame count and has no bitmaps here to measure, so its
    // box must survive the call.
    skeleton.frame_count = SPRITE_SKELETON_FRAME_COUNT;
    skeleton.bbox = {1, 2, 3, 4};
    skeleton.ComputeBBox();
    EXPECT_EQ(skeleton.bbox, (Sprite_Rect{1, 2, 3, 4}));
}

TEST(SpriteBBox, ShortPixelArraysCountAsTransparent) {
    CSprite sprite;
    // Only 2 of the 16 pixels exist. The missing ones must read as transparent and not run past
    // the array, in ComputeBBox and in BuildMasks alike.
    sprite.SetBitmapFrames({Sprite_FrameBitmap{4, 4, {0, 0xFF000000u}}});
    sprite.ComputeBBox();
    EXPECT_EQ(sprite.bbox, (Sprite_Rect{1, 0, 1, 0}));
    sprite.BuildMasks();
    EXPECT_EQ(Rows(sprite, 0), (std::vector<std::string>{".#..", "....", "....", "...."}));
}

TEST(SpriteBBox, ComputeAlsoRefreshesTheRadius) {
    CSprite sprite;
    TwoFrames(&sprite);
    sprite.origin_x = 3, sprite.origin_y = 2;
    // Manual mode leaves the box alone, yet the radius must still follow the origin: from (3, 2)
    // the frame reaches 3 across and 2 down, and 9 + 4 = 13.
    sprite.bbox_mode = 2;
    sprite.ComputeBBox();
    EXPECT_EQ(sprite.bounding_radius, 4); // ceil(sqrt(13))
}

TEST(SpriteBBox, ModeAndManualBoxSetters) {
    CSprite sprite;
    TwoFrames(&sprite);
    // An impossible box for these pixels, so any recomputation would show up as a change.
    sprite.bbox = {7, 7, 7, 7};
    // Out of range or unchanged modes do nothing (no recomputation either).
    sprite.SetBBoxMode(3);
    sprite.SetBBoxMode(0);
    sprite.SetBBoxMode(-1);
    EXPECT_EQ(sprite.bbox_mode, 0);
    EXPECT_EQ(sprite.bbox, (Sprite_Rect{7, 7, 7, 7}));
    // A manual box is only taken in manual mode, and then without clamping.
    sprite.SetBBox(Sprite_Rect{-3, -3, 50, 50});
    EXPECT_EQ(sprite.bbox, (Sprite_Rect{7, 7, 7, 7}));
    // A real mode change recomputes at once and replaces the marker box with the full frame.
    sprite.SetBBoxMode(1);
    EXPECT_EQ(sprite.bbox, (Sprite_Rect{0, 0, 5, 3}));
    sprite.SetBBoxMode(2);
    // Unlike SetCollisionMask in mode 2, this setter may leave a box that reaches beyond the
    // frame.
    sprite.SetBBox(Sprite_Rect{-3, -3, 50, 50});
    EXPECT_EQ(sprite.bbox, (Sprite_Rect{-3, -3, 50, 50}));
    // Going back to mode 0 measures the pixels again, and the manual box is lost.
    sprite.SetBBoxMode(0);
    EXPECT_EQ(sprite.bbox, (Sprite_Rect{2, 1, 4, 2}));
}

} // namespace
