// The room tables built from the room chunk and the game header: rooms, names, the room order
// and its neighbours, the id counters, and rooms added, duplicated and assigned at run time.
#include "resources/Background_Main.h"
#include "support/Object_TestSupport.h"
#include "world/Room_TestGame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gamefile::RoomDef;
using gamefile::Writer;
using object_test::TableGame;

// Index 1 is deliberately an empty slot: it counts towards the four rooms but has no data, which
// most tests below use as their missing room. Fields left out take the defaults of RoomDef.
std::vector<RoomDef> FourRooms() {
    RoomDef intro{.name = "rm_intro",
                  .caption = "Intro",
                  .width = 800,
                  .height = 600,
                  .speed = 60,
                  .persistent = 1,
                  .colour = 0x123456,
                  .show_colour = 0,
                  .creation_code = 3,
                  .flags = 0x1 | 0x4,
                  .physics = 1,
                  .gravity_x = 2.9f,
                  .gravity_y = -9.8f,
                  .pixels_to_metres = 0.5f};
    // tile_x is switched off while tile_y is left at its default, so a reader that mixed up the
    // two would be noticed.
    intro.backgrounds[1] = {.visible = 1, .foreground = 1, .index = 4, .x = 10, .y = 20, .tile_x = 0, .speed_x = -3};
    intro.views[2] = {.visible = 1, .x = 5, .width = 320, .port_width = 960, .follow = 7};
    intro.instances = {{.x = 16, .y = 32, .object = 2, .id = 100001, .creation_code = 5, .pre_create_code = 6},
                       {.x = -8, .y = 0, .object = 1, .id = 100002, .colour = 0x80FF0000, .angle = 90}};
    intro.tiles = {{.x = 1, .y = 2, .background = 4, .width = 32, .depth = 1000, .id = 10000001}};
    return {intro, {.present = false}, {.name = "rm_game", .speed = 30}, {.name = "rm_end"}};
}

// The two last ids equal the highest instance and tile ids in FourRooms, so the next ids handed
// out are free ones. The default version is recent enough for the physics words to be read.
gamefile::HeaderDef Header(std::vector<int32_t> order, uint8_t version = 16) {
    return {.version = version, .last_instance_id = 100002, .last_tile_id = 10000001, .room_order = std::move(order)};
}

TEST(RoomTable, RoomRecordsFillTheTable) {
    // The 8 is the number of code entries, so valid indices are 0 to 7 and the codes 3, 5 and 6
    // used by FourRooms all exist.
    TableGame game([](Writer& writer) { writer.Rooms(FourRooms()); }, 8, Header({0, 2, 3}));
    ASSERT_TRUE(game.loaded) << game.Error();
    EXPECT_EQ(Room_Count(), 4);
    EXPECT_FALSE(Room_Exists(1));
    EXPECT_EQ(Room_Data(1), nullptr);
    EXPECT_STREQ(Room_GetName(1), "<undefined>");
    EXPECT_STREQ(Room_GetName(2), "rm_game");

    const CRoom* room = Room_Data(0);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->caption, "Intro");
    EXPECT_EQ(room->width, 800);
    EXPECT_EQ(room->height, 600);
    EXPECT_EQ(room->speed, 60);
    EXPECT_TRUE(room->persistent);
    EXPECT_EQ(room->colour, 0x123456u);
    EXPECT_FALSE(room->show_colour);
    EXPECT_EQ(room->creation_code, 3);
    // The flags are 0x1 | 0x4: bit 1 enables the views, and the unset bit 2 leaves the view
    // background uncleared.
    EXPECT_TRUE(room->views_enabled);
    EXPECT_FALSE(room->clear_view_background);
    EXPECT_FALSE(room->clear_display_buffer) << "flag 4 keeps the display buffer";
    EXPECT_TRUE(room->physics);
    // Both gravity values tell truncation from the alternatives: 2.9 would round to 3, and -9.8
    // would become -10 by rounding or by flooring.
    EXPECT_EQ(room->gravity_x, 2);
    EXPECT_EQ(room->gravity_y, -9) << "truncated towards zero";
    EXPECT_FLOAT_EQ(room->pixels_to_metres, 0.5f);

    const RoomBackground& background = room->backgrounds[1];
    EXPECT_TRUE(background.visible);
    EXPECT_TRUE(background.foreground);
    EXPECT_EQ(background.index, 4);
    EXPECT_FLOAT_EQ(background.x, 10);
    EXPECT_FALSE(background.tile_x);
    EXPECT_TRUE(background.tile_y);
    EXPECT_FLOAT_EQ(background.speed_x, -3);
    EXPECT_FLOAT_EQ(background.scale_x, 1);
    EXPECT_EQ(background.blend, 0xFFFFFFu);
    const RoomView& view = room->views[2];
    EXPECT_TRUE(view.visible);
    EXPECT_FLOAT_EQ(view.x, 5);
    EXPECT_FLOAT_EQ(view.width, 320);
    EXPECT_EQ(view.port_width, 960);
    EXPECT_EQ(view.follow, 7);

    ASSERT_EQ(room->instances.size(), 2u);
    EXPECT_EQ(room->instances[0].object, 2);
    EXPECT_EQ(room->instances[0].id, 100001);
    EXPECT_EQ(room->instances[0].creation_code, 5);
    EXPECT_EQ(room->instances[0].pre_create_code, 6);
    EXPECT_EQ(room->instances[1].x, -8);
    EXPECT_EQ(room->instances[1].colour, 0x80FF0000u);
    ASSERT_EQ(room->tiles.size(), 1u);
    EXPECT_EQ(room->tiles[0].id, 10000001);
    EXPECT_EQ(room->tiles[0].depth, 1000);

    EXPECT_EQ(Room_Find("rm_end"), 3);
    // Names are matched with their case, so the same letters in capitals find nothing.
    EXPECT_EQ(Room_Find("RM_END"), -1);
    EXPECT_EQ(Room_Find(""), -1) << "the empty slot's name is never found";
    EXPECT_EQ(Room_LastInstanceID(), 100002);
    EXPECT_EQ(Room_LastTileID(), 10000001);
    // The next id is one above the last id from the header: 100002 gives 100003, and likewise for
    // tiles.
    EXPECT_EQ(Room_NextInstanceID(), 100003);
    EXPECT_EQ(Room_NextTileID(), 10000002);
}

