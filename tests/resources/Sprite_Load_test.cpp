// Reading the "SPRT" chunk: fields, frames, masks, layouts, and malformed chunks.
#include "gfx/GR_TPage.h"
#include "resources/Sprite_Load.h"
#include "resources/Sprite_Main.h"
#include "support/Console_Capture.h"
#include "support/Sprite_Chunk_Builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A width x height mask whose solid pixels are those for which `solid(x, y)` holds.
std::vector<uint8_t> MakeMask(int32_t width, int32_t height, const std::function<bool(int, int)>& solid) {
    // One byte per pixel, row by row, starting empty. The width is widened before the
    // multiplication so that the product is computed as size_t.
    std::vector<uint8_t> mask(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) mask[y * width + x] = solid(x, y) ? 1 : 0;
    return mask;
}

// The plain case: a 16 x 16 sprite with a mask for each frame. Its flags stay at the fixture's
// defaults, which the field test relies on.
Sprite_Fixture Player() {
    Sprite_Fixture s;
    s.name = "spr_player";
    s.width = 16;
    s.height = 16;
    s.bbox_left = 2, s.bbox_right = 13, s.bbox_bottom = 14, s.bbox_top = 1;
    s.origin_x = 8, s.origin_y = 8;
    s.frames = 4;
    // Frame f has a single solid pixel at (f, 15 - f), so masks that were swapped between frames,
    // mirrored or shifted would not match.
    for (int f = 0; f < 4; ++f)
        s.masks.push_back(MakeMask(16, 16, [f](int x, int y) { return x == f && y == 15 - f; }));
    return s;
}

// 10 pixels wide, so each packed row takes two bytes.
Sprite_Fixture Bullet() {
    Sprite_Fixture s;
    s.name = "spr_bullet";
    s.width = 10;
    s.height = 3;
    s.bbox_left = 1, s.bbox_right = 8, s.bbox_bottom = 2, s.bbox_top = 0;
    // Each of these five values is the opposite of, or differs from, what the player record holds,
    // so a field read from the wrong word is noticed.
    s.transparent = 0, s.smooth = 1, s.preload = 0, s.bbox_mode = 2, s.precise = 0;
    s.origin_x = 5, s.origin_y = 1;
    s.frames = 3;
    // One mask for three frames, so it is shared. Column 9 is always solid, which sets a bit in
    // the second byte of each row and catches a reader that assumes one byte per row.
    s.masks.push_back(MakeMask(10, 3, [](int x, int y) { return (x + y) % 3 == 0 || x == 9; }));
    return s;
}

// Two frames and no masks. Many tests place it beside another record as a neutral neighbour, or
// change it into another kind.
Sprite_Fixture NoMask() {
    Sprite_Fixture s;
    s.name = "spr_plain";
    s.width = 4;
    s.height = 4;
    s.frames = 2;
    return s;
}

// Fixture for the sprite chunk alone, without a device or a full game load. Tests build a chunk
// image, run Load and read the sprite table, which is set up and emptied around each test.
class SpriteLoad : public ::testing::Test {
protected:
    void SetUp() override { Sprite_Init(); }
    void TearDown() override { Sprite_Shutdown(); }

    // The image must outlive the use of the loaded sprites, since their page entries point into
    // its bytes. version2 has to match the value given to Build, because the two layouts differ.
    // The error text is cleared so that what it holds afterwards comes from this load.
    bool Load(Sprite_Chunk_Image* image, bool version2 = false) {
        error.clear();
        return Sprite_Load(image->Input(version2), &error);
    }
    std::string error;
};

