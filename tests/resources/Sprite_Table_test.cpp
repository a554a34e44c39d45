// The sprite table: lookups, deletion, added slots, copies, and frame index wrapping.
#include "resources/Sprite_Load.h"
#include "resources/Sprite_Main.h"
#include "support/Sprite_Chunk_Builder.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

Sprite_Fixture Named(const char* name, int32_t frames) {
    Sprite_Fixture s;
    s.name = name;
    s.frames = frames;
    s.width = 4;
    s.height = 4;
    s.bbox_right = 3, s.bbox_bottom = 3;
    s.origin_x = 1, s.origin_y = 2;
    s.masks.push_back(std::vector<uint8_t>(16, 1));
    return s;
}

class SpriteTable : public ::testing::Test {
protected:
    void SetUp() override {
        Sprite_Init();
        image = Sprite_Chunk_Builder()
                    .Add(Named("spr_a", 4))
                    .Add(Named("spr_b", 1))
                    .AddEmptySlot()
                    .Add(Named("spr_c", 2))
                    .Build();
        std::string error;
        ASSERT_TRUE(Sprite_Load(image.Input(), &error)) << error;
    }
    void TearDown() override { Sprite_Shutdown(); }
    Sprite_Chunk_Image image;
};

TEST(SpriteFrameWrap, IndicesWrapIntoTheFrameRange) {
    struct Case {
        int32_t frame, count, expected;
    };
    const Case cases[] = {{-1, 4, 3}, {9, 4, 1},  {4, 4, 0},       {0, 4, 0},       {3, 4, 3},
                          {-4, 4, 0}, {-5, 4, 3}, {INT_MIN, 3, 1}, {INT_MAX, 3, 1}, {-7, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Sprite_WrapFrame(c.frame, c.count), c.expected) << c.frame << " of " << c.count;
}

TEST_F(SpriteTable, TextureOfAFrameWrapsToItsPageEntry) {
    CSprite* sprite = Sprite_Data(0);
    struct Case {
        int32_t frame, entry_frame;
    };
    for (Case c : {Case{-1, 3}, Case{9, 1}, Case{4, 0}, Case{2, 2}}) {
        Sprite_TextureRef ref = sprite->GetTexture(c.frame);
        ASSERT_NE(ref.entry, nullptr);
        EXPECT_EQ(Sprite_Fixture_EntryFrame(ref.entry), c.entry_frame) << "frame " << c.frame;
        EXPECT_EQ(ref.texture_id, -1);
    }
}

TEST_F(SpriteTable, TextureOfARunTimeSpriteIsItsTextureId) {
    CSprite sprite;
    sprite.SetBitmapFrames({Sprite_FrameBitmap{1, 1, {0xFF000000u}}, Sprite_FrameBitmap{1, 1, {0}}});
    sprite.textures = {7, 8};
    EXPECT_EQ(sprite.GetTexture(-1).texture_id, 8);
    EXPECT_EQ(sprite.GetTexture(-1).entry, nullptr);
    sprite.kind = SPRITE_KIND_VECTOR;
    EXPECT_EQ(sprite.GetTexture(0).texture_id, -1);
    CSprite empty;
    EXPECT_EQ(empty.GetTexture(0).texture_id, -1);
}

TEST_F(SpriteTable, OutOfRangeIndicesGiveTheEmptyAnswers) {
    for (int32_t index : {-1, 4, INT_MAX, INT_MIN}) {
        EXPECT_FALSE(Sprite_Exists(index));
        EXPECT_EQ(Sprite_Data(index), nullptr);
        EXPECT_STREQ(Sprite_GetName(index), "<undefined>");
        EXPECT_FALSE(Sprite_Delete(index));
    }
    EXPECT_EQ(Sprite_Find(nullptr), -1);
}

TEST_F(SpriteTable, DeletingEmptiesTheSlotForGood) {
    ASSERT_TRUE(Sprite_Delete(1));
    EXPECT_EQ(Sprite_Count(), 4);
    EXPECT_FALSE(Sprite_Exists(1));
    EXPECT_EQ(Sprite_Data(1), nullptr);
    EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
    EXPECT_EQ(Sprite_Find("spr_b"), -1);
    EXPECT_FALSE(Sprite_Delete(1));
    // The other names are still found after the removal.
    EXPECT_EQ(Sprite_Find("spr_a"), 0);
    EXPECT_EQ(Sprite_Find("spr_c"), 3);
    // A new slot never reuses the deleted index.
    EXPECT_EQ(Sprite_AddEmpty(), 4);
}

TEST_F(SpriteTable, AddedSlotsAreNamedByTheirIndex) {
    int32_t first = Sprite_AddEmpty();
    int32_t second = Sprite_AddEmpty();
    EXPECT_EQ(first, 4);
    EXPECT_EQ(second, 5);
    EXPECT_EQ(Sprite_Count(), 6);
    EXPECT_STREQ(Sprite_GetName(5), "__newsprite5");
    EXPECT_EQ(Sprite_Find("__newsprite4"), 4);
    CSprite* sprite = Sprite_Data(5);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->index, 5);
    EXPECT_EQ(sprite->name, Sprite_GetName(5));
    EXPECT_EQ(sprite->frame_count, 0);
    // Names of earlier slots stay valid while the table grows.
    EXPECT_STREQ(Sprite_Data(0)->name, "spr_a");
}

