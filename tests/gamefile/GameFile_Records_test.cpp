// Objects, rooms and timelines written by the writer and read back by the checked readers.
#include "support/Console_Capture.h"
#include "support/GameFile_Fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using gamefile::Writer;

int32_t ImageI32(const std::vector<uint8_t>& image, size_t at) {
    return static_cast<int32_t>(ImageU32(image, at));
}

// Slot 0 leaves most fields at their defaults, slot 1 is an absent object that still takes up an
// index, and slot 2 sets the physics fields too. The child's parent = 0 is a slot index, so
// reordering the list breaks it. An event is written as type, sub-type and the code ids of its
// actions.
std::vector<gamefile::ObjectDef> SampleObjects() {
    return {{.name = "obj_parent", .sprite = 3, .solid = true, .depth = -10, .events = {{0, 0, {7, 8}}, {3, 2, {9}}}},
            {.present = false},
            {.name = "obj_child",
             .sprite = static_cast<int32_t>(0x80000005u),
             .visible = false,
             .persistent = true,
             .parent = 0,
             .mask = 4,
             .physics = true,
             .sensor = true,
             .shape = 2,
             .group = 3,
             .density = 1.5f,
             .friction = 0.75f,
             .kinematic = true,
             .points = {{1, 2}, {3, 4}, {5, 6}},
             .events = {{4, 0, {11}}, {7, 10, {}}, {12, 1, {13}}}}};
}

// Tells which optional field groups a record of this header version carries: none at 5, physics
// without friction at 8, both at 16.
struct VersionCase {
    uint8_t version;
    bool physics;
    bool friction;
};

TEST(GameFileObjects, RoundTripInEveryRecordLayout) {
    for (VersionCase c : {VersionCase{5, false, false}, VersionCase{8, true, false}, VersionCase{16, true, true}}) {
        Writer writer;
        writer.Header({.version = c.version});
        int chunk = writer.Objects(SampleObjects());
        std::vector<uint8_t> bytes = writer.Build();
        // The parent word sits at word 6 of the record whatever the version.
        uint32_t child = ImageU32(bytes, writer.BodyOffset(chunk) + 4 + 8);
        // The child's offset came from 4 bytes of count plus two 4-byte table entries for slots 0
        // and 1. Byte 24 is word 6, and the 0 there is the index of obj_parent.
        EXPECT_EQ(ImageI32(bytes, child + 24), 0);
        // The vector is moved away here, so later raw reads have to go through game.image.
        LoadedGame game(std::move(bytes));
        ConsoleCapture console;
        ASSERT_TRUE(game.Load()) << game.data.error;
        const std::vector<ObjectRecord>& objects = game.data.objects;
        ASSERT_EQ(objects.size(), 3u);
        EXPECT_FALSE(objects[1].present);

        const ObjectRecord& parent = objects[0];
        EXPECT_STREQ(parent.name, "obj_parent");
        EXPECT_EQ(parent.sprite, 3);
        EXPECT_FALSE(parent.sprite_marker);
        EXPECT_TRUE(parent.solid);
        EXPECT_TRUE(parent.visible);
        EXPECT_EQ(parent.depth, -10);
        // The definition names no parent, which loads as -100. It can't be 0, since 0 is a valid
        // object index, as the child shows.
        EXPECT_EQ(parent.parent, -100);
        ASSERT_EQ(parent.events.size(), 2u);
        EXPECT_EQ(parent.events[0].type, 0);
        EXPECT_EQ(parent.events[0].action_count, 2u);
        EXPECT_EQ(parent.events[0].code_id, 7) << "the first action's code id";
        EXPECT_EQ(parent.events[1].type, 3);
        EXPECT_EQ(parent.events[1].sub, 2);
        EXPECT_EQ(parent.events[1].code_id, 9);
        // The code id is word 8 of the action record.
        uint32_t actions = parent.events[0].record + 4;
        // The action list starts with its count, so its second offset lies at actions + 8. Word 8
        // is byte 32 of that action, and it holds 8, the second code id, which the loaded event
        // leaves out because it keeps just the first one.
        EXPECT_EQ(ImageI32(game.image, ImageU32(game.image, actions + 8) + 32), 8);

        const ObjectRecord& object = objects[2];
        EXPECT_STREQ(object.name, "obj_child");
        // 0x80000005 has bit 31 set and bits 28 to 30 clear, so the loader strips the top bit,
        // leaving 5, and reports it through sprite_marker.
        EXPECT_EQ(object.sprite, 5);
        EXPECT_TRUE(object.sprite_marker);
        EXPECT_FALSE(object.visible);
        EXPECT_TRUE(object.persistent);
        EXPECT_EQ(object.parent, 0);
        EXPECT_EQ(object.mask, 4);
        EXPECT_EQ(object.physics, c.physics) << int(c.version);
        EXPECT_EQ(object.sensor, c.physics);
        EXPECT_EQ(object.shape, c.physics ? 2 : 0);
        EXPECT_EQ(object.group, c.physics ? 3 : 0);
        EXPECT_EQ(object.density, c.physics ? 1.5f : 0.0f);
        // The three point pairs are flattened to x, y, x, y order. A layout without physics gives
        // an empty list.
        EXPECT_EQ(object.points, c.physics ? (std::vector<float>{1, 2, 3, 4, 5, 6}) : std::vector<float>{});
        // A record without the friction field gets 0.2, not 0, so version 8 has physics on and
        // still shows the default here.
        EXPECT_EQ(object.friction, c.friction ? 0.75f : 0.2f);
        EXPECT_EQ(object.kinematic, c.friction);
        ASSERT_EQ(object.events.size(), 3u);
        EXPECT_EQ(object.events[1].type, 7);
        EXPECT_EQ(object.events[1].sub, 10);
        EXPECT_EQ(object.events[1].code_id, -1) << "a record without actions has no code";
        EXPECT_EQ(object.events[2].type, 12);
        EXPECT_EQ(object.events[2].code_id, 13);
        EXPECT_NE(game.data.FindKept("OBJT"), nullptr);
    }
}