// An empty slot still takes an index, so the sprites after it keep the numbers the game file gave
// them. The chunk here has 4 slots and 3 sprites.
TEST_F(SpriteLoad, TableTakesEveryRecordAndLeavesEmptySlotsEmpty) {
    Sprite_Chunk_Image image = Sprite_Chunk_Builder().Add(Player()).AddEmptySlot().Add(Bullet()).Add(NoMask()).Build();
    ASSERT_TRUE(Load(&image)) << error;
    ASSERT_EQ(Sprite_Count(), 4);
    EXPECT_TRUE(Sprite_Exists(0));
    EXPECT_FALSE(Sprite_Exists(1));
    // An empty slot has no object, yet asking for its name still gives a text.
    EXPECT_EQ(Sprite_Data(1), nullptr);
    EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
    EXPECT_STREQ(Sprite_GetName(2), "spr_bullet");
    EXPECT_EQ(Sprite_Find("spr_player"), 0);
    EXPECT_EQ(Sprite_Find("spr_bullet"), 2);
    EXPECT_EQ(Sprite_Find("spr_plain"), 3);
    EXPECT_EQ(Sprite_Find("spr_missing"), -1);
    // Each sprite must know its own slot, even after a gap.
    for (int32_t i : {0, 2, 3}) {
        EXPECT_EQ(Sprite_Data(i)->index, i);
        EXPECT_EQ(Sprite_Data(i)->name, Sprite_GetName(i));
    }
}

// Two records with differing values are compared field by field, so that two fields read in
// swapped order cannot both pass.
TEST_F(SpriteLoad, RecordFieldsLandInTheirPlaces) {
    Sprite_Chunk_Image image = Sprite_Chunk_Builder().Add(Player()).Add(Bullet()).Build();
    ASSERT_TRUE(Load(&image)) << error;
    const CSprite* player = Sprite_Data(0);
    EXPECT_EQ(player->width, 16);
    EXPECT_EQ(player->height, 16);
    // The fixture names its edges left, right, bottom, top, while the rectangle holds left, top,
    // right, bottom.
    EXPECT_EQ(player->bbox, (Sprite_Rect{2, 1, 13, 14}));
    EXPECT_EQ(player->origin_x, 8);
    EXPECT_EQ(player->origin_y, 8);
    EXPECT_EQ(player->frame_count, 4);
    EXPECT_EQ(player->kind, SPRITE_KIND_BITMAP);
    EXPECT_TRUE(player->transparent && player->preload && player->precise);
    EXPECT_FALSE(player->smooth);
    EXPECT_EQ(player->bbox_mode, 0);
    // 16 x 16 with the origin in the middle: sqrt(128) = 11.31, rounded up.
    EXPECT_EQ(player->bounding_radius, 12);

    const CSprite* bullet = Sprite_Data(1);
    EXPECT_EQ(bullet->bbox, (Sprite_Rect{1, 0, 8, 2}));
    EXPECT_FALSE(bullet->transparent);
    EXPECT_TRUE(bullet->smooth);
    EXPECT_FALSE(bullet->preload);
    EXPECT_FALSE(bullet->precise);
    EXPECT_EQ(bullet->bbox_mode, 2);
    EXPECT_EQ(bullet->origin_x, 5);
    EXPECT_EQ(bullet->origin_y, 1);
    // Corners at (5, 1), (5, 2): ceil(sqrt(29)) = 6.
    EXPECT_EQ(bullet->bounding_radius, 6);
    // This record has no speed field, so the sprite keeps the default.
    EXPECT_EQ(bullet->playback_speed, 30.0f);
}

// The bullet goes first with its three frames, so the player's entries do not begin at the start
// of the entry data, and a wrong base would show.
TEST_F(SpriteLoad, FramesReferToTheirOwnPageEntries) {
    Sprite_Chunk_Image image = Sprite_Chunk_Builder().Add(Bullet()).Add(Player()).Build();
    ASSERT_TRUE(Load(&image)) << error;
    const CSprite* player = Sprite_Data(1);
    ASSERT_EQ(player->page_entries.size(), 4u);
    EXPECT_TRUE(player->HasSharedPageEntries());
    for (int f = 0; f < 4; ++f) {
        // The entries are used where they lie in the image; equal addresses show that nothing was
        // copied.
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(player->page_entries[f]),
                  image.bytes.data() + image.frame_entries[1][f]);
        // The fixture marks each entry with its slot and frame, so the contents are checked as
        // well as the address.
        EXPECT_EQ(Sprite_Fixture_EntrySlot(player->page_entries[f]), 1);
        EXPECT_EQ(Sprite_Fixture_EntryFrame(player->page_entries[f]), f);
    }
    // A loaded sprite draws from the page and holds no bitmaps or textures of its own.
    EXPECT_TRUE(player->bitmaps.empty());
    EXPECT_TRUE(player->textures.empty());
}