TEST_F(SpriteTable, DuplicateCopiesABitmapSpriteIntoANewSlot) {
    int32_t copy = Sprite_Duplicate(0);
    ASSERT_EQ(copy, 4);
    CSprite* source = Sprite_Data(0);
    CSprite* sprite = Sprite_Data(copy);
    EXPECT_STREQ(Sprite_GetName(copy), "__newsprite4");
    EXPECT_EQ(sprite->name, Sprite_GetName(copy));
    EXPECT_EQ(sprite->index, copy);
    EXPECT_EQ(sprite->frame_count, 4);
    EXPECT_EQ(sprite->origin_x, 1);
    EXPECT_EQ(sprite->origin_y, 2);
    EXPECT_EQ(sprite->bbox, source->bbox);
    EXPECT_EQ(sprite->bounding_radius, source->bounding_radius);
    EXPECT_EQ(sprite->page_entries, source->page_entries);
    // Masks are not copied: a copy of a game-file sprite has none of its own.
    EXPECT_EQ(sprite->packed_mask_count, 0);
    EXPECT_FALSE(sprite->masks_ready);
    EXPECT_EQ(Sprite_Duplicate(2), -1);
    EXPECT_EQ(Sprite_Duplicate(-1), -1);
}

TEST_F(SpriteTable, DuplicateOfAVectorSpriteIsAnEmptyBitmapSprite) {
    Sprite_Data(3)->kind = SPRITE_KIND_VECTOR;
    int32_t copy = Sprite_Duplicate(3);
    ASSERT_GE(copy, 0);
    EXPECT_EQ(Sprite_Data(copy)->kind, SPRITE_KIND_BITMAP);
    EXPECT_EQ(Sprite_Data(copy)->frame_count, 0);
}

TEST_F(SpriteTable, AssignFillsAnEmptySlotAndChecksItsIndices) {
    EXPECT_FALSE(Sprite_Assign(0, 2)); // empty source
    EXPECT_FALSE(Sprite_Assign(9, 0)); // destination outside the table
    ASSERT_TRUE(Sprite_Assign(2, 3));
    ASSERT_TRUE(Sprite_Exists(2));
    EXPECT_EQ(Sprite_Data(2)->frame_count, 2);
    EXPECT_EQ(Sprite_Data(2)->index, 2);
    EXPECT_TRUE(Sprite_Assign(3, 3));
    EXPECT_EQ(Sprite_Data(3)->frame_count, 2);
    EXPECT_STREQ(Sprite_Data(3)->name, "spr_c");
}

TEST_F(SpriteTable, AssignCopiesBitmapsAndBuildsMasks) {
    int32_t index = Sprite_AddEmpty();
    CSprite* source = Sprite_Data(index);
    source->SetBitmapFrames({Sprite_FrameBitmap{2, 1, {0xFF000000u, 0x00FFFFFFu}}});
    ASSERT_TRUE(Sprite_Assign(1, index));
    CSprite* copy = Sprite_Data(1);
    ASSERT_EQ(copy->bitmaps.size(), 1u);
    EXPECT_EQ(copy->bitmaps[0].pixels, source->bitmaps[0].pixels);
    // The copy's frame is drawn through a page entry of its own, covering its own bitmap.
    ASSERT_EQ(copy->page_entries.size(), 1u);
    EXPECT_TRUE(copy->page_entries_owned);
    EXPECT_EQ(copy->page_entries[0], &copy->owned_entries[0]);
    EXPECT_EQ(copy->owned_entries[0].width, 2);
    ASSERT_TRUE(copy->masks_ready);
    EXPECT_EQ(copy->masks[0], (std::vector<uint8_t>{1, 0}));
    EXPECT_STREQ(copy->name, "spr_b");
}