// Both values have bit 31 set, yet neither is a marker: -1 is 0xFFFFFFFF with bits 28 to 30 all
// set, and 0x90000001 has bit 28 set. They must load unchanged. Testing bit 31 alone would turn -1
// into a large sprite index.
TEST(GameFileObjects, SpriteMarkerOnlyWhenBits28To30AreClear) {
    Writer writer;
    writer.Header({});
    writer.Objects({{.name = "a", .sprite = -1}, {.name = "b", .sprite = static_cast<int32_t>(0x90000001u)}});
    LoadedGame game(writer.Build());
    ConsoleCapture console;
    ASSERT_TRUE(game.Load());
    EXPECT_EQ(game.data.objects[0].sprite, -1);
    EXPECT_FALSE(game.data.objects[0].sprite_marker);
    EXPECT_EQ(game.data.objects[1].sprite, static_cast<int32_t>(0x90000001u));
    EXPECT_FALSE(game.data.objects[1].sprite_marker);
}

// Leaves version and layers at their defaults, so the plain room loads as version 0 without
// layers. The fields mostly differ in value, so that two swapped fields show up in the
// comparisons.
gamefile::RoomDef SampleRoom() {
    gamefile::RoomDef room{.name = "rm_stage1",
                           .caption = "Stage 1",
                           .width = 480,
                           .height = 640,
                           .speed = 60,
                           .persistent = 1,
                           .colour = 0x102030,
                           .show_colour = 0,
                           .creation_code = 12,
                           .flags = 0x5,
                           .physics = 1,
                           .gravity_x = 1.5f,
                           .gravity_y = -2.0f,
                           .pixels_to_metres = 0.25f};
    // Only one background and one view are filled in. The rest keep their defaults, yet the loaded
    // room has eight of each.
    room.backgrounds[2] = {.visible = 1, .foreground = 1, .index = 4, .x = 5, .y = 6, .stretch = 1};
    room.views[0] = {.visible = 1, .x = 10, .y = 20, .width = 320, .height = 240, .follow = 7};
    room.instances = {{.x = 100,
                       .y = 200,
                       .object = 3,
                       .id = 100001,
                       .creation_code = 4,
                       .scale_x = 2,
                       .colour = 0x80FFFFFF,
                       .angle = 90,
                       .pre_create_code = 5},
                      {.x = -1, .object = -1, .id = 100002}};
    room.tiles = {
        {.x = 16, .y = 32, .background = 2, .left = 8, .top = 8, .depth = 1000, .id = 10000001, .scale_y = 0.5f}};
    return room;
}

