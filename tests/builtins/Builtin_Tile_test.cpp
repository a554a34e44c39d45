// Tile built-ins on the current room: ids, getters and setters with their reports, layers named
// by exact float depths, the point test with its half-open boxes, and the id arrays.
#include "Draw_TestSupport.h"

#include "world/Room_Main.h"

#include <memory>

namespace {

// Drives the tile built-ins by script name through the table from Tile_Builtins, with a fresh room
// made current for each test and one empty background for the tiles to use. Tests create tiles
// with Add, change them by id or by depth, and read the outcome back through the getters, Ids and
// the collected report text. The room is shared state behind the calls, so it has to be current
// before the first tile is added.
class TileBuiltins : public draw_test::DrawBuiltinTest {
protected:
    void SetUp() override {
        DrawBuiltinTest::SetUp();
        m_room = std::make_unique<CRunningRoom>();
        Room_SetCurrent(m_room.get());
        m_background = Background_AddEmpty();
    }
    // The current-room pointer is cleared before the room is destroyed, so it never points at a
    // freed room.
    void TearDown() override {
        Room_SetCurrent(nullptr);
        m_room.reset();
        DrawBuiltinTest::TearDown();
    }
    // Takes the tile's image from the background's top left corner; the result is the new tile's
    // id, or -1 when tile_add refuses.
    double Add(double x, double y, double depth, double width = 16, double height = 16) {
        return CallNumber(m_list, "tile_add",
                          draw_test::Numbers({double(m_background), 0, 0, width, height, x, y, depth}));
    }
    double Get(const char* name, double id) { return CallNumber(m_list, name, draw_test::Numbers({id})); }
    // Flattens both result shapes into one vector. A number n becomes the single entry -1000 - n,
    // so the number 0 reads as {-1000} and can't be mistaken for the array [0], which reads as
    // {0}. Elements are copied out before the value is freed.
    std::vector<double> Ids(const char* name, std::vector<double> args) {
        RValue value = Call(m_list, name, draw_test::Numbers(args));
        std::vector<double> out;
        if (value.kind == VALUE_REAL) out.push_back(-1000 - value.real); // a number, not an array
        for (int32_t i = 0; i < RValue_ArrayRowLength(value, 0); ++i)
            out.push_back(RefArray_ElementPtr(value, i)->real);
        RValue_Free(value);
        return out;
    }