TEST(RoomTable, OldHeadersAndGamesWithoutCodeKeepTheDefaults) {
    // Two conditions are combined here: no code entries at all, and header version 5, one below
    // the first that carries physics. The room definition still asks for physics and for creation
    // code 3.
    TableGame game([](Writer& writer) { writer.Rooms(FourRooms()); }, 0, Header({0}, 5));
    ASSERT_TRUE(game.loaded) << game.Error();
    const CRoom* room = Room_Data(0);
    ASSERT_NE(room, nullptr);
    EXPECT_FALSE(room->physics) << "physics words are read from header version 6";
    EXPECT_EQ(room->gravity_y, 0);
    // With no code in the game the index is dropped to -1 and the load succeeds; when the game
    // does have code, a missing entry fails the load instead.
    EXPECT_EQ(room->creation_code, -1) << "no code in the game";
    EXPECT_EQ(room->instances[0].creation_code, -1);
}

TEST(RoomTable, StretchedBackgroundsAreScaledToTheRoomWhereTheirBackgroundHasASize) {
    // Background 1 is 200 x 300, background 2 is 0 x 50, background 3 does not exist.
    TableGame game([](Writer& writer) {
        // Entry n is used by background n, so the sizes here are those of the backgrounds with the
        // same index.
        writer.PageEntries({room_test::PageEntry(0, 0, 16, 16), room_test::PageEntry(0, 0, 200, 300),
                            room_test::PageEntry(0, 0, 0, 50)});
        writer.Backgrounds(
            {{.name = "bg_small", .entry = 0}, {.name = "bg_tall", .entry = 1}, {.name = "bg_flat", .entry = 2}});
        RoomDef room{.name = "rm", .width = 800, .height = 600};
        // The four slots cover a normal stretch, the same background without the flag, a
        // background with no width, and an index past the end of the table.
        room.backgrounds[0] = {.index = 1, .stretch = 1};
        room.backgrounds[1] = {.index = 1, .stretch = 0};
        room.backgrounds[2] = {.index = 2, .stretch = 1};
        room.backgrounds[3] = {.index = 3, .stretch = 1};
        writer.Rooms({room});
    });
    ASSERT_TRUE(game.loaded) << game.Error();
    const CRoom* room = Room_Data(0);
    struct Case {
        int entry;
        float scale_x, scale_y;
    };
    // The scale is the room's size over the background's: 800 / 200 = 4 and 600 / 300 = 2. For the
    // flat one, 600 / 50 = 12 vertically, while the zero width cannot be divided by and leaves the
    // horizontal scale at 1. The unflagged and missing ones stay at 1.
    for (Case c : {Case{0, 4.0f, 2.0f}, Case{1, 1, 1}, Case{2, 1, 12.0f}, Case{3, 1, 1}}) {
        SCOPED_TRACE(c.entry);
        EXPECT_FLOAT_EQ(room->backgrounds[c.entry].scale_x, c.scale_x);
        EXPECT_FLOAT_EQ(room->backgrounds[c.entry].scale_y, c.scale_y);
    }
    Background_Reset();
}

