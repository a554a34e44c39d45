// Layers read from the layer records of writer-built version-2 rooms, the running room made as a
// copy of them at room start, copies between rooms, and layer records that are damaged.
#include "Layer_TestGame.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>

namespace {

using layer_test::Elements;
using layer_test::LayerGame;
using layer_test::LayerIds;
using layer_test::N;
using layer_test::Number;
using layer_test::S;

// Gives each test both forms of room 0: `resource`, as loaded from its records, and the inherited
// `room`, the running copy made from it at room start. Most tests compare the two or change one
// and look at the other.
class LayerLoadTest : public layer_test::RunningGameTest {
protected:
    void SetUp() override {
        RunningGameTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be checked again here before room 0 is looked up.
        if (HasFatalFailure()) return;
        resource = Room_Data(0);
    }

    CRoom* resource = nullptr;
};

TEST_F(LayerLoadTest, LoadingReversesListsAndTheRunningCopyHoldsRecordOrder) {
    struct Case {
        int32_t layer;
        std::vector<std::string> loaded, running;
    };
    // Loading leaves each element list in reverse record order, and copying reverses it again.
    // Layer 4 is recorded as 100001, 100002, 100003, so the resource lists 100003 first and the
    // running room 100001 first. Layers with one element or none look the same either way.
    const Case cases[] = {
        {4, {"i100003", "i100002", "i100001"}, {"i100001", "i100002", "i100003"}},
        {3, {"sspr_two", "sspr_one", "t30", "t10"}, {"t10", "t30", "sspr_one", "sspr_two"}},
        {1, {"b"}, {"b"}},
        {2, {"m"}, {"m"}},
        {1000, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        EXPECT_EQ(Elements(Layer_FindById(resource, c.layer)), c.loaded);
        EXPECT_EQ(Elements(Layer_FindById(room, c.layer)), c.running);
    }
}

TEST_F(LayerLoadTest, LayersAreInAscendingDepthAndEqualDepthsKeepTheirRecordOrder) {
    // Unlike the elements inside them, the layers themselves are not reversed. Layers 4 and 5
    // share depth 100, so their order here shows that a tie keeps record order.
    EXPECT_EQ(LayerIds(resource), (std::vector<int32_t>{1000, 4, 5, 3, 2, 1, 6}));
    // The running room adds the dynamic layer of depth 50 for the instance on no layer.
    EXPECT_EQ(LayerIds(room), (std::vector<int32_t>{1000, 1001, 4, 5, 3, 2, 1, 6}));
    EXPECT_GE(Layer_Globals().highest_room_layer_id, 1000);
}

TEST_F(LayerLoadTest, RecordFieldsBecomeLayerAndElementFields) {
    const CLayer* tiles = Layer_FindById(room, 2);
    EXPECT_STREQ(tiles->name, "Tiles");
    EXPECT_EQ(tiles->x, 20.0f);
    EXPECT_TRUE(tiles->visible);
    EXPECT_FALSE(tiles->dynamic);

    const auto* background = static_cast<const CLayerBackgroundElement*>(Layer_FindById(room, 1)->first);
    ASSERT_NE(background->data, nullptr);
    EXPECT_EQ(background->data->sprite, layer_test::kSpriteBlue);
    EXPECT_TRUE(background->data->htiled);
    EXPECT_EQ(background->data->blend, 0xFFFFFFu);
    // Alpha is a byte divided by 255, so 128 becomes about 0.502. The sprite element below has
    // 127, about 0.498, which tells the two apart.
    EXPECT_FLOAT_EQ(background->data->alpha, 128.0f / 255.0f);
    EXPECT_EQ(background->data->speed_type, 1);
    EXPECT_STREQ(background->name, "Background");

    const auto* two = static_cast<const CLayerSpriteElement*>(Layer_FindById(room, 3)->last);
    EXPECT_EQ(two->sprite, layer_test::kSpriteBlue);
    EXPECT_EQ(two->x, 70.0f);
    EXPECT_EQ(two->blend, 0x00FF00u);
    EXPECT_FLOAT_EQ(two->alpha, 127.0f / 255.0f);

    const auto* tile = static_cast<const CLayerTileElement*>(Layer_FindById(room, 3)->first);
    EXPECT_TRUE(tile->visible);
    EXPECT_EQ(tile->width, 8);
    EXPECT_EQ(tile->reserved, 0.0f);

    const auto* tilemap = static_cast<const CLayerTilemapElement*>(Layer_FindById(room, 2)->first);
    EXPECT_EQ(tilemap->width, 10);
    EXPECT_EQ(tilemap->height, 8);
    // Cells are indexed as column + row * width. With a width of 10, index 4 is column 4 of row 0.
    EXPECT_EQ(Tilemap_Cell(tilemap, 4), 2u);
    EXPECT_EQ(tilemap->mask, 0x7FFFFFFFu);
}

TEST_F(LayerLoadTest, BackgroundElementsAreFoundThroughTheirLayersName) {
    const CLayerElement* element = Layer_FindById(room, 1)->first;
    // The lookup ignores case: "background" finds the element named "Background". A number is
    // taken as a layer id instead, as the next two calls show.
    EXPECT_EQ(Number("layer_background_get_id", {S("background")}), element->id);
    EXPECT_EQ(Number("layer_background_get_id", {N(1)}), element->id);
    EXPECT_EQ(Number("layer_background_get_id", {N(6)}), -1) << "an unnamed background layer";
}

TEST_F(LayerLoadTest, ALoadedTilemapReadsTheGameDataAndAChangedCellChangesOnlyTheRunningCopy) {
    auto* loaded = static_cast<CLayerTilemapElement*>(Layer_FindById(resource, 2)->first);
    auto* running = static_cast<CLayerTilemapElement*>(Layer_FindById(room, 2)->first);
    EXPECT_FALSE(loaded->cells_owned);
    // The resource's tilemap does not own its cells: the pointer lies inside the loaded image,
    // from its first byte up to but not including its end. A write through it would alter the game
    // data itself, so the running copy must have cells of its own before `tilemap_set` may change
    // them.
    EXPECT_GE(loaded->cells, game->data.image);
    EXPECT_LT(loaded->cells, game->data.image + game->data.size);
    EXPECT_TRUE(running->cells_owned);
    EXPECT_EQ(Number("tilemap_set", {N(running->id), N(3), N(0), N(0)}), 1);
    EXPECT_EQ(Tilemap_Cell(running, 0), 3u);
    EXPECT_EQ(Tilemap_Cell(loaded, 0), 1u);
}

TEST_F(LayerLoadTest, ACopyOfARoomTakesNoMaskAndMakesDynamicLayersOrdinary) {
    auto* tilemap = static_cast<CLayerTilemapElement*>(Layer_FindById(room, 2)->first);
    // The mask is changed first so that the copy can show it was not carried over: the copy has
    // 0x7FFFFFFF, the value a freshly loaded tilemap has. The element id and the cells are carried
    // over.
    tilemap->mask = 0x1234;
    CRoom copy;
    Room_CopyLayers(&copy, room);
    const auto* copied = static_cast<const CLayerTilemapElement*>(Layer_FindById(&copy, 2)->first);
    EXPECT_EQ(copied->mask, 0x7FFFFFFFu);
    EXPECT_EQ(copied->id, tilemap->id);
    EXPECT_EQ(Tilemap_Cell(copied, 5), Tilemap_Cell(tilemap, 5));
    // The running room's dynamic layer at depth 50 is an ordinary layer in the copy: it stays when
    // its last element goes.
    CLayer* dynamic = Layer_FindById(&copy, 1001);
    ASSERT_NE(dynamic, nullptr);
    EXPECT_FALSE(dynamic->dynamic);
    // The count must be exactly 1, or the removal below would not empty the layer and its survival
    // would prove nothing. The same removal from a layer still flagged dynamic would destroy the
    // layer too.
    ASSERT_EQ(dynamic->count, 1);
    Layer_RemoveElementById(&copy, dynamic->first->id, true, false);
    EXPECT_NE(Layer_FindById(&copy, 1001), nullptr);
    // Copying a copy reverses the lists once more.
    EXPECT_EQ(Elements(Layer_FindById(&copy, 4)), (std::vector<std::string>{"i100003", "i100002", "i100001"}));
}

TEST_F(LayerLoadTest, ARoomDuplicateCopiesTheLayersOfTheResource) {
    const int32_t duplicate = Room_Duplicate(0);
    ASSERT_GE(duplicate, 0);
    EXPECT_EQ(LayerIds(Room_Data(duplicate)), LayerIds(resource));
    // The duplicate is made from the resource, whose lists are reversed, so one more reversal
    // gives record order, as in the running room. It has no layer 1001, because that one was added
    // only to the running room.
    EXPECT_EQ(Elements(Layer_FindById(Room_Data(duplicate), 3)),
              (std::vector<std::string>{"t10", "t30", "sspr_one", "sspr_two"}));
}

TEST(LayerLoadFormats, ARoomOfRecordFormat1HasNoLayers) {
    layer_test::GameOptions options;
    options.room_version = 1;
    LayerGame game(options);
    ASSERT_TRUE(game.Start()) << game.data.error;
    EXPECT_EQ(Layer_Manager(Room_Data(0)), nullptr);
    // The instances of a version-2 game still go on layers (dynamic ones, by depth).
    ASSERT_NE(Layer_Manager(Room_Current()), nullptr);
    // With no layer records to place it, the instance can only be on a layer made at run time, so
    // its layer must carry the dynamic flag.
    CInstance* instance = CInstance::Find(100001);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->on_layer, 1);
    EXPECT_TRUE(Layer_FindById(Room_Current(), instance->layer)->dynamic);
}

// --- damaged records ----------------------------------------------------------------------------

struct LayerLoad_Damage {
    // Also becomes the test's name, with each character that is not a letter or digit replaced by
    // an underscore, so two cases must not differ only in such characters.
    const char* what;
    // An index into the record list, not a layer id. In these cases index 1 is layer 2, index 2 is
    // layer 3 and index 3 is layer 4, while `emptied` and `layers` hold ids.
    int32_t layer; // record index in room 0
    std::function<void(std::vector<uint8_t>&, uint32_t record)> apply;
    std::vector<int32_t> layers; // the layer ids that load (in list order)
    int32_t emptied;             // a layer that loads without elements (-1 none)
};

class LayerDamageTest : public ::testing::TestWithParam<LayerLoad_Damage> {};

TEST_P(LayerDamageTest, ADamagedRecordLosesItsElementsWithAConsoleLineAndTheRoomLoads) {
    const LayerLoad_Damage& damage = GetParam();
    std::vector<uint8_t> image = layer_test::BuildGame({});
    // The offset is taken before the damage is applied, since a case may overwrite the list entry
    // it is read from, and before the image is moved into the game. The console line is expected
    // to name this same offset.
    const uint32_t record = layer_test::LayerRecordOffset(image, 0, damage.layer);
    damage.apply(image, record);
    LayerGame game(std::move(image));
    ASSERT_TRUE(game.Start()) << game.data.error;
    CRoom* resource = Room_Data(0);
    EXPECT_EQ(LayerIds(resource), damage.layers);
    if (damage.emptied != -1) {
        ASSERT_NE(Layer_FindById(resource, damage.emptied), nullptr);
        EXPECT_EQ(Layer_FindById(resource, damage.emptied)->count, 0);
        EXPECT_NE(game.console.debug.text.find("Room layers: the layer record at " + std::to_string(record)),
                  std::string::npos)
            << game.console.debug.text;
    }
    // The other layers keep their elements.
    EXPECT_EQ(Elements(Layer_FindById(resource, 3)).size(), damage.emptied == 3 ? 0u : 4u);
}

// List order, by ascending depth. Shared by the cases in which a layer loses its elements but is
// itself still loaded.
const std::vector<int32_t> kLayerLoad_AllLayers = {1000, 4, 5, 3, 2, 1, 6};

// The word at r + 36 depends on the layer's kind: the instance count for an instance layer, the
// offset of the tile list for an asset layer. A case must therefore patch a record of the kind it
// means to damage.
INSTANTIATE_TEST_SUITE_P(
    Records, LayerDamageTest,
    ::testing::Values(
        LayerLoad_Damage{"huge instance count", 3,
                         [](std::vector<uint8_t>& i, uint32_t r) { layer_test::SetImageWord(i, r + 36, 0x40000000); },
                         kLayerLoad_AllLayers, 4},
        LayerLoad_Damage{"tilemap wider than the file", 1,
                         [](std::vector<uint8_t>& i, uint32_t r) { layer_test::SetImageWord(i, r + 40, 100000); },
                         kLayerLoad_AllLayers, 2},
        LayerLoad_Damage{"tilemap of negative height", 1,
                         [](std::vector<uint8_t>& i, uint32_t r) { layer_test::SetImageWord(i, r + 44, 0xFFFFFFFF); },
                         kLayerLoad_AllLayers, 2},
        LayerLoad_Damage{"tilemap whose cell count overflows", 1,
                         [](std::vector<uint8_t>& i, uint32_t r) {
                             // 0x10000 * 0x10001 is 0x100010000, which cut to 32 bits leaves
                             // 0x10000, or 65536 cells. A size check done in 32 bits would see
                             // that far smaller number, so the product has to be checked at full
                             // width.
                             layer_test::SetImageWord(i, r + 40, 0x10000);
                             layer_test::SetImageWord(i, r + 44, 0x10001);
                         },
                         kLayerLoad_AllLayers, 2},
        LayerLoad_Damage{"tile list outside the file", 2,
                         [](std::vector<uint8_t>& i, uint32_t r) { layer_test::SetImageWord(i, r + 36, 0xFFFFFF00); },
                         kLayerLoad_AllLayers, 3},
        LayerLoad_Damage{"sprite record name outside the file", 2,
                         [](std::vector<uint8_t>& i, uint32_t r) {
                             // Follows three levels: the record's word at + 40 leads to the sprite
                             // list, the word at + 4 in that list to its first sprite record, and
                             // that record's first word is the name offset, set here to 10 bytes
                             // past the end of the image. One bad sprite empties the whole layer,
                             // its tiles included.
                             const uint32_t sprites = layer_test::ImageWord(i, r + 40);
                             const uint32_t sprite = layer_test::ImageWord(i, sprites + 4);
                             layer_test::SetImageWord(i, sprite, static_cast<uint32_t>(i.size() + 10));
                         },
                         kLayerLoad_AllLayers, 3},
        LayerLoad_Damage{"layer record outside the file",
                         4,
                         [](std::vector<uint8_t>& i, uint32_t) {
                             // Skips the count word and four entries to reach the fifth, which
                             // belongs to layer 5. The new offset is 8 bytes before the end, so
                             // the record starts inside the image but cannot fit. With no record
                             // to read, the layer is missing from the list rather than empty.
                             layer_test::SetImageWord(i, layer_test::LayerListOffset(i, 0) + 4 + 4 * 4,
                                                      static_cast<uint32_t>(i.size() - 8));
                         },
                         {1000, 4, 3, 2, 1, 6},
                         -1}),
    [](const ::testing::TestParamInfo<LayerLoad_Damage>& info) {
        std::string name = info.param.what;
        // GoogleTest accepts only letters, digits and underscores in these names. The cast is
        // needed because `isalnum` is undefined for negative `char` values.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(LayerDamage, AListCountBeyondTheChunkLoadsTheLayersThatLieInIt) {
    std::vector<uint8_t> image = layer_test::BuildGame({});
    const uint32_t list = layer_test::LayerListOffset(image, 0);
    // 0x7FFFFFFF is 2147483647, the largest signed 32-bit count, and the console line must print
    // it in decimal. Reading has to stop at the end of the chunk, not at the count, and still keep
    // the valid layers.
    layer_test::SetImageWord(image, list, 0x7FFFFFFF);
    LayerGame game(std::move(image));
    ASSERT_TRUE(game.Start()) << game.data.error;
    EXPECT_NE(game.console.debug.text.find("Room layers: the layer list at " + std::to_string(list) +
                                           ": count 2147483647 runs past the chunk\n"),
              std::string::npos)
        << game.console.debug.text;
    // The first seven records are read as before; the words after the list are not records.
    for (int32_t id : kLayerLoad_AllLayers) EXPECT_NE(Layer_FindById(Room_Data(0), id), nullptr) << id;
}

} // namespace