    const BuiltinImplList m_list = Tile_Builtins();
    std::unique_ptr<CRunningRoom> m_room;
    int32_t m_background = -1;
};

TEST_F(TileBuiltins, NewTileHasItsPlaceAndDefaults) {
    const double id = Add(32, 48, 1000);
    ASSERT_GE(id, 0);
    const struct {
        const char* name;
        double value;
    } cases[] = {{"tile_get_x", 32},
                 {"tile_get_y", 48},
                 {"tile_get_width", 16},
                 {"tile_get_height", 16},
                 {"tile_get_depth", 1000},
                 {"tile_get_xscale", 1},
                 {"tile_get_yscale", 1},
                 {"tile_get_alpha", 1},
                 {"tile_get_visible", 1},
                 {"tile_get_blend", 0xFFFFFF},
                 {"tile_get_background", double(m_background)},
                 {"tile_exists", 1}};
    for (const auto& c : cases) EXPECT_EQ(Get(c.name, id), c.value) << c.name;
    EXPECT_NE(Add(0, 0, 1000), id);
    EXPECT_EQ(CallNumber(m_list, "tile_get_count", {}), 2);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(TileBuiltins, SettersChangeWhatGettersRead) {
    const double id = Add(0, 0, 5);
    // The rows run in order on one tile, and a getter reads back one component of what its setter
    // wrote. A visibility of 0.4 reads back as 0, alpha is not clamped to 1, and background 99 is
    // stored without a report.
    const struct {
        const char* setter;
        std::vector<double> values;
        const char* getter;
        double read;
    } cases[] = {
        {"tile_set_position", {7.5, 9}, "tile_get_y", 9},
        {"tile_set_region", {1, 2, 3, 4}, "tile_get_top", 2},
        {"tile_set_region", {1, 2, 3, 4}, "tile_get_height", 4},
        {"tile_set_depth", {-3.5}, "tile_get_depth", -3.5},
        {"tile_set_scale", {2, -1}, "tile_get_yscale", -1},
        {"tile_set_blend", {0x123456}, "tile_get_blend", 0x123456},
        {"tile_set_alpha", {1.5}, "tile_get_alpha", 1.5},
        {"tile_set_visible", {0.4}, "tile_get_visible", 0},
        {"tile_set_background", {99}, "tile_get_background", 99},
    };
    for (const auto& c : cases) {
        std::vector<double> args = {id};
        args.insert(args.end(), c.values.begin(), c.values.end());
        Run(m_list, c.setter, args);
        EXPECT_EQ(Get(c.getter, id), c.read) << c.setter;
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(TileBuiltins, MissingTilesAndBackgroundsAreReported) {
    const double id = Add(32, 48, 1000);
    Run(m_list, "tile_delete", {id});
    // tile_exists answers 0 for a deleted id without reporting, whereas a getter returns 0 and
    // reports.
    EXPECT_EQ(Get("tile_exists", id), 0);
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(Get("tile_get_x", id), 0);
    EXPECT_TRUE(Reported("Tile does not exist."));
    // Report text accumulates, so it is cleared before the next step to let the count of one
    // belong to that step alone.
    m_consoles.error.text.clear();
    Run(m_list, "tile_set_position", {id, 1, 1});
    EXPECT_EQ(Reports().size(), 1u);
    m_consoles.error.text.clear();
    EXPECT_EQ(CallNumber(m_list, "tile_add", draw_test::Numbers({double(m_background + 3), 0, 0, 1, 1, 0, 0, 0})), -1);
    EXPECT_TRUE(Reported("Background does not exist."));
    // The first tile was deleted and the refused tile_add left nothing behind.
    EXPECT_EQ(CallNumber(m_list, "tile_get_count", {}), 0);
}

TEST_F(TileBuiltins, LayerFindUsesHalfOpenBoxesAndTheNearestCentre) {
    const double a = Add(32, 48, 1000);
    const double mirrored = Add(32, 100, 1000);
    Run(m_list, "tile_set_scale", {mirrored, -1, 1}); // covers x 16 to 32
    // Covers x 0 to 64 and y 40 to 104, centre (32, 72). Tile a covers 32 to 48 and 48 to 64,
    // centre (40, 56), so at (40, 50) a is 6 away and this one about 23.
    const double big = Add(0, 40, 1000, 64, 64);
    const double other = Add(32, 48, 7);
    const struct {
        double depth, x, y, found;
    } cases[] = {
        {1000, 40, 50, a},   // inside a and big; a's centre is nearer
        {1000, 48, 50, big}, // a's right edge is outside it
        {1000, 20, 104, mirrored}, {1000, 32, 103, big}, {1000, 20, 120, -1},
        {7, 33, 49, other},        {6.999f, 33, 49, -1}, {1000, 70, 50, -1},
    };
    // At (20, 104) the big tile's bottom edge is already outside, leaving the mirrored one; at
    // (32, 103) the mirrored tile's right edge is outside, leaving the big one. Depth 6.999 finds
    // nothing, since depths must match exactly.
    for (const auto& c : cases)
        EXPECT_EQ(CallNumber(m_list, "tile_layer_find", draw_test::Numbers({c.depth, c.x, c.y})), c.found)
            << c.depth << " " << c.x << "," << c.y;
}

TEST_F(TileBuiltins, IdArraysAndLayerOperations) {
    EXPECT_EQ(Ids("tile_get_ids", {}), std::vector<double>{-1000});           // no tiles: the number 0
    EXPECT_EQ(Ids("tile_get_ids_at_depth", {5}), std::vector<double>{-1000}); // likewise
    const double a = Add(0, 0, 1000), b = Add(10, 0, 20), c = Add(20, 0, 1000);
    EXPECT_EQ(Ids("tile_get_ids", {}), (std::vector<double>{a, b, c}));
    EXPECT_EQ(Ids("tile_get_ids_at_depth", {1000}), (std::vector<double>{a, c}));
    EXPECT_EQ(Ids("tile_get_ids_at_depth", {5}), std::vector<double>{0}); // none of that depth: [0]
    // The index counts from 0 in creation order, and an index past the last tile gives -1.
    EXPECT_EQ(CallNumber(m_list, "tile_get_id", {make_real(1)}), b);
    EXPECT_EQ(CallNumber(m_list, "tile_get_id", {make_real(3)}), -1);
    // Moves a from (0, 0) to (5, -2) and c from (20, 0) to (25, -2); b lies at depth 20 and stays.
    Run(m_list, "tile_layer_shift", {1000, 5, -2});
    EXPECT_EQ(Get("tile_get_x", c), 25);
    EXPECT_EQ(Get("tile_get_y", a), -2);
    EXPECT_EQ(Get("tile_get_x", b), 10);
    Run(m_list, "tile_layer_hide", {1000});
    EXPECT_EQ(Get("tile_get_visible", a), 0);
    EXPECT_EQ(Get("tile_get_visible", b), 1);
    Run(m_list, "tile_layer_depth", {1000, 10});
    EXPECT_EQ(Ids("tile_get_ids_at_depth", {1000}), std::vector<double>{0});
    EXPECT_EQ(Ids("tile_get_ids_at_depth", {10}), (std::vector<double>{a, c}));
    // After the shift c covers x 25 to 41 and y -2 to 14, which holds (26, 1), while a ends at x
    // 21 and survives.
    Run(m_list, "tile_layer_delete_at", {10, 26, 1});
    EXPECT_EQ(Ids("tile_get_ids", {}), (std::vector<double>{a, b}));
    Run(m_list, "tile_layer_delete", {10});
    EXPECT_EQ(Ids("tile_get_ids", {}), std::vector<double>{b});
    // An argument where none belongs is refused.
    EXPECT_EQ(Ids("tile_get_ids", {1}), std::vector<double>{-1000});
    EXPECT_TRUE(Reported("Incorrect argument count"));
}

} // namespace