TEST(RoomTable, ACreationCodeNamingAMissingEntryFailsTheLoad) {
    struct Case {
        const char* what;
        RoomDef room;
        const char* error;
    };
    // The room's code 8 is the first index past the eight entries. The instance's -2 shows that
    // negative values are not all accepted as "no code", which is -1. The 7 in the second message
    // is the instance's id, not its position in the list.
    const Case cases[] = {
        {"room",
         {.name = "rm", .creation_code = 8},
         "ROOM chunk: room 0: its creation code names a code entry that does not exist"},
        {"instance",
         {.name = "rm", .instances = {{.id = 7, .pre_create_code = -2}}},
         "ROOM chunk: room 0: instance 7 names a code entry that does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TableGame game([&c](Writer& writer) { writer.Rooms({c.room}); }, 8);
        EXPECT_FALSE(game.loaded);
        EXPECT_EQ(game.Error(), c.error);
    }
}

TEST(RoomTable, PreviousAndNextFollowTheRoomOrderAndStopAtBothEnds) {
    // The order differs from the index order, so a neighbour found by adding or subtracting one
    // from the index would give wrong answers.
    TableGame game([](Writer& writer) { writer.Rooms(FourRooms()); }, 8, Header({3, 0, 2}));
    ASSERT_TRUE(game.loaded) << game.Error();
    EXPECT_EQ(Room_First(), 3);
    EXPECT_EQ(Room_Last(), 2);
    // Added before the cases run so that a room which exists but is outside the order can be
    // checked too.
    const int32_t added = Room_Add();
    struct Case {
        int32_t room, previous, next;
    };
    // The first three cases walk the order 3, 0, 2, with -1 beyond either end. The rest are not in
    // it: the empty slot, the added room, a negative index and one past the table. All of these
    // give -1 both ways.
    for (Case c : {Case{3, -1, 0}, Case{0, 3, 2}, Case{2, 0, -1}, Case{1, -1, -1}, Case{added, -1, -1},
                   Case{-1, -1, -1}, Case{99, -1, -1}}) {
        SCOPED_TRACE(c.room);
        EXPECT_EQ(Room_Previous(c.room), c.previous);
        EXPECT_EQ(Room_Next(c.room), c.next);
    }
}

TEST(RoomTable, ShortRoomOrdersHaveNoNeighbours) {
    // With one entry the room is both first and last, so it has no neighbour on either side. With
    // none, room 2 exists but is not in the order, and the result is the same.
    for (std::vector<int32_t> order : {std::vector<int32_t>{}, std::vector<int32_t>{2}}) {
        SCOPED_TRACE(order.size());
        TableGame game([](Writer& writer) { writer.Rooms(FourRooms()); }, 8, Header(order));
        ASSERT_TRUE(game.loaded) << game.Error();
        EXPECT_EQ(Room_First(), order.empty() ? -1 : 2);
        EXPECT_EQ(Room_Last(), order.empty() ? -1 : 2);
        EXPECT_EQ(Room_Previous(2), -1);
        EXPECT_EQ(Room_Next(2), -1);
    }
}

TEST(RoomTable, AddedRoomsTakeTheNextIndexAndAnEmptyRecord) {
    TableGame game([](Writer& writer) { writer.Rooms(FourRooms()); }, 8, Header({0, 2, 3}));
    ASSERT_TRUE(game.loaded) << game.Error();
    // The new room goes after the last slot; the empty slot 1 is not reused. Its name is built
    // from the index it receives.
    EXPECT_EQ(Room_Add(), 4);
    EXPECT_STREQ(Room_GetName(4), "__newroom4");
    const CRoom* added = Room_Data(4);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->width, 640);
    EXPECT_EQ(added->height, 480);
    EXPECT_EQ(added->speed, 30);
    EXPECT_TRUE(added->instances.empty());
    EXPECT_TRUE(added->tiles.empty());
    EXPECT_TRUE(added->has_record);
    EXPECT_EQ(Room_Order(), (std::vector<int32_t>{0, 2, 3})) << "added rooms never join the order";
    EXPECT_EQ(Room_Add(), 5);
    // The generated name is registered like a loaded one, so a lookup by name finds the room.
    EXPECT_EQ(Room_Find("__newroom5"), 5);
}