// An offset of zero is allowed and means a frame without an entry; the load goes on and stores
// null for it.
TEST_F(SpriteLoad, ZeroPageEntryOffsetGivesNoEntry) {
    Sprite_Chunk_Image image = Sprite_Chunk_Builder().Add(Player()).Build();
    // Frame offsets begin 60 bytes into a record, 4 bytes each, so this is the one of frame 1.
    image.Poke32(image.record_offsets[0] + 60 + 4, 0);
    ASSERT_TRUE(Load(&image)) << error;
    EXPECT_NE(Sprite_Data(0)->page_entries[0], nullptr);
    EXPECT_EQ(Sprite_Data(0)->page_entries[1], nullptr);
}

// Loading only notes how many packed masks there are. DecodeMasks then turns their bits into one
// byte per pixel, and the result is compared with what the fixture put in.
TEST_F(SpriteLoad, PerFrameMasksUnpackToTheWrittenPixels) {
    Sprite_Fixture fixture = Player();
    Sprite_Chunk_Image image = Sprite_Chunk_Builder().Add(fixture).Build();
    ASSERT_TRUE(Load(&image)) << error;
    CSprite* sprite = Sprite_Data(0);
    EXPECT_EQ(sprite->packed_mask_count, 4);
    EXPECT_TRUE(sprite->separate_masks);
    // Packed masks stay packed until a test needs them.
    EXPECT_FALSE(sprite->masks_ready);
    sprite->DecodeMasks();
    ASSERT_TRUE(sprite->masks_ready);
    ASSERT_EQ(sprite->masks.size(), 4u);
    for (int f = 0; f < 4; ++f) EXPECT_EQ(sprite->masks[f], fixture.masks[f]) << "frame " << f;
}

// Three frames but one mask: the sprite must say so, and decode a single mask and not three. In
// row 1 the solid columns are 2, 5, 8 and 9, the last two in the row's second byte.
TEST_F(SpriteLoad, OneSharedMaskServesEveryFrame) {
    Sprite_Fixture fixture = Bullet();
    Sprite_Chunk_Image image = Sprite_Chunk_Builder().Add(fixture).Build();
    ASSERT_TRUE(Load(&image)) << error;
    CSprite* sprite = Sprite_Data(0);
    EXPECT_FALSE(sprite->separate_masks);
    sprite->DecodeMasks();
    ASSERT_EQ(sprite->masks.size(), 1u);
    EXPECT_EQ(sprite->masks[0], fixture.masks[0]);
}

// With no masks at all the flag stays at true, and decoding is a harmless request that leaves the
// sprite as it was.
TEST_F(SpriteLoad, NoMasksLeavesSeparateMasksSetAndNothingToDecode) {
    Sprite_Chunk_Image image = Sprite_Chunk_Builder().Add(NoMask()).Build();
    ASSERT_TRUE(Load(&image)) << error;
    CSprite* sprite = Sprite_Data(0);
    EXPECT_TRUE(sprite->separate_masks);
    EXPECT_EQ(sprite->packed_mask_count, 0);
    sprite->DecodeMasks();
    EXPECT_FALSE(sprite->masks_ready);
}

// The extended layout has extra words before the frames. Getting the right frame count, entries
// and last mask shows that the reader stayed in step through all of them.
TEST_F(SpriteLoad, ExtendedBitmapRecordOfVersion2CarriesSpeedAndFrameCount) {
    Sprite_Fixture fixture = Player();
    fixture.extended = true;
    fixture.playback_speed = 12.5f;
    fixture.speed_type = 1;
    Sprite_Chunk_Image image = Sprite_Chunk_Builder().Add(fixture).Build(true);
    ASSERT_TRUE(Load(&image, true)) << error;
    CSprite* sprite = Sprite_Data(0);
    EXPECT_EQ(sprite->kind, SPRITE_KIND_BITMAP);
    EXPECT_EQ(sprite->frame_count, 4);
    EXPECT_EQ(sprite->page_entries.size(), 4u);
    // 12.5 has an exact float form, so plain equality is enough.
    EXPECT_EQ(sprite->playback_speed, 12.5f);
    EXPECT_EQ(sprite->speed_type, 1);
    sprite->DecodeMasks();
    ASSERT_EQ(sprite->masks.size(), 4u);
    EXPECT_EQ(sprite->masks[3], fixture.masks[3]);
}

