// A version-2 room's layers in a saved game, through the program's save hooks: a saved and loaded
// game keeps its layers, elements and changed masks (a sprite element comes back at image index
// 0, particle-system and tile batch elements do not come back), instances find their layers
// again, and a cut or damaged save changes nothing.
#include "Layer_TestGame.h"

#include "ds/Buffer_Object.h"
#include "ds/Buffer_Table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace {

using layer_test::Elements;
using layer_test::LayerGame;
using layer_test::N;
using layer_test::Number;
using layer_test::S;

// Every layer of the current room: id, name, depth, dynamic flag and elements, and where the
// three listed instances are.
std::string LayerSaveTest_Describe() {
    std::string out;
    CRoom* room = Room_Current();
    if (const CLayerManager* m = Layer_Manager(room)) {
        for (const CLayer* layer = m->first; layer != nullptr; layer = layer->next) {
            out += std::to_string(layer->id) + ":" + (layer->name != nullptr ? layer->name : "<none>") + ":" +
                   std::to_string(layer->depth) + (layer->dynamic ? ":dynamic" : "") + " [";
            for (const std::string& e : Elements(layer)) out += e + " ";
            out += "]\n";
        }
    }
    for (int32_t id : {100001, 100002, 100003}) {
        const CInstance* instance = CInstance::Find(id);
        if (instance == nullptr) continue;
        out += std::to_string(id) + " on " + std::to_string(instance->layer) + (instance->deactivated ? " off" : "") +
               "\n";
    }
    return out;
}

class LayerSaveTest : public layer_test::RunningGameTest {
protected:
    void SetUp() override {
        RunningGameTest::SetUp();
        if (HasFatalFailure()) return;
        tilemap = static_cast<CLayerTilemapElement*>(Layer_FindById(room, 2)->first);
    }
    void TearDown() override {
        for (int32_t id : buffers) Buffer_Delete(id);
        RunningGameTest::TearDown();
    }
    int32_t NewBuffer() {
        const int32_t id = Buffer_Create(256, eBuffer_Grow, 1);
        buffers.push_back(id);
        return id;
    }
    IBuffer* Saved() {
        IBuffer* buffer = Buffer_Get(NewBuffer());
        GameSave_Write(buffer);
        return buffer;
    }
    // The first `count` bytes of a buffer, read from the start.
    IBuffer* Prefix(IBuffer* source, int32_t count) {
        IBuffer* to = Buffer_Get(NewBuffer());
        to->WriteBytes(source->GetData(), 1, count);
        to->Seek(0, 0);
        return to;
    }
    // Changes made after a save, so that a load has something to undo.
    void ChangeEverything() {
        Number("layer_destroy", {N(3)});
        Number("layer_create", {N(9), S("later")});
        Number("tilemap_set_mask", {N(tilemap->id), N(1)});
        CInstance::Find(100001)->SetDeactivated(true);
    }

    CLayerTilemapElement* tilemap = nullptr;
    std::vector<int32_t> buffers;
};