TEST(RoomTable, DuplicateAppendsAnIndependentCopy) {
    TableGame game([](Writer& writer) { writer.Rooms(FourRooms()); }, 8, Header({0}));
    ASSERT_TRUE(game.loaded) << game.Error();
    EXPECT_EQ(Room_Duplicate(1), -1) << "an empty slot";
    EXPECT_EQ(Room_Duplicate(-1), -1);
    // Index 4 is one past the last slot. The count checked next shows that a refused duplicate
    // appends nothing.
    EXPECT_EQ(Room_Duplicate(4), -1);
    EXPECT_EQ(Room_Count(), 4);
    const int32_t copy = Room_Duplicate(0);
    ASSERT_EQ(copy, 4);
    EXPECT_STREQ(Room_GetName(copy), "__newroom4");
    CRoom* duplicate = Room_Data(copy);
    // A duplicate owns its record while a loaded room does not, a difference that code freeing or
    // replacing rooms has to respect.
    EXPECT_TRUE(duplicate->owns_record);
    EXPECT_FALSE(Room_Data(0)->owns_record);
    EXPECT_EQ(duplicate->caption, "Intro");
    EXPECT_EQ(duplicate->width, 800);
    EXPECT_EQ(duplicate->instances.size(), 2u);
    EXPECT_EQ(duplicate->views[2].follow, 7);
    // Changing a list and a string in the copy would show up in room 0 if either were shared.
    duplicate->instances.clear();
    duplicate->caption = "changed";
    EXPECT_EQ(Room_Data(0)->instances.size(), 2u) << "the source keeps its definitions";
    EXPECT_EQ(Room_Data(0)->caption, "Intro");
}

TEST(RoomTable, AssignCopiesTheSourceIncludingOntoItself) {
    TableGame game([](Writer& writer) { writer.Rooms(FourRooms()); }, 8, Header({0}));
    ASSERT_TRUE(game.loaded) << game.Error();
    // The target comes first and the source second. Both must be occupied slots, so assigning
    // cannot fill an empty slot or create a room.
    EXPECT_FALSE(Room_Assign(1, 0)) << "the target slot is empty";
    EXPECT_FALSE(Room_Assign(0, 1)) << "the source slot is empty";
    EXPECT_FALSE(Room_Assign(0, 7));
    EXPECT_FALSE(Room_Assign(-1, 0));

    ASSERT_TRUE(Room_Assign(3, 0));
    EXPECT_STREQ(Room_GetName(3), "rm_end") << "the slot keeps its name";
    EXPECT_EQ(Room_Data(3)->caption, "Intro");
    EXPECT_EQ(Room_Data(3)->instances.size(), 2u);
    // The contents are copied into the target's own room; the two slots do not end up pointing at
    // one object.
    EXPECT_NE(Room_Data(3), Room_Data(0));

    // Self-assignment must not clear the target before reading the source, as they are the same
    // room. The checks below cover a string, plain numbers and both lists, any of which would come
    // back empty or at its default.
    ASSERT_TRUE(Room_Assign(0, 0));
    const CRoom* self = Room_Data(0);
    EXPECT_EQ(self->caption, "Intro") << "not a copy of an empty room";
    EXPECT_EQ(self->width, 800);
    EXPECT_EQ(self->instances.size(), 2u);
    EXPECT_EQ(self->tiles.size(), 1u);
    EXPECT_EQ(self->creation_code, 3);
}

TEST(RoomTable, FreeAllEmptiesEveryTable) {
    TableGame game([](Writer& writer) { writer.Rooms(FourRooms()); }, 8, Header({0, 2}));
    ASSERT_TRUE(game.loaded) << game.Error();
    Room_FreeAll();
    EXPECT_EQ(Room_Count(), 0);
    // The order had two entries, so -1 shows that it is emptied along with the rooms.
    EXPECT_EQ(Room_First(), -1);
    EXPECT_STREQ(Room_GetName(0), "<undefined>");
    // Adding still works after the tables are freed, and indices start again from 0.
    EXPECT_EQ(Room_Add(), 0);
}

} // namespace