// The same extended record built and read outside version 2 must be taken by the shorter layout,
// with no speed words skipped.
TEST_F(SpriteLoad, ExtendedRecordOutsideVersion2HasNoSpeedFields) {
    // Kind 0 then straight on to the (empty) frame list and the mask count.
    Sprite_Fixture fixture = NoMask();
    fixture.extended = true;
    // One mask gives the record a mask count of 1, which is the word a reader one step off would
    // miss.
    fixture.masks.push_back(MakeMask(4, 4, [](int x, int) { return x == 1; }));
    Sprite_Chunk_Image image = Sprite_Chunk_Builder().Add(fixture).Build(false);
    ASSERT_TRUE(Load(&image, false)) << error;
    CSprite* sprite = Sprite_Data(0);
    // The fixture asks for two frames, but the frame list in this layout is empty, so the count is
    // 0.
    EXPECT_EQ(sprite->frame_count, 0);
    EXPECT_EQ(sprite->playback_speed, 30.0f);
    EXPECT_EQ(sprite->packed_mask_count, 1);
    EXPECT_FALSE(sprite->separate_masks);
}

// Here version 2 is on while the record is the classic one, so the layout has to be chosen by the
// record and not by the version alone.
TEST_F(SpriteLoad, ClassicRecordWithoutFramesInVersion2ReadsNoFrameCountWord) {
    // Only the extended layout has a frame-count word of its own: the word after a classic
    // record's empty frame list is its mask count.
    Sprite_Fixture fixture = NoMask();
    fixture.frames = 0;
    fixture.masks.push_back(MakeMask(4, 4, [](int x, int y) { return x == y; }));
    Sprite_Chunk_Image image = Sprite_Chunk_Builder().Add(fixture).Add(Bullet()).Build(true);
    ASSERT_TRUE(Load(&image, true)) << error;
    CSprite* sprite = Sprite_Data(0);
    EXPECT_EQ(sprite->frame_count, 0);
    EXPECT_EQ(sprite->packed_mask_count, 1);
    sprite->DecodeMasks();
    // The mask arriving intact shows that its count was not taken for a frame count.
    ASSERT_EQ(sprite->masks.size(), 1u);
    EXPECT_EQ(sprite->masks[0], fixture.masks[0]);
}

// A vector record of one frame placing one rectangle, in the data version given.
Sprite_Fixture SpriteLoad_VectorRecord(int32_t version) {
    Sprite_Fixture fixture = NoMask();
    // The kind word exists only in the extended layout, so a vector record has to use it.
    fixture.extended = true;
    fixture.kind = SPRITE_KIND_VECTOR;
    fixture.frames = 1;
    gamefile::VectorDef vector;
    vector.version = version;
    // The item's id is 3 although it is the first in the list, so looking up by id and by position
    // give different results.
    vector.items.push_back(gamefile::VectorShapeItem(3, gamefile::VectorSolidFill(0xFF00FF00u),
                                                     gamefile::VectorRectangleMesh(0, 0, 100, 60)));
    // The order is left, right, top, bottom. The vector test expects 5 x 3 pixels from this 100 x
    // 60 area, which is 20 units to a pixel.
    vector.bounds = {0, 100, 0, 60};
    vector.frames.push_back({{0, 100, 0, 60}, {gamefile::VectorPlacementDef{}}});
    fixture.vector = vector;
    return fixture;
}

