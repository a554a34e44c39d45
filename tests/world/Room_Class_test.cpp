// Rooms: copying a resource into a running room, placed instances and their creation order,
// run-time definitions, tiles, instance removal and activation.
#include "Collision_TestWorld.h"

#include "core/Code_Entry.h"

#include <cmath>

namespace {

using RoomCopy = CollisionWorld;

// Both axes take the one scale, and both code indices start at -1, which stands for no code. A
// test that needs creation code overwrites those fields afterwards.
RoomInstanceRecord InstanceDef(int32_t x, int32_t y, int32_t object, int32_t id, float scale = 1,
                               uint32_t colour = 0xFFFFFFFF, float angle = 0) {
    RoomInstanceRecord d{};
    d.x = x;
    d.y = y;
    d.object = object;
    d.id = id;
    d.creation_code = -1;
    d.pre_create_code = -1;
    d.scale_x = scale;
    d.scale_y = scale;
    d.colour = colour;
    d.angle = angle;
    return d;
}

// The source rectangle and background are the same for each tile, so tests tell tiles apart by
// position, depth, id and colour. The two scales differ (1 and 2), so swapping the axes would show
// in the yscale check.
RoomTileRecord TileDef(int32_t x, int32_t y, int32_t depth, int32_t id, uint32_t colour = 0xFFFFFFFF) {
    RoomTileRecord d{};
    d.x = x;
    d.y = y;
    d.background = 3;
    d.left = 16;
    d.top = 32;
    d.width = 16;
    d.height = 8;
    d.depth = depth;
    d.id = id;
    d.scale_x = 1;
    d.scale_y = 2;
    d.colour = colour;
    return d;
}

// A room resource as the room chunk reader makes it.
void MakeResource(CRoom* room, int32_t object_a, int32_t object_b) {
    RoomRecord r;
    r.name = "room_first";
    r.caption = "The first room";
    r.width = 800;
    r.height = 600;
    r.speed = 60;
    r.persistent = true;
    r.colour = 0x112233;
    r.show_colour = false;
    // With these three bits set, the running room is expected to have views on, the view
    // background clear on and the display buffer clear off. At least one bit therefore switches
    // something off.
    r.flags = 1 | 2 | 4;
    // Both gravity values have a fraction so that the conversion to whole numbers is visible: 2.9
    // becomes 2 and -9.8 becomes -9, cut toward zero and not rounded down.
    r.gravity_x = 2.9f;
    r.gravity_y = -9.8f;
    r.physics = true;
    r.pixels_to_metres = 0.1f;
    // All eight entries are alike, so a check on one late slot, such as backgrounds[7] or
    // views[3], also shows that the copy went beyond the first slot.
    r.backgrounds.assign(8, RoomBackgroundRecord{1, 0, 4, 10, 20, 1, 0, 2, 3, 0});
    r.views.assign(8, RoomViewRecord{1, 5, 6, 320, 240, 0, 0, 640, 480, 16, 16, 4, 4, -1});
    // Creation order is definition order: b (depth 10) before a (depth -5), and the negative
    // object makes nothing.
    r.instances = {InstanceDef(10, 20, object_b, 100010, 2.0f, 0x80FF0000, 45.0f), InstanceDef(30, 40, -1, 100011),
                   InstanceDef(50, 60, object_a, 100012), InstanceDef(70, 80, object_b, 100013)};
    // The top byte of the colour is the alpha and the low three bytes are the blend: 0x40123456
    // gives alpha 64/255 and blend 0x123456.
    r.tiles = {TileDef(0, 0, 100, 10000001, 0x40123456), TileDef(16, 0, 50, 10000002)};
    // The record is a local that ends with this function, while the tests read the room's
    // definitions later, so the room must not keep references into it.
    room->LoadFromChunk(r, false);
}

// Object a has depth -5 and b has depth 10, while the definitions run b, none, a, b. Creation
// order and depth order therefore differ, and the two lists checked below can't pass by mixing
// them up.
TEST_F(RoomCopy, RunningRoomTakesSettingsAndMakesPlacedInstancesInOrder) {
    int32_t sprite = AddSprite(8, 8, 4, 4);
    int32_t a = table.Add(sprite, -5);
    int32_t b = table.Add(sprite, 10);
    CRoom resource_room;
    MakeResource(&resource_room, a, b);
    CRoom* resource = &resource_room;
    CRunningRoom* running = NewRoom();
    // The second argument asks for the placed instances to be made. Tests that pass false get the
    // settings and definitions without a creation list.
    running->CopyFrom(resource, true);

    EXPECT_EQ(running->caption, "The first room");
    EXPECT_EQ(running->width, 800);
    EXPECT_EQ(running->height, 600);
    EXPECT_EQ(running->speed, 60);
    EXPECT_TRUE(running->persistent);
    EXPECT_EQ(running->colour, 0x112233u);
    EXPECT_FALSE(running->show_colour);
    EXPECT_TRUE(running->views_enabled);
    EXPECT_TRUE(running->clear_view_background);
    EXPECT_FALSE(running->clear_display_buffer);
    EXPECT_EQ(running->gravity_x, 2);
    EXPECT_EQ(running->gravity_y, -9);
    EXPECT_TRUE(running->physics);
    EXPECT_EQ(running->backgrounds[7].index, 4);
    EXPECT_FLOAT_EQ(running->backgrounds[7].speed_y, 3.0f);
    EXPECT_FLOAT_EQ(running->views[3].width, 320.0f);
    EXPECT_EQ(running->views[3].border_x, 16);
    // All four definitions are kept, including the one with object -1, although only three
    // instances come from them.
    EXPECT_EQ(running->instances.size(), 4u);

    // Id 100011 is absent because its object is negative. The rest keep definition order, whatever
    // their depth.
    EXPECT_EQ(running->creation_list, (std::vector<int32_t>{100010, 100012, 100013}));
    // The active list runs from the lowest depth up: a at -5 comes first, then the two b instances
    // at 10 in the order they were made.
    EXPECT_EQ(Ids(running->active), (std::vector<int32_t>{100012, 100010, 100013})); // by depth
    CInstance* first = CInstance::Find(100010);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->object_index, b);
    EXPECT_FLOAT_EQ(first->x, 10.0f);
    EXPECT_FLOAT_EQ(first->image_xscale, 2.0f);
    EXPECT_FLOAT_EQ(first->image_angle, 45.0f);
    // The definition's colour 0x80FF0000 splits into blend 0xFF0000 and alpha 0x80, which is
    // 128/255.
    EXPECT_EQ(first->image_blend, 0xFF0000u);
    EXPECT_FLOAT_EQ(first->image_alpha, 128.0f / 255.0f);
    EXPECT_EQ(table.objects[static_cast<size_t>(b)].instances.size(), 2u);