TEST_F(LayerSaveTest, ASavedAndLoadedRoomKeepsItsLayersElementsAndChangedMask) {
    Number("tilemap_set_mask", {N(tilemap->id), N(0x1234)});
    Number("tilemap_set", {N(tilemap->id), N(3), N(2), N(1)});
    const double sprite = Layer_FindById(room, 3)->last->id;
    Number("layer_sprite_index", {N(sprite), N(1.5)});
    Number("layer_x", {N(3), N(-7.5)});
    Number("layer_script_begin", {N(3), N(4)});
    // An unnamed layer with a tile, a dynamic layer with a particle system and a tile batch.
    const double unnamed = Number("layer_create", {N(7)});
    Number("layer_tile_create", {N(unnamed), N(1), N(2), N(0), N(0), N(0), N(4), N(4)});
    CLayer* dynamic = Layer_CreateDynamic(room, 8);
    const int32_t dynamic_id = dynamic->id;
    CLayerParticleElement* particles = ElementPool_NewParticleSystem();
    particles->system = 3;
    Layer_AddElement(room, dynamic, particles, true);
    auto* batch = static_cast<CLayerTileBatchElement*>(ElementPool_New(LAYER_ELEMENT_TILE_BATCH));
    Layer_AddElement(room, dynamic, batch, true);
    // Instances moved and deactivated.
    Number("layer_add_instance", {N(5), N(100001)});
    CInstance::Find(100002)->SetDeactivated(true);
    const std::string saved = LayerSaveTest_Describe();
    IBuffer* buffer = Saved();

    ChangeEverything();
    ASSERT_NE(LayerSaveTest_Describe(), saved);
    buffer->Seek(0, 0);
    ASSERT_TRUE(GameLoad_Apply(buffer)) << game->console.debug.text;
    room = Room_Current();

    // The dynamic layer comes back without its particle system and tile batch. The record keeps
    // each kind's elements in their order but not how kinds were interleaved (backgrounds,
    // tilemaps, sprites, then tiles), nor the names of sprite elements.
    std::string expected = saved;
    const auto replace = [&expected](const std::string& from, const std::string& to) {
        ASSERT_NE(expected.find(from), std::string::npos) << expected;
        expected.replace(expected.find(from), from.size(), to);
    };
    replace(std::to_string(dynamic_id) + ":<none>:8:dynamic [? p3 ]\n",
            std::to_string(dynamic_id) + ":<none>:8:dynamic []\n");
    replace("3:Assets:200 [t10 t30 sspr_one sspr_two ]", "3:Assets:200 [s s t10 t30 ]");
    EXPECT_EQ(LayerSaveTest_Describe(), expected);

    const auto* loaded = static_cast<const CLayerTilemapElement*>(Layer_FindById(room, 2)->first);
    EXPECT_EQ(loaded->mask, 0x1234u);
    EXPECT_EQ(Tilemap_Cell(loaded, 2 + 1 * 10), 3u);
    EXPECT_STREQ(loaded->name, "Tiles");
    EXPECT_EQ(Number("layer_tilemap_get_id", {S("Tiles")}), loaded->id);
    const auto* two = static_cast<const CLayerSpriteElement*>(Layer_FindById(room, 3)->first->next);
    ASSERT_EQ(two->kind, LAYER_ELEMENT_SPRITE);
    EXPECT_EQ(two->image_index, 0.0f) << "a sprite element's image index is not saved";
    EXPECT_EQ(two->blend, 0x00FF00u);
    EXPECT_EQ(Layer_FindById(room, 3)->x, -7.5f);
    EXPECT_EQ(Layer_FindById(room, 3)->begin_script, 4);
    EXPECT_EQ(Layer_FindById(room, int32_t(unnamed))->name, nullptr) << "an unnamed layer stays unnamed";
    EXPECT_TRUE(Layer_FindById(room, 3)->first->prepared);
    // The deactivated instance is behind the active ones of its layer.
    EXPECT_EQ(Elements(Layer_FindById(room, 4)), (std::vector<std::string>{"i100003", "i100002"}));
}

TEST_F(LayerSaveTest, ASaveCutShortAnywhereChangesNothing) {
    IBuffer* buffer = Saved();
    const int32_t size = buffer->GetPosition();
    ChangeEverything();
    const std::string before = LayerSaveTest_Describe();
    for (int32_t cut : {size / 3, size / 2, size - 200, size - 8, size - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(GameLoad_Apply(Prefix(buffer, cut)));
        EXPECT_EQ(LayerSaveTest_Describe(), before);
    }
}

TEST_F(LayerSaveTest, ATilemapSizeTheSaveCannotHoldRefusesTheLoad) {
    Number("tilemap_x", {N(tilemap->id), N(12345.5)});
    IBuffer* buffer = Saved();
    const int32_t size = buffer->GetPosition();
    // The tilemap's record: ... f32 x, f32 y, s32 width, s32 height ...
    const float marker = 12345.5f;
    uint8_t* bytes = buffer->GetData();
    int32_t at = -1;
    for (int32_t i = 0; i + 4 <= size; ++i)
        if (std::memcmp(bytes + i, &marker, 4) == 0) at = i;
    ASSERT_GE(at, 0);
    for (int32_t width : {0x40000000, -3}) {
        SCOPED_TRACE(width);
        IBuffer* damaged = Prefix(buffer, size);
        std::memcpy(damaged->GetData() + at + 8, &width, 4);
        ChangeEverything();
        const std::string before = LayerSaveTest_Describe();
        EXPECT_FALSE(GameLoad_Apply(damaged));
        EXPECT_EQ(LayerSaveTest_Describe(), before);
    }
}

TEST_F(LayerSaveTest, CamerasMadeAfterALoadTakeIdsNoLoadedCameraHas) {
    IBuffer* buffer = Saved();
    int32_t highest = -1;
    for (int32_t i = 0; i < Camera_Manager().Count(); ++i) highest = std::max(highest, Camera_Manager().At(i)->id);
    // Cameras destroyed and made after the save take higher ids; the load brings the saved ones.
    for (int i = 0; i < 3; ++i) Camera_Manager().Destroy(Camera_Manager().Create()->id);
    buffer->Seek(0, 0);
    ASSERT_TRUE(GameLoad_Apply(buffer));
    std::set<int32_t> ids;
    for (int32_t i = 0; i < Camera_Manager().Count(); ++i) ids.insert(Camera_Manager().At(i)->id);
    const int32_t made = Camera_Manager().Create()->id;
    EXPECT_EQ(ids.count(made), 0u);
    EXPECT_GT(made, highest);
    // The loaded room's views name cameras of the loaded table.
    for (const RoomView& view : Room_Current()->views) EXPECT_NE(Camera_Manager().Get(view.camera), nullptr);
}

} // namespace