// Reads version 7 data, which has no page entry list, and checks the data, the derived size, and
// that the next record is unaffected.
TEST_F(SpriteLoad, VectorRecordReadsItsVectorData) {
    Sprite_Fixture fixture = SpriteLoad_VectorRecord(7);
    Sprite_Chunk_Image image = Sprite_Chunk_Builder().Add(fixture).Add(NoMask()).Build();
    ASSERT_TRUE(Load(&image)) << error;
    CSprite* sprite = Sprite_Data(0);
    EXPECT_EQ(sprite->kind, SPRITE_KIND_VECTOR);
    EXPECT_TRUE(sprite->vector_from_game_file);
    EXPECT_TRUE(sprite->page_entries.empty());
    ASSERT_TRUE(sprite->HasVectorData());
    EXPECT_EQ(sprite->frame_count, 1);
    // Found by its id, 3, not by its place in the list.
    ASSERT_NE(sprite->FindVectorItem(3), nullptr);
    EXPECT_EQ(sprite->FindVectorItem(3)->subshapes[0].fills[0].colour, 0xFF00FF00u);
    // Without masks the size comes from the data's bounds (5 x 3 pixels).
    EXPECT_EQ(sprite->width, 5);
    EXPECT_EQ(sprite->height, 3);
    // A vector sprite has no page texture to hand out, so the lookup gives a null entry and -1.
    EXPECT_EQ(sprite->GetTexture(0).entry, nullptr);
    EXPECT_EQ(sprite->GetTexture(0).texture_id, -1);
    // The record after it is read in place.
    EXPECT_EQ(Sprite_Data(1)->frame_count, 2);
}

// From the same record in data version 8, one page entry is read as well. The sprite sits in slot
// 1, so the entry must carry that slot's mark.
TEST_F(SpriteLoad, VectorRecordOfVersion8ListsPageEntries) {
    Sprite_Chunk_Image image = Sprite_Chunk_Builder().Add(NoMask()).Add(SpriteLoad_VectorRecord(8)).Build();
    ASSERT_TRUE(Load(&image)) << error;
    ASSERT_EQ(Sprite_Data(1)->page_entries.size(), 1u);
    EXPECT_EQ(Sprite_Fixture_EntrySlot(Sprite_Data(1)->page_entries[0]), 1);
    EXPECT_TRUE(Sprite_Data(1)->HasVectorData());
}

// Bad vector data costs only its own sprite: the load succeeds, the sprite stays in the table with
// no frames, and the reason goes to the console.
TEST_F(SpriteLoad, VectorRecordWithBadDataLoadsEmptyAndSaysWhy) {
    Sprite_Fixture fixture = SpriteLoad_VectorRecord(6);
    // Placements name an item by its position in the list. There is one item, so only 0 is valid
    // and 2 is refused.
    fixture.vector->frames[0].placements[0].item = 2;
    Sprite_Chunk_Image image = Sprite_Chunk_Builder().Add(NoMask()).Add(fixture).Build();
    ConsoleCapture console;
    ASSERT_TRUE(Load(&image)) << error;
    CSprite* sprite = Sprite_Data(1);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->kind, SPRITE_KIND_VECTOR);
    EXPECT_EQ(sprite->frame_count, 0);
    EXPECT_FALSE(sprite->HasVectorData());
    // The name is spr_plain for both records because the vector record is built from NoMask.
    EXPECT_EQ(console.debug.text,
              "SPRT chunk: sprite \"spr_plain\": bad vector data (placement item index 2 names no item (1 items)); "
              "loaded empty\n");
    EXPECT_EQ(Sprite_Data(0)->frame_count, 2);
}