    ASSERT_EQ(running->TileCount(), 2);
    const CRoomTile& t = running->Tile(0);
    EXPECT_FLOAT_EQ(t.depth, 100.0f);
    EXPECT_EQ(t.id, 10000001);
    EXPECT_EQ(t.blend, 0x123456u);
    EXPECT_FLOAT_EQ(t.alpha, 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(t.yscale, 2.0f);
    EXPECT_TRUE(t.visible);
}

void NoCode(CInstance*, CInstance*) {}
// An entry's place in this table is the index that definitions refer to and that m_index reports:
// 0 is the room's code, 1 and 2 are creation codes and 3 is a pre-creation code. The functions can
// be empty because the test compares only which entry was bound.
const CompiledCodeEntry kRoomCode[] = {{"room_code", NoCode, nullptr},
                                       {"create_a", NoCode, nullptr},
                                       {"create_b", NoCode, nullptr},
                                       {"pre_b", NoCode, nullptr}};

// Definitions carry code as an index, and the running room and its instances carry a pointer to an
// entry. The test checks that each index reaches the right instance and that -1 leaves a null
// pointer.
TEST_F(RoomCopy, CreationCodesFollowTheirDefinitions) {
    Code_SetCompiledTable(kRoomCode, 4);
    int32_t a = table.Add(-1);
    RoomRecord r;
    r.creation_code = 0;
    r.instances = {InstanceDef(0, 0, a, 100020), InstanceDef(0, 0, a, 100021), InstanceDef(0, 0, a, 100022)};
    // The first definition gets index 2 and the second gets 1, so binding entries by position
    // instead of by the stored index would fail. The third keeps -1 for both codes.
    r.instances[0].creation_code = 2;
    r.instances[1].creation_code = 1;
    r.instances[1].pre_create_code = 3;
    CRoom resource;
    resource.has_record = true;
    resource.LoadFromChunk(r, true);
    CRunningRoom* running = NewRoom();
    running->CopyFrom(&resource, true);
    // A second copy of the same resource, this time without creation. It still binds the room's
    // own creation code, but its creation list stays empty.
    CRunningRoom* again = NewRoom();
    again->CopyFrom(&resource, false);
    ASSERT_NE(running->creation_code_entry, nullptr);
    EXPECT_EQ(running->creation_code_entry->m_index, 0);
    EXPECT_EQ(again->creation_code_entry, running->creation_code_entry); // one entry, shared
    EXPECT_TRUE(again->creation_list.empty());
    EXPECT_EQ(running->creation_list, (std::vector<int32_t>{100020, 100021, 100022}));
    struct Expect {
        int32_t id, create, pre;
    };
    for (Expect e : {Expect{100020, 2, -1}, Expect{100021, 1, 3}, Expect{100022, -1, -1}}) {
        CInstance* i = CInstance::Find(e.id);
        ASSERT_NE(i, nullptr);
        // A null pointer is turned into -1, so one comparison covers both a bound entry and none
        // at all.
        EXPECT_EQ(i->creation_code != nullptr ? i->creation_code->m_index : -1, e.create) << e.id;
        EXPECT_EQ(i->pre_creation_code != nullptr ? i->pre_creation_code->m_index : -1, e.pre) << e.id;
    }
    // The order matters: rooms and instances point to the code entries, so the rooms go before the
    // entries are freed. The table is unset last so that later tests don't see this one's code.
    rooms.clear();
    Code_FreeEntries();
    Code_SetCompiledTable(nullptr, 0);
}

// Here the source is a running room, not a resource. Its live tiles and instances are copied, and
// each instance lands in the list, active or deactivated, that it was in before.
TEST_F(RoomCopy, CopyWithoutCreationTakesTilesAndInstancesOfTheSource) {
    int32_t sprite = AddSprite(8, 8, 0, 0);
    int32_t a = table.Add(sprite, 0);
    CRunningRoom* source = NewRoom();
    CRoomTile tile;
    tile.depth = 7;
    source->AddTile(tile);
    CInstance* live = source->CreateInstance(5, 5, a);
    CInstance* sleeping = source->CreateInstance(9, 9, a);
    sleeping->SetDeactivated(true);
    // Setting the flag alone doesn't move the instance. This pass takes it from the active list to
    // the deactivated one, which the copy below relies on.
    source->UpdateActivation();
    ASSERT_EQ(Ids(source->deactivated), (std::vector<int32_t>{sleeping->id}));

    // The ids are read before the copy, so the checks after it don't need to read through the
    // source's instance pointers.
    int32_t live_id = live->id, sleeping_id = sleeping->id;
    CRunningRoom* copy = NewRoom();
    copy->CopyFrom(source, false);
    EXPECT_EQ(copy->TileCount(), 1);
    EXPECT_FLOAT_EQ(copy->Tile(0).depth, 7.0f);
    EXPECT_EQ(Ids(copy->active), (std::vector<int32_t>{live_id}));
    EXPECT_EQ(Ids(copy->deactivated), (std::vector<int32_t>{sleeping_id}));
    // The copy has the same id but is a different instance object, so code that holds a pointer
    // into the source room doesn't reach the copy.
    EXPECT_NE(copy->active.first, live);
    EXPECT_TRUE(copy->deactivated.first->deactivated);
    EXPECT_TRUE(copy->creation_list.empty());
}

TEST_F(RoomCopy, DuplicatedRoomKeepsItsOwnershipAndMakesNothing) {
    int32_t a = table.Add(-1);
    CRoom resource;
    MakeResource(&resource, a, a);
    CRunningRoom* duplicate = NewRoom();
    // This is set before the copy because CopyFrom overwrites the room's other settings. Ownership
    // of the record describes the destination, so it must not be replaced by the source's value.
    duplicate->owns_record = true;
    duplicate->CopyFrom(&resource, false);
    EXPECT_TRUE(duplicate->owns_record);
    EXPECT_EQ(duplicate->instances.size(), 4u);
    // Changes to the duplicate's definitions must stay in the duplicate: it goes from 4 to 5
    // instances and loses its tiles, while the resource keeps its 4 and 2.
    Room_AddInstanceDefinition(*duplicate, 1, 1, a);
    Room_ClearTileDefinitions(*duplicate);
    EXPECT_EQ(duplicate->instances.size(), 5u);
    EXPECT_EQ(resource.instances.size(), 4u);
    EXPECT_EQ(resource.tiles.size(), 2u);
    EXPECT_EQ(duplicate->TileCount(), 0);
    // Four of the five definitions now name a real object, yet nothing is active: without
    // creation, definitions remain only data.
    EXPECT_EQ(duplicate->active.count, 0);
}

TEST_F(RoomCopy, CopyFromNothingLeavesTheDefaults) {
    CRunningRoom* room = NewRoom();
    // A value other than the default, so the check for 640 shows that a null source resets the
    // room instead of leaving it untouched.
    room->width = 10;
    // The cast gives the null pointer a type, which selects the form of CopyFrom that takes a
    // CRoom.
    room->CopyFrom(static_cast<const CRoom*>(nullptr), true);
    EXPECT_EQ(room->width, 640);
    EXPECT_EQ(room->height, 480);
    EXPECT_EQ(room->speed, 30);
    EXPECT_EQ(room->colour, 0xC0C0C0u);
    EXPECT_TRUE(room->show_colour);
    EXPECT_EQ(room->views[0].border_x, 32);
    EXPECT_EQ(room->views[0].speed_x, -1);
    EXPECT_EQ(room->backgrounds[0].index, -1);
    EXPECT_TRUE(room->backgrounds[0].tile_x);
}

TEST_F(RoomCopy, RunTimeDefinitions) {
    CRoom room;
    // The id counters are shared by all rooms, so the test sets them first to make the results
    // predictable. Each new definition takes the last id plus one: 100500 leads to 100501, then
    // 100502.
    Room_SetLastInstanceID(100500);
    Room_SetLastTileID(10000100);
    EXPECT_EQ(Room_AddInstanceDefinition(room, 10.9f, -3.5f, 2), 100501);
    EXPECT_EQ(Room_AddInstanceDefinition(room, 0, 0, 2), 100502);
    const RoomInstanceRecord& d = room.instances[0];
    // Positions are cut toward zero like the gravity values: 10.9 becomes 10 and -3.5 becomes -3,
    // not -4.
    EXPECT_EQ(d.x, 10);
    EXPECT_EQ(d.y, -3);
    EXPECT_EQ(d.colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(d.scale_x, 1.0f);
    EXPECT_EQ(d.creation_code, -1);
    // Tiles count from their own counter, so the two instance definitions above don't affect this
    // id: 10000100 is followed by 10000101.
    EXPECT_EQ(Room_AddTileDefinition(room, 1, 0, 0, 16, 16, 32, 48, 1000, 1, 1, 0xFFFFFFFF), 10000101);
    EXPECT_EQ(room.tiles.size(), 1u);
    Room_ClearTileDefinitions(room);
    EXPECT_TRUE(room.tiles.empty());
}

// --- tiles ------------------------------------------------------------------------------------

CRoomTile Tile(float x, float y, float depth, int32_t w = 10, int32_t h = 10, float xscale = 1, float yscale = 1) {
    // The id is left alone because AddTile assigns it. A negative scale makes the tile extend to
    // the left of x or above y.
    CRoomTile t;
    t.x = x;
    t.y = y;
    t.depth = depth;
    t.width = w;
    t.height = h;
    t.xscale = xscale;
    t.yscale = yscale;
    return t;
}

TEST(RoomTiles, ArrayGrowsByTenAndIsFreedWhenEmpty) {
    CRunningRoom room;
    Room_SetLastTileID(10000000);
    for (int k = 0; k < 10; ++k) room.AddTile(Tile(0, 0, 0));
    EXPECT_EQ(room.TileCapacity(), 10);
    // AddTile returns the index, not the id. The eleventh tile doesn't fit in the ten slots, so
    // the capacity grows to 20; its index is 10 and its id is 10000011.
    EXPECT_EQ(room.AddTile(Tile(0, 0, 0)), 10);
    EXPECT_EQ(room.TileCapacity(), 20);
    EXPECT_EQ(room.Tile(10).id, 10000011);
    // Counting down keeps each index valid, because deleting a tile moves the later ones down by
    // one.
    for (int k = 10; k >= 1; --k) room.DeleteTile(k);
    EXPECT_EQ(room.TileCount(), 1);
    room.DeleteTile(5); // out of range: nothing
    room.DeleteTile(-1);
    EXPECT_EQ(room.TileCount(), 1);
    // Deleting the last tile releases the whole array, so the capacity falls from 20 to 0 and not
    // just the count to 0.
    room.DeleteTile(0);
    EXPECT_EQ(room.TileCount(), 0);
    EXPECT_EQ(room.TileCapacity(), 0);
}

// The three tiles get ids 501, 502 and 503 at indices 0, 1 and 2. A failed search gives -1.
TEST(RoomTiles, FindTileByIdUsesAndSetsTheCache) {
    CRunningRoom room;
    Room_SetLastTileID(500);
    room.AddTile(Tile(0, 0, 0));
    room.AddTile(Tile(0, 0, 0));
    room.AddTile(Tile(0, 0, 0));
    EXPECT_EQ(room.FindTile(501), 0);
    EXPECT_EQ(room.FindTile(503), 2);
    EXPECT_EQ(room.FindTile(999), -1);
    room.DeleteTile(0); // the cached index now names another tile
    // 503 was last found at index 2, but after the delete it is at 1 and only two tiles remain. A
    // remembered index must be checked against the count and the id before it is trusted.
    EXPECT_EQ(room.FindTile(503), 1);
    EXPECT_EQ(room.FindTile(502), 0);
}

TEST(RoomTiles, FindTileAtPoint) {
    CRunningRoom room;
    room.AddTile(Tile(0, 0, 5));                 // 0: [0, 10) x [0, 10)
    room.AddTile(Tile(4, 4, 5));                 // 1: [4, 14) x [4, 14)
    room.AddTile(Tile(0, 0, 6));                 // 2: other depth
    room.AddTile(Tile(40, 0, 5, 10, 10, -1, 1)); // 3: [30, 40) x [0, 10)
    room.AddTile(Tile(4, 4, 5));                 // 4: same as 1, later
    struct Case {
        float depth, px, py;
        int32_t index;
    };
    // At (9, 9) tiles 0, 1 and 4 all match. The centre of tile 0 is (5, 5) and that of tiles 1 and
    // 4 is (9, 9), so 1 wins by distance over 0 and by order over 4. The cases at 30, 40 and 29.9
    // show that a mirrored tile still includes its left edge and excludes its right one.
    const Case cases[] = {
        {5, 1, 1, 0},   {5, 9, 9, 1},  // nearest centre wins; the earlier of equals
        {5, 10, 5, 1},  {5, 5, 10, 1}, // right and bottom edges are outside tile 0
        {5, 14, 5, -1}, {6, 1, 1, 2},  {7, 1, 1, -1}, {5, 30, 0, 3}, {5, 40, 0, -1}, {5, 29.9f, 0, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(room.FindTileAt(c.depth, c.px, c.py), c.index) << c.px << "," << c.py;
}

TEST(RoomTiles, SortIsByDepthGreatestFirstAndStable) {
    CRunningRoom room;
    const float depths[] = {1, 5, 3, 5, 1, 9};
    for (float d : depths) room.AddTile(Tile(0, 0, d));
    // The ids are collected before the sort, since afterwards an index no longer tells where a
    // tile started.
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < room.TileCount(); ++i) ids.push_back(room.Tile(i).id);
    room.SortTiles();
    std::vector<float> sorted;
    std::vector<int32_t> order;
    for (int32_t i = 0; i < room.TileCount(); ++i) {
        sorted.push_back(room.Tile(i).depth);
        order.push_back(room.Tile(i).id);
    }
    EXPECT_EQ(sorted, (std::vector<float>{9, 5, 5, 3, 1, 1}));
    // The tiles of equal depth keep their order: 1 before 3 at depth 5, and 0 before 4 at depth 1.
    EXPECT_EQ(order, (std::vector<int32_t>{ids[5], ids[1], ids[3], ids[2], ids[0], ids[4]}));
}

// The steps build on each other: later checks use the positions, depths and indices that the
// earlier operations leave behind. The tile at depth 6 is the control that must not change until
// the end.
TEST(RoomTiles, LayerOperationsActOnOneDepth) {
    CRunningRoom room;
    room.AddTile(Tile(0, 0, 5));
    room.AddTile(Tile(20, 0, 5));
    room.AddTile(Tile(0, 0, 6));
    room.HideTileLayer(5);
    EXPECT_FALSE(room.Tile(0).visible);
    EXPECT_FALSE(room.Tile(1).visible);
    EXPECT_TRUE(room.Tile(2).visible);
    room.ShowTileLayer(5);
    EXPECT_TRUE(room.Tile(1).visible);
    room.ShiftTileLayer(5, 3, -2);
    EXPECT_FLOAT_EQ(room.Tile(1).x, 23.0f);
    EXPECT_FLOAT_EQ(room.Tile(1).y, -2.0f);
    EXPECT_FLOAT_EQ(room.Tile(2).x, 0.0f);
    // After the shift the second tile covers [23, 33) by [-2, 8), so (25, 0) hits it. The first
    // covers [3, 13) and stays.
    room.DeleteTileLayerAt(5, 25, 0);
    ASSERT_EQ(room.TileCount(), 2);
    EXPECT_FLOAT_EQ(room.Tile(0).x, 3.0f);
    // Moving the last tile of depth 5 to depth 6 merges the layers, so the next call deletes both
    // tiles and the array is freed.
    room.SetTileLayerDepth(5, 6);
    room.DeleteTileLayer(6);
    EXPECT_EQ(room.TileCount(), 0);
    EXPECT_EQ(room.TileCapacity(), 0);
}

// --- layer animation ---------------------------------------------------------------------------

TEST(RoomLayerAnimation, InstanceElementsDoNotEndThePass) {
    // Each value is the starting frame of one element that has a frame. The instance element has
    // none, which is why there are five values for six elements.
    float f[5] = {0, 3.5f, 0, 9, 0.5f};
    std::vector<Room_LayerElementStep> layer(6);
    layer[0] = {4, &f[0], 1, 1, 4, 0};      // per step
    // The null frame pointer must be skipped without being read and without stopping the loop. The
    // four elements after it prove that the pass goes on.
    layer[1] = {2, nullptr, 0, 0, 0, 0};    // an instance element (deactivated or not)
    layer[2] = {1, &f[1], 1, 1, 4, 0};      // 4.5 wraps to 0.5
    layer[3] = {4, &f[2], 15, 0, 4, 0};     // per second at 30: +0.5
    layer[4] = {4, &f[3], -1, 1, 0, 0};     // a missing sprite (n = 0): moves, never wraps
    // The last number is the time per frame in microseconds: 1000000 / 100000 is 10 frames a
    // second. At game speed 30 the frame goes from 0.5 to about 0.833, still below 3.
    layer[5] = {5, &f[4], 0, 0, 3, 100000}; // 10 frames a second at 30: +1/3, modulo 3
    Room_AnimateLayerElements(layer.data(), static_cast<int32_t>(layer.size()), 30.0);
    EXPECT_FLOAT_EQ(f[0], 1.0f);
    EXPECT_FLOAT_EQ(f[1], 0.5f);
    EXPECT_FLOAT_EQ(f[2], 0.5f);
    EXPECT_FLOAT_EQ(f[3], 8.0f);
    EXPECT_FLOAT_EQ(f[4], static_cast<float>(std::fmod(0.5 + 10.0 / 30.0, 3.0)));
    // Backwards past 0 wraps once; no game speed leaves per-second elements and tilemaps still.
    float g[2] = {0.25f, 1};
    // The first element moves per step, so it advances even at game speed 0: 0.25 - 1 is -0.75,
    // and adding the 4 frames gives 3.25. The second depends on the game speed and must stay at 1
    // without a division by zero.
    Room_LayerElementStep back[2] = {{4, &g[0], -1, 1, 4, 0}, {5, &g[1], 0, 0, 3, 100000}};
    Room_AnimateLayerElements(back, 2, 0.0);
    EXPECT_FLOAT_EQ(g[0], 3.25f);
    EXPECT_FLOAT_EQ(g[1], 1.0f);
}

// --- instances and activation ------------------------------------------------------------------

using RoomInstances = CollisionWorld;

// A depth change waits in a pending list that holds instance pointers. If the removal pass left a
// removed instance there, applying the list later would use an instance that is gone.
TEST_F(RoomInstances, RemovalPassTakesMarkedInstancesOutOfPendingLists) {
    int32_t a = table.Add(-1);
    CRunningRoom* room = NewRoom();
    Room_SetCurrent(room);
    CInstance* x = room->CreateInstance(0, 0, a);
    CInstance* y = room->CreateInstance(0, 0, a);
    // Both calls only queue the change, so two entries are pending when the removal pass starts.
    x->SetDepth(4);
    y->SetDepth(3);
    x->marked = 1;
    room->RemoveMarkedInstances();
    EXPECT_EQ(Instance_PendingDepthChanges().count, 1);
    EXPECT_EQ(Instance_PendingDepthChanges().items[0], y);
    // The first instance made has id 100001. The lookup uses the number because x must not be read
    // once it has been removed.
    EXPECT_EQ(CInstance::Find(100001), nullptr);
    EXPECT_EQ(table.objects[static_cast<size_t>(a)].instances.size(), 1u);
    Instance_ApplyPendingLists();
    EXPECT_EQ(Ids(room->active), (std::vector<int32_t>{y->id}));
}

TEST_F(RoomInstances, CleanUpRunsForPersistentOrForLiveInstances) {
    int32_t a = table.Add(-1);
    // With this handler the table records each run of event 12 as "12:" and the instance id, which
    // is what the expected strings are built from.
    table.objects[static_cast<size_t>(a)].handlers.push_back({12, 0});
    CRunningRoom* room = NewRoom();
    CInstance* p = room->CreateInstance(0, 0, a);
    p->persistent = 1;
    CInstance* q = room->CreateInstance(0, 0, a);
    // This pass runs the event only for the persistent instance. The later Clear runs it only for
    // the other one, so together each instance gets it exactly once.
    room->PerformCleanUpPersistent();
    EXPECT_EQ(table.runs, (std::vector<std::string>{"12:" + std::to_string(p->id)}));
    table.runs.clear();
    // The string is built before Clear because q is not to be read after the room has emptied its
    // instances.
    const std::string q_run = "12:" + std::to_string(q->id);
    room->Clear(true);
    EXPECT_EQ(table.runs, (std::vector<std::string>{q_run}));
    EXPECT_EQ(room->active.count, 0);
}

// Four instances are made in a row, so their ids rise with k. Deactivation and activation calls
// only take effect in the lists after Instance_ApplyPendingLists, so each test applies them before
// checking.
class RoomActivation : public CollisionWorld {
protected:
    void SetUp() override {
        CollisionWorld::SetUp();
        object = table.Add(AddSprite(10, 10, 0, 0));
        child = table.Add(-1);
        // The child has no sprite and descends from the first object. It serves both as the
        // instance tested by position and as the descendant in the tests by object.
        table.objects[static_cast<size_t>(child)].parent = object;
        room = NewRoom();
        Room_SetCurrent(room);
        // Boxes [0..9], [20..29], [40..49] on both axes; the point instance at (60, 60).
        for (int k = 0; k < 3; ++k) made.push_back(room->CreateInstance(k * 20.0f, k * 20.0f, object));
        made.push_back(room->CreateInstance(60, 60, child));
    }
    std::vector<int32_t> Active() { return Ids(room->active); }
    std::vector<int32_t> Sleeping() { return Ids(room->deactivated); }
    // This reads through the stored pointer, so it is valid only while that instance still exists.
    int32_t Id(int k) { return made[static_cast<size_t>(k)]->id; }

    int32_t object = 0, child = 0;
    CRunningRoom* room = nullptr;
    std::vector<CInstance*> made;
};

// The region (9, 9, 11, 11) runs from 9 to 20 and meets box 0 and box 1 only at their edges, yet
// both count as inside. The gap case runs from 10.5 to 19.5 and meets neither.
TEST_F(RoomActivation, RegionsDecideByBoxAndTouchingCountsAsInside) {
    struct Case {
        const char* name;
        float x, y, w, h;
        bool inside;
        std::vector<int> deactivated;
    };
    const std::vector<Case> cases = {
        {"outside of a region touching two boxes", 9, 9, 11, 11, false, {2, 3}},
        {"inside a region touching two boxes", 9, 9, 11, 11, true, {0, 1}},
        {"outside of an empty corner", 100, 100, 5, 5, false, {0, 1, 2, 3}},
        {"inside everything", -10, -10, 100, 100, true, {0, 1, 2, 3}},
        {"inside a gap", 10.5f, 10.5f, 9, 9, true, {}},
    };
    for (const Case& c : cases) {
        Room_DeactivateRegion(room, Room_MakeRegion(c.x, c.y, c.w, c.h), c.inside, nullptr, false);
        Instance_ApplyPendingLists();
        std::vector<int32_t> expected;
        for (int k : c.deactivated) expected.push_back(Id(k));
        std::vector<int32_t> got = Sleeping();
        // Only membership matters here, so the list is sorted; the expected ids already rise with
        // k.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected) << c.name;
        // The total stays at four, so no instance is lost between the lists or held twice.
        EXPECT_EQ(room->active.count + room->deactivated.count, 4) << c.name;
        // Each case must begin with everything active, otherwise the next one would inherit the
        // sleepers of this one.
        Room_ActivateAll(room);
        Instance_ApplyPendingLists();
        EXPECT_EQ(room->active.count, 4) << c.name;
    }
}

TEST_F(RoomActivation, NotMeKeepsTheCallerActive) {
    // The region covers all four instances, so the caller is spared only because the last argument
    // is true. The DeactivateAll call below passes the same caller with false and takes it too.
    Room_DeactivateRegion(room, Room_MakeRegion(-100, -100, 500, 500), true, made[1], true);
    Instance_ApplyPendingLists();
    EXPECT_EQ(Active(), (std::vector<int32_t>{Id(1)}));
    Room_DeactivateAll(room, made[1], false);
    Instance_ApplyPendingLists();
    EXPECT_EQ(room->active.count, 0);
    // Deactivated instances also leave the list of their object, not just the room's active list.
    EXPECT_EQ(table.objects[static_cast<size_t>(object)].instances.size(), 0u);
}

TEST_F(RoomActivation, ActivateRegionTestsSpritelessInstancesByPosition) {
    Room_DeactivateAll(room, nullptr, false);
    Instance_ApplyPendingLists();
    // The point instance sits at (60, 60); its one-pixel box would be the same, but a region
    // ending at 59.5 leaves the point out while touching 60 takes it in.
    Room_ActivateRegion(room, Room_MakeRegion(50, 50, 9.5f, 9.5f), true);
    Instance_ApplyPendingLists();
    EXPECT_TRUE(Active().empty());
    // This region runs from 35 to 60: it meets box 2 at [40..49] and just reaches the point at 60.
    // Boxes 0 and 1 end at 9 and 29 and stay asleep.
    Room_ActivateRegion(room, Room_MakeRegion(35, 35, 25, 25), true);
    Instance_ApplyPendingLists();
    EXPECT_EQ(Active(), (std::vector<int32_t>{Id(2), Id(3)}));
    // Each object lists only its own instances, so the reactivated child is counted under the
    // child and not under its parent.
    EXPECT_EQ(table.objects[static_cast<size_t>(object)].instances.size(), 1u);
    EXPECT_EQ(table.objects[static_cast<size_t>(child)].instances.size(), 1u);
}

TEST_F(RoomActivation, ByObjectTakesDescendantsAndById) {
    // The child's instance goes to sleep as well, because naming an object includes its
    // descendants. Naming the child afterwards wakes only that one.
    Room_DeactivateObject(room, object);
    Instance_ApplyPendingLists();
    EXPECT_TRUE(Active().empty());
    Room_ActivateObject(room, child);
    Instance_ApplyPendingLists();
    EXPECT_EQ(Active(), (std::vector<int32_t>{Id(3)}));
    // The same argument also accepts an instance id, which wakes that single instance and no
    // others of its object.
    Room_ActivateObject(room, Id(0));
    Instance_ApplyPendingLists();
    EXPECT_EQ(Active(), (std::vector<int32_t>{Id(3), Id(0)})); // equal depths: the newest last
    // Marked instances are left alone.
    made[1]->marked = 1;
    // Here -3 addresses every instance, but the marked one stays asleep, so only the remaining
    // sleeper joins the list.
    Room_ActivateObject(room, -3);
    Instance_ApplyPendingLists();
    EXPECT_EQ(Active(), (std::vector<int32_t>{Id(3), Id(0), Id(2)}));
}

TEST_F(RoomActivation, DeactivatedInstancesAreRemovedFromTheirList) {
    Room_DeactivateObject(room, Id(0));
    Instance_ApplyPendingLists();
    made[0]->marked = 1;
    // The instance sleeps, so it has to be taken out of the deactivated list; the three active
    // ones stay. made[0] must not be used after this call.
    room->RemoveInstance(made[0]);
    EXPECT_TRUE(Sleeping().empty());
    EXPECT_EQ(room->active.count, 3);
    EXPECT_EQ(CInstance::Find(Id(1)), made[1]);
}

} // namespace