// The name index keeps the sprite that took a name last; deleting either sprite leaves the name to
// the other.
TEST(SpriteTableNames, DuplicateNamesFindTheLastSlotAndSurviveDeletingEither) {
    for (const int32_t deleted : {0, 1}) {
        SCOPED_TRACE(deleted);
        Sprite_Init();
        Sprite_Chunk_Image image = Sprite_Chunk_Builder().Add(Named("spr_twin", 1)).Add(Named("spr_twin", 1)).Build();
        std::string error;
        ASSERT_TRUE(Sprite_Load(image.Input(), &error)) << error;
        EXPECT_EQ(Sprite_Find("spr_twin"), 1);
        ASSERT_TRUE(Sprite_Delete(deleted));
        EXPECT_EQ(Sprite_Find("spr_twin"), 1 - deleted);
        EXPECT_STREQ(Sprite_Data(1 - deleted)->name, "spr_twin");
        ASSERT_TRUE(Sprite_Delete(1 - deleted));
        EXPECT_EQ(Sprite_Find("spr_twin"), -1);
        Sprite_Shutdown();
    }
}

TEST(SpriteTableNames, RecordWithoutANameLoadsUnnamed) {
    Sprite_Init();
    Sprite_Chunk_Image image = Sprite_Chunk_Builder().Add(Named("spr_x", 1)).Build();
    image.Poke32(image.record_offsets[0], 0);
    std::string error;
    ASSERT_TRUE(Sprite_Load(image.Input(), &error)) << error;
    EXPECT_TRUE(Sprite_Exists(0));
    EXPECT_STREQ(Sprite_GetName(0), "");
    EXPECT_EQ(Sprite_Find("spr_x"), -1);
    EXPECT_EQ(Sprite_Find(""), -1);
    Sprite_Shutdown();
}

TEST(SpriteTableNames, InitEmptiesTheTableAndTheNameIndex) {
    Sprite_Init();
    Sprite_AddEmpty();
    Sprite_Init();
    EXPECT_EQ(Sprite_Count(), 0);
    EXPECT_EQ(Sprite_Find("__newsprite0"), -1);
}

TEST(SpriteBoundingRadius, LargestCornerDistanceRoundedUp) {
    struct Case {
        int32_t width, height, origin_x, origin_y, radius;
    };
    const Case cases[] = {{16, 16, 8, 8, 12}, {16, 16, 0, 0, 23},   {4, 3, 0, 0, 5},
                          {1, 1, 0, 0, 2},    {10, 10, -10, 0, 23}, {0, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        CSprite sprite;
        sprite.width = c.width, sprite.height = c.height, sprite.origin_x = c.origin_x, sprite.origin_y = c.origin_y;
        EXPECT_EQ(sprite.ComputeBoundingRadius(), c.radius) << c.width << "x" << c.height;
    }
}

TEST(SpriteClear, ResetsFieldsToTheirDefaults) {
    CSprite sprite;
    sprite.SetBitmapFrames({Sprite_FrameBitmap{3, 2, std::vector<uint32_t>(6, 0xFF000000u)}});
    sprite.bbox_mode = 2, sprite.bbox = {1, 2, 3, 4}, sprite.precise = false, sprite.transparent = false;
    sprite.smooth = true, sprite.preload = false, sprite.origin_x = 5, sprite.kind = SPRITE_KIND_VECTOR;
    sprite.separate_masks = false;
    sprite.playback_speed = 5.0f;
    sprite.Clear();
    EXPECT_EQ(sprite.frame_count, 0);
    EXPECT_EQ(sprite.width, 1);
    EXPECT_EQ(sprite.height, 1);
    EXPECT_EQ(sprite.bbox, Sprite_Rect{});
    EXPECT_EQ(sprite.bbox_mode, 0);
    EXPECT_TRUE(sprite.precise && sprite.transparent && sprite.preload);
    EXPECT_FALSE(sprite.smooth);
    EXPECT_EQ(sprite.origin_x, 0);
    EXPECT_EQ(sprite.kind, SPRITE_KIND_BITMAP);
    EXPECT_TRUE(sprite.bitmaps.empty());
    EXPECT_TRUE(sprite.textures.empty());
    // The separate-masks flag and the speed belong to the constructor, not to Clear.
    EXPECT_FALSE(sprite.separate_masks);
    EXPECT_EQ(sprite.playback_speed, 5.0f);
}

} // namespace
