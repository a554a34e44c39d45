// The tilemap, tile data word and tile element built-ins over a running writer-built version-2
// room: cells and masks, pixels to cells in single precision, their messages, tile words, tile
// elements, and the sizes and tile sets that would divide by zero or read past a table.
#include "Layer_TestGame.h"

#include <gtest/gtest.h>

namespace {

using layer_test::LayerGame;
using layer_test::N;
using layer_test::Number;
using layer_test::Numbers;
using layer_test::S;

// Calls the tile built-ins by their script names and compares the numbers, the console text and
// the error text they leave. The fixture starts a running room and takes the id of the tilemap
// that layer 2 was loaded with, while NewTilemap makes further ones with the position, tile set
// and size a test needs. Results come back as doubles, so ids and tile words are converted in both
// directions. Many tests build on cells or masks that their earlier lines have set, so the order
// of the calls matters.
class TilemapBuiltinsTest : public layer_test::RunningGameTest {
protected:
    void SetUp() override {
        RunningGameTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this check the
        // line below would follow a room that may not exist.
        if (HasFatalFailure()) return;
        loaded = Layer_FindById(room, 2)->first->id;
    }
    // A tilemap on a new layer with offset `layer_x`.
    double NewTilemap(double layer_x, double x, int32_t tileset, int32_t width, int32_t height) {
        // The tilemap's place in the room is the layer's offset plus its own x, so the layer is
        // made and moved first.
        const double layer = Number("layer_create", {N(0), S("Maps")});
        Number("layer_x", {N(layer), N(layer_x)});
        return Number("layer_tilemap_create", {N(layer), N(x), N(0), N(tileset), N(width), N(height)});
    }