// Skeleton data is left as the block it came in. The reader checks its lengths and keeps a pointer
// and a size.
TEST_F(SpriteLoad, SkeletonRecordKeepsItsDataBlock) {
    Sprite_Fixture fixture = NoMask();
    fixture.extended = true;
    fixture.kind = SPRITE_KIND_SKELETON;
    // Version, text length 3, atlas length 2, image length 0, page 32 x 9.
    fixture.kind_data = {1, 0,  0, 0, 3, 0, 0, 0, 2, 0,   0,   0,    0,   0,  0,
                         0, 32, 0, 0, 0, 9, 0, 0, 0, '{', '}', '\n', 'a', 't'};
    Sprite_Chunk_Image image = Sprite_Chunk_Builder().Add(fixture).Build();
    ASSERT_TRUE(Load(&image)) << error;
    CSprite* sprite = Sprite_Data(0);
    EXPECT_EQ(sprite->kind, SPRITE_KIND_SKELETON);
    // The record has no frame list to count, so the sprite gets a fixed frame count.
    EXPECT_EQ(sprite->frame_count, SPRITE_SKELETON_FRAME_COUNT);
    // The version is not among these values, so index 0 is the text length, 1 the atlas length, 2
    // the image length, and 3 and 4 the page size.
    EXPECT_EQ(sprite->skeleton_values[0], 3);
    EXPECT_EQ(sprite->skeleton_values[1], 2);
    EXPECT_EQ(sprite->skeleton_values[3], 32);
    EXPECT_EQ(sprite->skeleton_values[4], 9);
    ASSERT_GE(sprite->skeleton_data_bytes, 5u);
    // The text's 3 bytes and the atlas's 2 follow each other with nothing in between.
    EXPECT_EQ(std::memcmp(sprite->skeleton_data, "{}\nat", 5), 0);
    EXPECT_TRUE(sprite->page_entries.empty());
}

// --- malformed chunks ------------------------------------------------------------------------

struct Damage {
    // One way to damage a chunk. The words also become the test's name, so they must differ from
    // case to case even after the clean-up of characters below.
    const char* what;
    // Gets both the bytes and the input, since some cases change the contents and others only the
    // stated chunk length.
    std::function<void(Sprite_Chunk_Image*, ChunkInput*)> apply;
    // The whole expected message, compared for equality.
    const char* message;
};

// Adds the damage parameter to the load fixture, so set-up and tear-down stay the same.
class SpriteLoadDamaged : public SpriteLoad, public ::testing::WithParamInterface<Damage> {};

TEST_P(SpriteLoadDamaged, FailsWithItsMessageAndLeavesTheTableEmpty) {
    // A table from an earlier load must not survive a failed one.
    Sprite_Chunk_Image good = Sprite_Chunk_Builder().Add(NoMask()).Build();
    // Fills the table with spr_plain first; the checks at the end would otherwise pass on a table
    // that had never held anything.
    ASSERT_TRUE(Load(&good));
    Sprite_Chunk_Image image = Sprite_Chunk_Builder().Add(Player()).Build();
    // Made before the damage is applied. Bytes poked afterwards still count, because the input
    // refers to the same image.
    ChunkInput input = image.Input();
    GetParam().apply(&image, &input);
    std::string message;
    EXPECT_FALSE(Sprite_Load(input, &message));
    EXPECT_EQ(message, GetParam().message);
    EXPECT_EQ(Sprite_Count(), 0);
    EXPECT_EQ(Sprite_Find("spr_plain"), -1);
}

// Offsets used below, counted from here: name 0, width 4, height 8, frame count 56, frame offsets
// from 60. With the player's four frames the mask count is at 60 + 16 = 76.
uint32_t Record(const Sprite_Chunk_Image* image) {
    return image->record_offsets[0];
}