// Versions 5 and 6 stand on either side of the point where room physics begins. At 5 the physics
// values given in the definition must load as zero or false.
TEST(GameFileRooms, RoundTripWithListsAndPhysicsByHeaderVersion) {
    for (uint8_t version : {uint8_t{5}, uint8_t{6}, uint8_t{16}}) {
        Writer writer;
        writer.Header({.version = version, .room_order = {1}});
        int chunk = writer.Rooms({{.present = false}, SampleRoom()});
        std::vector<uint8_t> bytes = writer.Build();
        // Room 0 is absent but keeps its table entry, so the offset of room 1 comes after the
        // count and one entry: 4 + 4 = 8.
        uint32_t record = ImageU32(bytes, writer.BodyOffset(chunk) + 8);
        EXPECT_EQ(ImageU32(bytes, record + 36), 0x5u) << "flags in the low half, version 0 in the high";
        uint32_t instances = ImageU32(bytes, record + 48);
        // Byte 48 of the room holds the offset of the instance list. The word after that list's
        // count is the offset of the first instance.
        EXPECT_EQ(ImageI32(bytes, ImageU32(bytes, instances + 4) + 8), 3) << "object index at byte 8";
        uint32_t tiles = ImageU32(bytes, record + 52);
        EXPECT_EQ(ImageI32(bytes, ImageU32(bytes, tiles + 4) + 32), 10000001) << "tile id at byte 32";

        LoadedGame game(std::move(bytes));
        ConsoleCapture console;
        ASSERT_TRUE(game.Load()) << game.data.error;
        ASSERT_EQ(game.data.rooms.size(), 2u);
        EXPECT_FALSE(game.data.rooms[0].present);
        const RoomRecord& room = game.data.rooms[1];
        EXPECT_STREQ(room.name, "rm_stage1");
        EXPECT_STREQ(room.caption, "Stage 1");
        EXPECT_EQ(room.width, 480);
        EXPECT_EQ(room.height, 640);
        EXPECT_TRUE(room.persistent);
        EXPECT_EQ(room.colour, 0x102030u);
        EXPECT_FALSE(room.show_colour);
        EXPECT_EQ(room.creation_code, 12);
        EXPECT_EQ(room.flags, 0x5);
        EXPECT_EQ(room.version, 0);
        EXPECT_EQ(room.physics, version >= 6) << int(version);
        EXPECT_EQ(room.gravity_y, version >= 6 ? -2.0f : 0.0f);
        EXPECT_EQ(room.pixels_to_metres, version >= 6 ? 0.25f : 0.0f);
        EXPECT_EQ(room.layers, 0u);
        ASSERT_EQ(room.backgrounds.size(), 8u);
        EXPECT_EQ(room.backgrounds[2].index, 4);
        EXPECT_EQ(room.backgrounds[2].stretch, 1);
        ASSERT_EQ(room.views.size(), 8u);
        EXPECT_EQ(room.views[0].width, 320);
        EXPECT_EQ(room.views[0].follow, 7);
        // The sample leaves view 1 untouched, and an unset follow target is -1 because 0 would
        // name an object.
        EXPECT_EQ(room.views[1].follow, -1);
        ASSERT_EQ(room.instances.size(), 2u);
        EXPECT_EQ(room.instances[0].id, 100001);
        EXPECT_EQ(room.instances[0].scale_x, 2.0f);
        EXPECT_EQ(room.instances[0].colour, 0x80FFFFFFu);
        EXPECT_EQ(room.instances[0].angle, 90.0f);
        EXPECT_EQ(room.instances[0].pre_create_code, 5);
        EXPECT_EQ(room.instances[1].object, -1);
        ASSERT_EQ(room.tiles.size(), 1u);
        EXPECT_EQ(room.tiles[0].depth, 1000);
        EXPECT_EQ(room.tiles[0].scale_y, 0.5f);
        // Byte 52 of the room holds the offset of the tile list. With one tile, the list is a
        // count and a single offset, 8 bytes, and the tile record follows directly. The loaded
        // tile therefore refers to its place in the image.
        EXPECT_EQ(room.tiles[0].offset, ImageU32(game.image, room.record + 52) + 8) << "kept in place";
    }
}