    int32_t loaded = -1;
};

TEST_F(TilemapBuiltinsTest, TileDataWords) {
    // Built-ins take doubles, so the bit word is put together as an integer and converted
    // afterwards.
    const double mirror_flip_5 = double(TILE_MIRROR | TILE_FLIP | 5);
    // The tile index takes the low 19 bits: 0x7FFFF reads back as 524287, while 0x80000 has none
    // of them set and counts as empty even though the word is not zero. Setting an index or
    // emptying a tile leaves the mirror and flip bits alone. A flag argument is true only above
    // 0.5, so 0.5 leaves flip off and 0.51 turns it on.
    const struct {
        const char* name;
        std::vector<double> args;
        double expected;
    } cases[] = {
        {"tile_set_index", {mirror_flip_5, 7}, double(TILE_MIRROR | TILE_FLIP | 7)},
        {"tile_get_index", {double(0x7FFFF)}, 524287},
        {"tile_get_index", {double(0x80000)}, 0},
        {"tile_get_empty", {double(0x80000)}, 1},
        {"tile_get_empty", {1}, 0},
        {"tile_set_empty", {mirror_flip_5}, double(TILE_MIRROR | TILE_FLIP)},
        {"tile_set_flip", {1, 0.5}, 1},
        {"tile_set_flip", {1, 0.51}, double(TILE_FLIP | 1)},
        {"tile_set_mirror", {1, 1}, double(TILE_MIRROR | 1)},
        {"tile_set_rotate", {double(TILE_ROTATE | 1), 0}, 1},
        {"tile_get_flip", {double(TILE_FLIP)}, 1},
        {"tile_get_mirror", {double(TILE_FLIP)}, 0},
        {"tile_get_rotate", {double(TILE_ROTATE | 3)}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RValue> args;
        for (double a : c.args) args.push_back(N(a));
        EXPECT_EQ(Number(c.name, std::move(args)), c.expected);
    }
}

TEST_F(TilemapBuiltinsTest, CellsAreSetAndReadInsideTheGridOnlyAndTestedAgainstTheTileSet) {
    EXPECT_EQ(Number("tilemap_get_width", {N(loaded)}), 10);
    EXPECT_EQ(Number("tilemap_get_height", {N(loaded)}), 8);
    EXPECT_EQ(Number("tilemap_get_tileset", {N(loaded)}), layer_test::kTileset);
    EXPECT_EQ(Number("tilemap_get_tile_width", {N(loaded)}), 16);
    // Column 9 and row 7 are the last cell of the 10 by 8 grid.
    EXPECT_EQ(Number("tilemap_set", {N(loaded), N(double(TILE_FLIP | 3)), N(9), N(7)}), 1);
    EXPECT_EQ(Number("tilemap_get", {N(loaded), N(9), N(7)}), double(TILE_FLIP | 3));
    EXPECT_EQ(Number("tilemap_set", {N(loaded), N(1), N(10), N(0)}), 0) << "the cell (width, 0)";
    // A read outside the grid gives -1, where a refused write gives 0.
    EXPECT_EQ(Number("tilemap_get", {N(loaded), N(-1), N(0)}), -1);
    EXPECT_EQ(Debug().find("tilemap_set() - "), std::string::npos) << "outside the grid is refused quietly";
    // Unlike a cell outside the grid, a tile index the tile set does not have is reported on the
    // console. Index 3 was accepted above, and 4 is already too high.
    EXPECT_EQ(Number("tilemap_set", {N(loaded), N(4), N(0), N(0)}), 0);
    EXPECT_NE(Debug().find("tilemap_set() - tile index outside tile set size\n"), std::string::npos);
    EXPECT_EQ(Number("tilemap_get", {N(loaded), N(0), N(0)}), 1) << "the stored word did not change";
    // The index is tested through the masks: with the mirror bit masked away the word is fine.
    EXPECT_EQ(Number("tilemap_set", {N(loaded), N(double(TILE_MIRROR | 2)), N(0), N(0)}), 1);
    // Clearing returns -1 on success as well, so its effect is checked by reading a cell that was
    // not written before.
    EXPECT_EQ(Number("tilemap_clear", {N(loaded), N(2)}), -1);
    EXPECT_EQ(Number("tilemap_get", {N(loaded), N(5), N(5)}), 2);
}

TEST_F(TilemapBuiltinsTest, MasksAreUnsignedAndAppliedWhereWordsAreUsed) {
    EXPECT_EQ(Number("tilemap_get_global_mask"), double(TILE_DEFAULT_MASK));
    EXPECT_EQ(Number("tilemap_get_mask", {N(loaded)}), double(TILE_DEFAULT_MASK));
    EXPECT_EQ(Number("tilemap_set_mask", {N(loaded), N(4294967295.0)}), -1);
    // With all 32 bits set, the mask must read back as 4294967295; taken as a signed number it
    // would be -1, the same as a failure.
    EXPECT_EQ(Number("tilemap_get_mask", {N(loaded)}), 4294967295.0);
    // Bit 31 is still cleared by the default global mask: an index 3 | bit 31 word (given as the
    // signed integer it is) tests as 3.
    EXPECT_EQ(Number("tilemap_set", {N(loaded), N(double(int32_t(0x80000003u))), N(0), N(0)}), 1);
    // Masks apply when the index is tested, not when the word is stored, so the top bit comes
    // back.
    EXPECT_EQ(Number("tilemap_get", {N(loaded), N(0), N(0)}), double(0x80000003u)) << "stored unmasked";
    EXPECT_EQ(Number("tilemap_set_global_mask", {N(double(0x3))}), -1);
    EXPECT_EQ(Number("tilemap_get_global_mask"), 3);
    // 7 & 3 = 3, an index the tile set has. Without the mask, 7 would be refused.
    EXPECT_EQ(Number("tilemap_set", {N(loaded), N(7), N(1), N(0)}), 1) << "7 & 3 is inside the tile set";
    Number("tilemap_set_mask", {N(987654), N(1)});
    EXPECT_NE(Debug().find("tilemap_set_mask() - couldn't find specified tilemap\n"), std::string::npos);
}

TEST_F(TilemapBuiltinsTest, PixelsMapToCellsInSinglePrecision) {
    // A tilemap at x 100 on a layer with x offset 20, tiles 16 wide.
    const double map = NewTilemap(20, 100, layer_test::kTileset, 4, 2);
    // The map starts at 20 + 100 = 120. Pixel 135.9 is 15.9 in, still column 0, and 136 is exactly
    // 16 in, column 1. Pixel 119.99 must give -1 and not be cut toward zero into column 0. Pixel
    // 184 would be column 4, one past the width, and is outside too.
    const struct {
        double x;
        double column;
    } cases[] = {{120, 0}, {135.9, 0}, {136, 1}, {119.99, -1}, {183.99, 3}, {184, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(Number("tilemap_get_cell_x_at_pixel", {N(map), N(c.x), N(0)}), c.column);
    }
    EXPECT_EQ(Number("tilemap_get_cell_y_at_pixel", {N(map), N(130), N(17)}), 1);
    // (140 - 120) / 16 = 1.25 and 20 / 16 = 1.25 both fall into cell 1. The read below uses
    // another pixel of the same cell, 21 by 31 into the map.
    EXPECT_EQ(Number("tilemap_set_at_pixel", {N(map), N(3), N(140), N(20)}), 1);
    EXPECT_EQ(Number("tilemap_get", {N(map), N(1), N(1)}), 3);
    EXPECT_EQ(Number("tilemap_get_at_pixel", {N(map), N(141), N(31)}), 3);
    // Left of the map the write is refused without a message, whereas index 9 inside the map is
    // refused with one.
    EXPECT_EQ(Number("tilemap_set_at_pixel", {N(map), N(3), N(119.99), N(0)}), 0);
    EXPECT_EQ(Number("tilemap_set_at_pixel", {N(map), N(9), N(120), N(0)}), 0);
    EXPECT_NE(Debug().find("tilemap_set_at_pixel() - tile index outside tile set count\n"), std::string::npos);
}

TEST_F(TilemapBuiltinsTest, NearTheRightEdgeTheCellColumnCanReachTheWidthWhileTheCellReadsTheLastColumn) {
    // Tiles 3 wide: f32(1 / 3) x 14.999999 comes out as 5.0 in single precision.
    const double map = NewTilemap(0, 0, layer_test::kNarrowTileset, 5, 1);
    // Only the last of the five columns is given a tile, so reading 2 below shows which cell was
    // used.
    Number("tilemap_set", {N(map), N(2), N(4), N(0)});
    // Rounding makes the column equal to the width, one past the last valid one. The lookup of the
    // cell itself has to hold it at column 4, or it would read past the end of the row.
    EXPECT_EQ(Number("tilemap_get_cell_x_at_pixel", {N(map), N(14.999999), N(0)}), 5);
    EXPECT_EQ(Number("tilemap_get_at_pixel", {N(map), N(14.999999), N(0)}), 2);
    // Both pixels lie in column 2: 7 / 3 = 2.33 and 7.5 / 3 = 2.5.
    EXPECT_EQ(Number("tilemap_get_cell_x_at_pixel", {N(map), N(7), N(0)}),
              Number("tilemap_get_cell_x_at_pixel", {N(map), N(7.5), N(0)}));
}

TEST_F(TilemapBuiltinsTest, MessagesOfMissingTilemapsCellsAndTileSets) {
    // An element that exists but is not a tilemap must be treated like an unknown id.
    const double sprite = Layer_FindById(room, 3)->last->id;
    // With no cells at all this map fails in a different way from a missing one: most calls report
    // a corrupted element, while tilemap_set prints a line about its size.
    const double empty = NewTilemap(0, 0, layer_test::kTileset, 0, 0);
    // Tile set 77 does not exist. The map can still be made, and the error comes later, from calls
    // that need the tile size.
    const double orphan = NewTilemap(0, 0, 77, 2, 2);
    // A null console or dialog text means that this channel must stay empty. The setters answer 0
    // on failure and the getters -1.
    const struct {
        const char* name;
        std::vector<double> args;
        const char* console;
        const char* dialog;
        double result;
    } cases[] = {
        {"tilemap_set", {sprite, 1, 0, 0}, "tilemap_set() - couldn't find specified tilemap\n", nullptr, 0},
        {"tilemap_set", {empty, 1, 0, 0}, "tilemap_set() - tilemap is 0 by 0, not setting anything\n", nullptr, 0},
        {"tilemap_get", {sprite, 0, 0}, "tilemap_get() - couldn't find specified tilemap\n", nullptr, -1},
        {"tilemap_get", {empty, 0, 0}, nullptr, "tilemap_get() - tilemap element corrupted", -1},
        {"tilemap_clear", {empty, 0}, nullptr, "tilemap_clear() - tilemap element corrupted", -1},
        {"tilemap_get_frame", {sprite}, "tilemap_get_frame() - couldn't find specified tilemap\n", nullptr, -1},
        {"tilemap_get_at_pixel",
         {sprite, 0, 0},
         "tilemap_get_at_pixel() - couldn't find specified tilemap\n",
         nullptr,
         -1},
        {"tilemap_get_at_pixel", {empty, 0, 0}, nullptr, "tilemap_get_at_pixel() - tilemap element corrupted", -1},
        {"tilemap_get_at_pixel",
         {orphan, 0, 0},
         nullptr,
         "tilemap_get_at_pixel() - could not find tileset for this map",
         -1},
        {"tilemap_get_cell_x_at_pixel",
         {orphan, 0, 0},
         nullptr,
         "tilemap_get_cell_x_at_pixel() - could not find tileset for this map",
         -1},
        {"tilemap_get_cell_y_at_pixel",
         {empty, 0, 0},
         nullptr,
         "tilemap_get_cell_y_at_pixel() - tilemap element corrupted",
         -1},
        {"tilemap_set_at_pixel", {empty, 1, 0, 0}, nullptr, "tilemap_set_at_pixel() - tilemap element corrupted\n", 0},
        {"tilemap_set_at_pixel",
         {orphan, 1, 0, 0},
         nullptr,
         "tilemap_set_at_pixel() - could not find tileset for this map\n",
         0},
        {"tilemap_get_tile_width",
         {orphan},
         nullptr,
         "tilemap_get_tile_width() - could not find tileset for this map",
         -1},
        {"tilemap_get_tile_height",
         {orphan},
         nullptr,
         "tilemap_get_tile_height() - could not find tileset for this map",
         -1},
        {"draw_tilemap", {sprite, 0, 0}, "draw_tilemap() - couldn't find specified tilemap\n", nullptr, -1},
        {"draw_tilemap", {empty, 0, 0}, nullptr, "draw_tilemap() - tilemap element corrupted", -1},
        {"draw_tile", {77, 1, 0, 0, 0}, "draw_tile() - couldn't find specified tilemap\n", nullptr, -1},
        {"draw_tile", {0, 4, 0, 0, 0}, "draw_tile() - tile index outside tile set count\n", nullptr, -1},
        {"layer_tilemap_get_id", {77}, "layer_tilemap_get_id() - specified tilemap not found\n", nullptr, -1},
        {"layer_tilemap_exists",
         {77, double(loaded)},
         "layer_tilemap_exists() - specified tilemap not found\n",
         nullptr,
         0},
        {"layer_tilemap_create",
         {77, 0, 0, 0, 1, 1},
         "layer_tilemap_create() - could not find specified layer in current room\n",
         nullptr,
         -1},
        {"layer_tile_create",
         {77, 0, 0, 0, 0, 0, 1, 1},
         "layer_tile_create() - could not find specified layer in current room\n",
         nullptr,
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + (c.console ? c.console : c.dialog));
        // Both texts are cleared for each case because they are compared whole. A message left
        // over from the case before, or a second one on the wrong channel, would fail the test,
        // and so would a newline too many or too few.
        game->console.debug.text.clear();
        Error_SetLastText("");
        std::vector<RValue> args;
        for (double a : c.args) args.push_back(N(a));
        EXPECT_EQ(Number(c.name, std::move(args)), c.result);
        EXPECT_EQ(Debug(), c.console != nullptr ? c.console : "");
        EXPECT_EQ(LastError(), c.dialog != nullptr ? c.dialog : "");
    }
}

TEST_F(TilemapBuiltinsTest, TilemapsAreFoundThroughTheirLayersNameAndMadeWithZeroedCellsOfTheirOwn) {
    EXPECT_EQ(Number("layer_tilemap_get_id", {S("Tiles")}), loaded);
    // The element must be on the layer that is asked for: the same id is found on layer 2 and not
    // on layer 3.
    EXPECT_EQ(Number("layer_tilemap_exists", {N(2), N(loaded)}), 1);
    EXPECT_EQ(Number("layer_tilemap_exists", {N(3), N(loaded)}), 0);
    const double map = NewTilemap(0, 12.5, layer_test::kTileset, 3, 2);
    EXPECT_EQ(Number("tilemap_get_x", {N(map)}), 12.5);
    // The last cell of the 3 by 2 map is read to show that the zeroing reaches the end.
    EXPECT_EQ(Number("tilemap_get", {N(map), N(2), N(1)}), 0);
    // The cast relies on the id belonging to a tilemap, which NewTilemap has just made.
    EXPECT_TRUE(static_cast<CLayerTilemapElement*>(Layer_FindElement(room, int32_t(map)))->cells_owned);
    // Setters return -1 whether or not they changed anything, so the result alone proves little;
    // the tile set is therefore read back below.
    EXPECT_EQ(Number("tilemap_x", {N(map), N(4)}), -1);
    EXPECT_EQ(Number("tilemap_tileset", {N(map), N(1)}), -1);
    EXPECT_EQ(Number("tilemap_get_tileset", {N(map)}), 1);
    EXPECT_EQ(Number("layer_tilemap_destroy", {N(map)}), -1);
    EXPECT_EQ(Layer_FindElement(room, int32_t(map)), nullptr);
}

TEST_F(TilemapBuiltinsTest, ImpossibleTilemapSizesAreRefusedWithAConsoleLine) {
    const double layer = Number("layer_create", {N(0)});
    // 100000 by 100000 is 10,000,000,000 cells, more than a 32-bit count can hold, so the product
    // has to be refused as well as negative sides.
    for (auto size : {std::pair<double, double>{-1, 5}, {5, -1}, {100000, 100000}}) {
        SCOPED_TRACE(size.first);
        EXPECT_EQ(Number("layer_tilemap_create", {N(layer), N(0), N(0), N(0), N(size.first), N(size.second)}), -1);
    }
    EXPECT_NE(Debug().find("layer_tilemap_create() - a tilemap of -1 by 5 cells cannot be made\n"), std::string::npos);
    // A refused size must leave no half-made element on the layer.
    EXPECT_EQ(Layer_FindById(room, int32_t(layer))->count, 0);
}

TEST_F(TilemapBuiltinsTest, TileElementsAndTheirFields) {
    const double tile =
        Number("layer_tile_create", {N(5), N(1), N(2), N(layer_test::kSpriteRed), N(3), N(4), N(8), N(9)});
    ASSERT_GE(tile, 0);
    // The region is the last four arguments of the creation call: left, top, width and height.
    EXPECT_EQ(Numbers("layer_tile_get_region", {N(tile)}), (std::vector<double>{3, 4, 8, 9}));
    EXPECT_EQ(Number("layer_tile_region", {N(tile), N(0), N(1), N(2), N(3)}), -1);
    EXPECT_EQ(Numbers("layer_tile_get_region", {N(tile)}), (std::vector<double>{0, 1, 2, 3}));
    // A script that expects four values has to check for this, since an unknown tile gives a
    // single -1.
    EXPECT_EQ(Number("layer_tile_get_region", {N(987654)}), -1) << "a number, not an array";
    EXPECT_EQ(Number("layer_tile_get_visible", {N(tile)}), 1);
    EXPECT_EQ(Number("layer_tile_visible", {N(tile), N(0)}), -1);
    EXPECT_EQ(Number("layer_tile_get_visible", {N(tile)}), 0);
    // Visibility takes 0.3 as true, unlike the tile word flags, where 0.5 still counts as false.
    Number("layer_tile_visible", {N(tile), N(0.3)});
    EXPECT_EQ(Number("layer_tile_get_visible", {N(tile)}), 1);
    // A new tile has all bits of its blend colour set, read back as an unsigned number.
    EXPECT_EQ(Number("layer_tile_get_blend", {N(tile)}), 4294967295.0);
    // The fraction is cut off, not rounded, which would give 65281.
    Number("layer_tile_blend", {N(tile), N(65280.9)});
    EXPECT_EQ(Number("layer_tile_get_blend", {N(tile)}), 65280);
    // Each setter is paired with the getter that must return its value. The values include
    // negatives and 0.25, which a single-precision field holds exactly, so a plain comparison is
    // enough.
    const struct {
        const char* setter;
        const char* getter;
        double value;
    } cases[] = {{"layer_tile_change", "layer_tile_get_sprite", 1},  {"layer_tile_xscale", "layer_tile_get_xscale", 2},
                 {"layer_tile_yscale", "layer_tile_get_yscale", -1}, {"layer_tile_alpha", "layer_tile_get_alpha", 0.25},
                 {"layer_tile_x", "layer_tile_get_x", 99},           {"layer_tile_y", "layer_tile_get_y", -4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setter);
        EXPECT_EQ(Number(c.setter, {N(tile), N(c.value)}), -1);
        EXPECT_EQ(Number(c.getter, {N(tile)}), c.value);
    }
    const double sprite = Layer_FindById(room, 3)->last->id;
    // With one argument the element's type is not looked at, so a sprite element counts. With two,
    // the type and the layer must both fit.
    EXPECT_EQ(Number("layer_tile_exists", {N(sprite)}), 1) << "one argument: any element";
    EXPECT_EQ(Number("layer_tile_exists", {N(3), N(sprite)}), 0) << "two arguments: a tile element of that layer";
    EXPECT_EQ(Number("layer_tile_exists", {N(5), N(tile)}), 1);
}

} // namespace