// Several values sit at the edge of 32-bit arithmetic. A record at 0xFFFFFFFE plus 4 wraps to 2,
// so a check that adds first would accept it. Rounding a width of 0x7FFFFFFF up to whole bytes
// would overflow an int. A height of 1000 needs 4 x 1000 x 2 = 8000 mask bytes, more than the
// chunk holds.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteLoadDamaged,
    ::testing::Values(
        Damage{"chunk past file", [](auto*, auto* s) { s->chunk.length += 1; }, "runs past the end of the game file"},
        Damage{"chunk too short", [](auto*, auto* s) { s->chunk.length = 3; }, "too short for its count"},
        Damage{"record count", [](auto* i, auto*) { i->Poke32(i->chunk_offset, 1000); },
               "count 1000 runs past the chunk"},
        Damage{"record before chunk", [](auto* i, auto*) { i->Poke32(i->chunk_offset + 4, 8); },
               "record 0 at 8 lies outside the chunk"},
        Damage{"record past chunk", [](auto* i, auto*) { i->Poke32(i->chunk_offset + 4, 0xFFFFFFF0u); },
               "record 0 at 4294967280 lies outside the chunk"},
        Damage{"record at the top of the offset range",
               [](auto* i, auto*) { i->Poke32(i->chunk_offset + 4, 0xFFFFFFFEu); },
               "record 0 at 4294967294 lies outside the chunk"},
        Damage{"record cut short",
               [](auto* i, auto*) {
                   // A record starting 8 bytes before the end has room for two words only, so
                   // reading it fails part way. Its name word is set to 0, which is why the
                   // message shows an empty name.
                   size_t last = i->chunk_offset + i->chunk_size - 8;
                   i->Poke32(last, 0);
                   i->Poke32(i->chunk_offset + 4, static_cast<uint32_t>(last));
               },
               "sprite 0 \"\": record runs past the end of the chunk"},
        Damage{"name offset", [](auto* i, auto*) { i->Poke32(Record(i), 0x7FFFFFF0u); },
               "sprite 0 \"\": name offset 2147483632 does not name a text in the game file"},
        Damage{"negative width", [](auto* i, auto*) { i->Poke32(Record(i) + 4, static_cast<uint32_t>(-3)); },
               "sprite 0 \"spr_player\": bad size -3 x 16"},
        Damage{"frame count -2", [](auto* i, auto*) { i->Poke32(Record(i) + 56, static_cast<uint32_t>(-2)); },
               "sprite 0 \"spr_player\": bad frame count -2"},
        Damage{"frame count huge", [](auto* i, auto*) { i->Poke32(Record(i) + 56, 100000); },
               "sprite 0 \"spr_player\": 100000 frame page entries run past the end of the chunk"},
        Damage{"page entry offset", [](auto* i, auto*) { i->Poke32(Record(i) + 60 + 8, 12345); },
               "sprite 0 \"spr_player\": frame 2: offset 12345 is not a texture page entry"},
        Damage{"mask count above frames", [](auto* i, auto*) { i->Poke32(Record(i) + 60 + 16, 5); },
               "sprite 0 \"spr_player\": mask count 5 does not fit frame count 4"},
        Damage{"mask size", [](auto* i, auto*) { i->Poke32(Record(i) + 8, 1000); },
               "sprite 0 \"spr_player\": 4 masks of 16 x 1000 pixels run past the end of the chunk"},
        Damage{"mask row size", [](auto* i, auto*) { i->Poke32(Record(i) + 4, 0x7FFFFFFF); },
               "sprite 0 \"spr_player\": 4 masks of 2147483647 x 16 pixels run past the end of the chunk"},
        Damage{"mask count missing",
               [](auto* i, auto* s) { s->chunk.length = static_cast<uint32_t>(Record(i) + 60 + 16 - i->chunk_offset); },
               "sprite 0 \"spr_player\": mask count runs past the end of the chunk"},
        Damage{"unknown kind",
               [](auto* i, auto*) {
                   // A frame count of -1 marks the extended layout, whose kind word is at 64. The
                   // kinds used elsewhere do not include 7.
                   i->Poke32(Record(i) + 56, static_cast<uint32_t>(-1));
                   i->Poke32(Record(i) + 64, 7);
               },
               "sprite 0 \"spr_player\": unknown sprite kind 7"},
        Damage{"skeleton texts",
               [](auto* i, auto*) {
                   // Kind 2 at 64 selects skeleton data. Its version is at 68, the text length at
                   // 72, the atlas length at 76 and the page image length at 80. Here the text
                   // alone is longer than the chunk.
                   i->Poke32(Record(i) + 56, static_cast<uint32_t>(-1));
                   i->Poke32(Record(i) + 64, 2);
                   i->Poke32(Record(i) + 72, 0x10000);
                   i->Poke32(Record(i) + 76, 0);
               },
               "sprite 0 \"spr_player\": skeleton texts of 65536 and 0 bytes run past the end of the chunk"},
        Damage{"skeleton page image",
               [](auto* i, auto*) {
                   i->Poke32(Record(i) + 56, static_cast<uint32_t>(-1));
                   i->Poke32(Record(i) + 64, 2);
                   // Two short texts of 4 bytes fit, so the reader gets past that check and on to
                   // the image length.
                   i->Poke32(Record(i) + 72, 4);
                   i->Poke32(Record(i) + 76, 4);
                   i->Poke32(Record(i) + 80, 0x10000);
               },
               "sprite 0 \"spr_player\": skeleton page image of 65536 bytes runs past the end of the chunk"},
        Damage{"skeleton page image negative",
               [](auto* i, auto*) {
                   i->Poke32(Record(i) + 56, static_cast<uint32_t>(-1));
                   i->Poke32(Record(i) + 64, 2);
                   // Both texts are empty, so only the image length can fail. It is read as
                   // signed: -1 must be refused as negative and not slip under an upper limit.
                   i->Poke32(Record(i) + 72, 0);
                   i->Poke32(Record(i) + 76, 0);
                   i->Poke32(Record(i) + 80, static_cast<uint32_t>(-1));
               },
               "sprite 0 \"spr_player\": skeleton page image of -1 bytes runs past the end of the chunk"}),
    [](const ::testing::TestParamInfo<Damage>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so "frame count
        // -2" becomes "frame_count__2". The cast matters because isalnum is undefined for negative
        // char values.
        std::string name = info.param.what;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// The offsets in the record are right and lie inside the image, but a frame may only name an entry
// that the table lists.
TEST_F(SpriteLoad, PageEntriesOutsideTheEntryTableFail) {
    Sprite_Chunk_Image image = Sprite_Chunk_Builder().Add(Player()).Build();
    ChunkInput input = image.Input();
    // Cleared after Input, because the load has to meet an empty table with everything else in
    // order.
    GR_PageEntry_ClearTable();
    std::string message;
    EXPECT_FALSE(Sprite_Load(input, &message));
    EXPECT_EQ(message, "sprite 0 \"spr_player\": frame 0: offset " + std::to_string(image.frame_entries[0][0]) +
                           " is not a texture page entry");
}

// Cuts the chunk at each length from 0 to one byte short. Each cut must fail, and the message must
// be the one about the count or start with "count ", "record " or "sprite ". The records cover the
// classic and extended layouts, an empty slot, and shared and separate masks.
TEST_F(SpriteLoad, EveryTruncationOfAChunkLoadsOrFailsCleanly) {
    Sprite_Fixture extended = Player();
    extended.extended = true;
    Sprite_Chunk_Image image =
        Sprite_Chunk_Builder().Add(Player()).AddEmptySlot().Add(Bullet()).Add(extended).Build(true);
    size_t full = image.chunk_size;
    // Truncated copies in buffers of their own size, so that a read past the chunk is a read
    // past the buffer that the address sanitizer reports.
    for (size_t size = 0; size < full; ++size) {
        std::vector<uint8_t> cut(image.bytes.begin(), image.bytes.begin() + image.chunk_offset + size);
        // The input comes from the whole image, and then its bytes and chunk length are replaced,
        // so nothing but the missing tail differs from a good load.
        ChunkInput input = image.Input(true);
        input.image = GameImage(cut.data(), cut.size());
        input.chunk.length = static_cast<uint32_t>(size);
        std::string message;
        bool loaded = Sprite_Load(input, &message);
        EXPECT_FALSE(loaded) << "size " << size;
        // The message says what is wrong with the list, or names the sprite whose record is
        // damaged (the load names the chunk).
        EXPECT_TRUE(message == "too short for its count" || message.rfind("count ", 0) == 0 ||
                    message.rfind("record ", 0) == 0 || message.rfind("sprite ", 0) == 0)
            << message;
    }
    // The uncut chunk loads, which shows that the failures above came from the cuts. The count of
    // 4 includes the empty slot.
    EXPECT_TRUE(Sprite_Load(image.Input(true), &error)) << error;
    EXPECT_EQ(Sprite_Count(), 4);
}

} // namespace