TEST(GameFileRooms, Version2RecordPointsAtItsLayers) {
    gamefile::RoomDef room = SampleRoom();
    room.version = 2;
    room.layers = {}; // an empty layer list
    Writer writer;
    writer.Header({});
    writer.Rooms({room});
    LoadedGame game(writer.Build());
    ConsoleCapture console;
    ASSERT_TRUE(game.Load()) << game.data.error;
    // A layer list that is present but empty still has a non-zero offset, which leads to a count
    // of 0. An offset of 0 means the room has no list, as in the version 0 test.
    ASSERT_NE(game.data.rooms[0].layers, 0u);
    EXPECT_EQ(ImageU32(game.image, game.data.rooms[0].layers), 0u);
    EXPECT_EQ(game.data.rooms[0].instances.size(), 2u);
}

TEST(GameFileTimelines, MomentsKeepFileOrderAndTheirEvents) {
    Writer writer;
    writer.Header({});
    // The times run 60 then 30, so a loader that sorted its moments would fail. The second moment
    // has two actions, and its event reports the first code id, 5.
    writer.Timelines({{.name = "tl_boss", .moments = {{.time = 60, .code_ids = {4}}, {.time = 30, .code_ids = {5, 6}}}},
                      {.name = "tl_empty"}});
    LoadedGame game(writer.Build());
    ConsoleCapture console;
    ASSERT_TRUE(game.Load()) << game.data.error;
    ASSERT_EQ(game.data.timelines.size(), 2u);
    const TimelineRecord& boss = game.data.timelines[0];
    EXPECT_STREQ(boss.name, "tl_boss");
    ASSERT_EQ(boss.moments.size(), 2u);
    EXPECT_EQ(boss.moments[0].time, 60);
    EXPECT_EQ(boss.moments[0].event.code_id, 4);
    EXPECT_EQ(boss.moments[1].time, 30);
    EXPECT_EQ(boss.moments[1].event.code_id, 5);
    EXPECT_TRUE(game.data.timelines[1].moments.empty());
}

TEST(GameFileRecords, CorruptRecordsNameTheirChunk) {
    struct Case {
        const char* tag;
        // Writes one chunk and returns its number, which BodyOffset needs to find the record to
        // spoil.
        std::function<int(Writer&)> write;
        uint32_t word; // word of the first record to spoil
        uint32_t value;
    };
    const Case cases[] = {
        {"OBJT", [](Writer& w) { return w.Objects(SampleObjects()); }, 0, 0x7FFFFFF0},
        {"OBJT", [](Writer& w) { return w.Objects(SampleObjects()); }, 16, 0x10000000}, // point count
        {"ROOM", [](Writer& w) { return w.Rooms({SampleRoom()}); }, 12, 0x7FFFFFF0},    // instance list
        {"ROOM", [](Writer& w) { return w.Rooms({SampleRoom()}); }, 1, 0x7FFFFFF0},     // caption
        {"TMLN", [](Writer& w) { return w.Timelines({{.name = "t", .moments = {{.time = 1}}}}); }, 1, 0x1000000},
        {"TMLN", [](Writer& w) { return w.Timelines({{.name = "t", .moments = {{.time = 1}}}}); }, 3, 0x7FFFFFF0},
    };
    for (const Case& c : cases) {
        Writer writer;
        writer.Header({});
        int chunk = c.write(writer);
        std::vector<uint8_t> bytes = writer.Build();
        uint32_t record = ImageU32(bytes, writer.BodyOffset(chunk) + 4);
        // Words are 4 bytes, so word 12 of a room is byte 48, its instance list offset. The damage
        // is done after Build, leaving the rest of the image intact.
        SetImageU32(bytes, record + 4 * c.word, c.value);
        LoadedGame game(std::move(bytes));
        ConsoleCapture console;
        EXPECT_FALSE(game.Load()) << c.tag << " word " << c.word;
        // Calling rfind with position 0 matches at the start only, so the message has to begin
        // with the tag of the damaged chunk.
        EXPECT_EQ(game.data.error.rfind(std::string(c.tag) + " chunk: ", 0), 0u) << game.data.error;
    }
}

} // namespace
