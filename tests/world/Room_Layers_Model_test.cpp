// The layer and element model over a writer-built version-2 room: depth order and where new and
// moved layers land, layer ids, merging of dynamic layers, elements added by depth, the lookup
// cache, dynamic layers that go with their last element, tile batches in chunks of 32 and pools
// that grow by doubling.
#include "Layer_TestGame.h"

#include <gtest/gtest.h>

namespace {

using layer_test::LayerGame;
using layer_test::LayerIds;
using layer_test::N;
using layer_test::Number;

class LayerModelTest : public layer_test::RunningGameTest {};

TEST_F(LayerModelTest, LayersMadeAtAnExistingDepthFollowItAndSetDepthLandsBeforeOrAfterByDirection) {
    // Loaded at depth 100: "Instances" (4) then "Same100" (5), in record order.
    CLayer* first = Layer_CreateNamed(room, 100, "made1");
    CLayer* second = Layer_CreateNamed(room, 100, "made2");
    std::vector<int32_t> ids = LayerIds(room);
    auto at = [&ids](int32_t id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
    EXPECT_LT(at(4), at(5));
    EXPECT_EQ(at(first->id), at(5) + 1);
    EXPECT_EQ(at(second->id), at(first->id) + 1);

    // From a greater depth (200, "Assets") it lands before every layer of depth 100 ...
    Layer_SetDepth(room, Layer_FindById(room, 3), 100, false);
    ids = LayerIds(room);
    EXPECT_EQ(at(3) + 1, at(4));
    // ... from a smaller depth (-50, "High") after all of them.
    Layer_SetDepth(room, Layer_FindById(room, 1000), 100, false);
    ids = LayerIds(room);
    EXPECT_EQ(at(1000), at(second->id) + 1);
    // The list stays in ascending depth.
    int32_t previous = INT32_MIN;
    for (int32_t id : ids) {
        EXPECT_LE(previous, Layer_FindById(room, id)->depth);
        previous = Layer_FindById(room, id)->depth;
    }
}

TEST_F(LayerModelTest, RunTimeLayerIdsFollowTheHighestLoadedIdAndAreNeverReused) {
    // The room's layer ids go up to 1000, so the dynamic layer made at room start for the
    // instance at depth 50 took 1001.
    CLayer* dynamic = Layer_FindAtDepth(room, 50, true);
    ASSERT_NE(dynamic, nullptr);
    EXPECT_EQ(dynamic->id, 1001);
    const int32_t a = Layer_CreateNamed(room, 7, nullptr)->id;
    Layer_Destroy(room, a);
    const int32_t b = Layer_CreateDynamic(room, 7)->id;
    EXPECT_EQ(a, 1002);
    EXPECT_EQ(b, 1003);
}

TEST_F(LayerModelTest, ADynamicLayerMovedDeeperMergesIntoTheDynamicLayerThereButNotWhenMovedShallower) {
    CLayer* at60 = Layer_CreateDynamic(room, 60);
    CLayer* at40 = Layer_CreateDynamic(room, 40);
    const int32_t id40 = at40->id;
    CLayerParticleElement* p60 = ElementPool_NewParticleSystem();
    p60->system = 60;
    Layer_AddElement(room, at60, p60, true);
    CLayerParticleElement* p40 = ElementPool_NewParticleSystem();
    p40->system = 40;
    Layer_AddElement(room, at40, p40, true);

    Layer_SetDepth(room, at40, 60, true);
    EXPECT_EQ(Layer_FindById(room, id40), nullptr);
    EXPECT_EQ(layer_test::Elements(at60), (std::vector<std::string>{"p60", "p40"}));
    EXPECT_EQ(p40->layer, at60);

    // Shallower: no merge, the moving layer ends before the dynamic layer of depth 50.
    CLayer* at70 = Layer_CreateDynamic(room, 70);
    Layer_SetDepth(room, at70, 50, true);
    CLayer* at50 = Layer_FindAtDepth(room, 50, true);
    EXPECT_EQ(at50, at70);
    EXPECT_NE(Layer_FindById(room, 1001), nullptr);
    EXPECT_EQ(at70->next, Layer_FindById(room, 1001));
}

TEST_F(LayerModelTest, AnOrdinaryLayerNeverMerges) {
    CLayer* dynamic = Layer_CreateDynamic(room, 300);
    CLayer* named = Layer_CreateNamed(room, 250, "plain");
    Layer_SetDepth(room, named, 300, true);
    EXPECT_NE(Layer_FindById(room, named->id), nullptr);
    EXPECT_EQ(named->previous, dynamic);
}

TEST_F(LayerModelTest, AddingAtADepthWithTheDynamicFlagPassesOverAnOrdinaryLayerThere) {
    const int32_t before = Layer_Manager(room)->count;
    CLayerElement* element = ElementPool_New(LAYER_ELEMENT_SPRITE);
    const int32_t id = Layer_AddElementAtDepth(room, 200, element, true, true);
    ASSERT_NE(id, -1);
    EXPECT_TRUE(element->layer->dynamic);
    EXPECT_EQ(element->layer->depth, 200);
    EXPECT_EQ(Layer_Manager(room)->count, before + 1);
    // Without the flag, no layer at a depth nobody has means no element.
    CLayerElement* other = ElementPool_New(LAYER_ELEMENT_SPRITE);
    EXPECT_EQ(Layer_AddElementAtDepth(room, 12345, other, true, false), -1);
    ElementPool_Free(other);
}

TEST_F(LayerModelTest, TheLookupCacheServesARepeatedIdAndForgetsARemovedElement) {
    CLayer* layer = Layer_FindById(room, 3);
    const int32_t id = layer->first->id;
    CLayerManager* m = Layer_Manager(room);
    CLayerElement* found = Layer_FindElement(room, id);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(m->cache, found);
    EXPECT_EQ(Layer_FindElement(room, id), found);
    Layer_RemoveElementById(room, id, true, false);
    EXPECT_EQ(m->cache, nullptr);
    EXPECT_EQ(Layer_FindElement(room, id), nullptr);
}

TEST_F(LayerModelTest, RemovingTheLastElementDestroysADynamicLayerButNotAnOrdinaryOne) {
    CLayer* dynamic = Layer_CreateDynamic(room, 33);
    CLayer* named = Layer_CreateNamed(room, 34, "kept");
    const int32_t dynamic_id = dynamic->id, named_id = named->id;
    const int32_t a = Layer_AddElement(room, dynamic, ElementPool_New(LAYER_ELEMENT_TILE), true);
    const int32_t b = Layer_AddElement(room, named, ElementPool_New(LAYER_ELEMENT_TILE), true);
    Layer_RemoveElementById(room, a, true, false);
    Layer_RemoveElementById(room, b, true, false);
    EXPECT_EQ(Layer_FindById(room, dynamic_id), nullptr);
    ASSERT_NE(Layer_FindById(room, named_id), nullptr);
    EXPECT_EQ(Layer_FindById(room, named_id)->count, 0);
}

TEST_F(LayerModelTest, ATileBatchOf33RecordsPreparesIntoChunksOf32And1) {
    auto* batch = static_cast<CLayerTileBatchElement*>(ElementPool_New(LAYER_ELEMENT_TILE_BATCH));
    batch->source_count = 33;
    batch->source = new LayerLegacyTile[33];
    for (int32_t i = 0; i < 33; ++i) {
        batch->source[i].x = i;
        batch->source[i].colour = 0x80102030;
    }
    Layer_AddElement(room, Layer_FindById(room, 3), batch, true);
    ASSERT_TRUE(batch->prepared);
    EXPECT_EQ(batch->chunk_count, 2);
    ASSERT_NE(batch->first_chunk, nullptr);
    EXPECT_EQ(batch->first_chunk->count, 32);
    EXPECT_EQ(batch->last_chunk->count, 1);
    EXPECT_EQ(batch->last_chunk->tiles[0].x, 32.0f);
    EXPECT_EQ(batch->first_chunk->tiles[5].blend, 0x102030);
    EXPECT_FLOAT_EQ(batch->first_chunk->tiles[5].alpha, 128.0f / 255.0f);
    Layer_UnprepareElement(batch);
    EXPECT_EQ(batch->chunk_count, 0);
    EXPECT_FALSE(batch->prepared);
}

TEST_F(LayerModelTest, AnEmptyPoolGrowsByItsGrowthCountWhichThenDoubles) {
    // Drain the instance element pool, then take one more: the pool grows by its growth count,
    // which doubles for the next time.
    std::vector<CLayerElement*> taken;
    LayerPoolStats stats = Layer_PoolStats(LAYER_ELEMENT_INSTANCE);
    const int32_t free_before = stats.free;
    for (int32_t i = 0; i < free_before; ++i) taken.push_back(ElementPool_New(LAYER_ELEMENT_INSTANCE));
    stats = Layer_PoolStats(LAYER_ELEMENT_INSTANCE);
    ASSERT_EQ(stats.free, 0);
    const int32_t growth = stats.growth, records = stats.records;
    EXPECT_EQ(growth % 256, 0);
    taken.push_back(ElementPool_New(LAYER_ELEMENT_INSTANCE));
    stats = Layer_PoolStats(LAYER_ELEMENT_INSTANCE);
    EXPECT_EQ(stats.records, records + growth);
    EXPECT_EQ(stats.free, growth - 1);
    EXPECT_EQ(stats.growth, growth * 2);
    for (CLayerElement* element : taken) ElementPool_Free(element);
    EXPECT_EQ(Layer_PoolStats(LAYER_ELEMENT_INSTANCE).free, free_before + growth);
}

TEST(LayerPoolSizes, PoolsStartAtTheirInitialSizes) {
    Layer_InitPools();
    // Every pool was made with its initial size as the first growth; those that have grown since
    // have a growth of that size times a power of two.
    const int32_t initial[9] = {32, 32, 256, 32, 64, 32, 32, 1024, 32};
    for (int32_t pool = 0; pool < 9; ++pool) {
        const LayerPoolStats stats = Layer_PoolStats(pool);
        int32_t growth = stats.growth;
        while (growth > initial[pool] && growth % 2 == 0) growth /= 2;
        EXPECT_EQ(growth, initial[pool]) << "pool " << pool;
        EXPECT_EQ(stats.records, stats.growth - initial[pool]) << "pool " << pool;
    }
}

TEST_F(LayerModelTest, AKeyOfMinusOneIsNeverStoredAndEveryLookupAfterARemovalMisses) {
    CLayerManager* m = Layer_Manager(room);
    auto* element = static_cast<CLayerInstanceElement*>(ElementPool_New(LAYER_ELEMENT_INSTANCE));
    element->instance_id = -1;
    element->id = -1;
    Layer_LinkElement(room, Layer_FindById(room, 5), element, false);
    EXPECT_EQ(m->elements.Find(-1), nullptr);
    EXPECT_EQ(m->instances.Find(-1), nullptr);
    Layer_RemoveElement(room, element->layer, element, false);
    EXPECT_EQ(Layer_FindById(room, 5)->count, 0);
}

TEST_F(LayerModelTest, DestroyingALayerDestroysItsInstancesButLeavesDeactivatedOnesOnNoLayer) {
    CInstance* a = CInstance::Find(100001);
    CInstance* b = CInstance::Find(100002);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    b->SetDeactivated(true);
    Layer_Destroy(room, 4);
    EXPECT_EQ(Layer_FindById(room, 4), nullptr);
    EXPECT_TRUE(a->marked);
    EXPECT_FALSE(b->marked);
    EXPECT_EQ(b->on_layer, 0);
    EXPECT_EQ(b->layer, -1);
}

} // namespace

namespace {

TEST_F(LayerModelTest, TheLayerStepMovesLayersAndAnimatesElementsPastDeactivatedInstances) {
    Number("layer_hspeed", {N(3), N(2)});
    Number("layer_vspeed", {N(3), N(-0.5)});
    auto* one = static_cast<CLayerSpriteElement*>(Layer_FindById(room, 3)->first->next->next); // spr_one
    ASSERT_EQ(one->kind, LAYER_ELEMENT_SPRITE);
    auto* tilemap = static_cast<CLayerTilemapElement*>(Layer_FindById(room, 2)->first);
    // A sprite element behind a deactivated instance is animated all the same.
    CInstance::Find(100003)->SetDeactivated(true);
    auto* behind = static_cast<CLayerSpriteElement*>(ElementPool_New(LAYER_ELEMENT_SPRITE));
    behind->sprite = layer_test::kSpriteRed;
    behind->speed_type = 1;
    behind->image_speed = 0.5f;
    behind->id = Layer_Globals().next_element_id++;
    Layer_LinkElement(room, Layer_FindById(room, 4), behind, true);

    Room_AnimateLayers(room, 60.0);
    EXPECT_EQ(Layer_FindById(room, 3)->x, 2.0f);
    EXPECT_EQ(Layer_FindById(room, 3)->y, -0.5f);
    EXPECT_FLOAT_EQ(one->image_index, 2.0f / 60.0f) << "image speed 2 frames a second";
    EXPECT_FLOAT_EQ(tilemap->frame, 10.0f / 60.0f) << "0.1 s a frame";
    EXPECT_EQ(behind->image_index, 0.5f) << "frames per step";
    for (int i = 0; i < 3; ++i) Room_AnimateLayers(room, 60.0);
    EXPECT_EQ(behind->image_index, 0.0f) << "wrapped at the sprite's 2 frames";

    // Through the program's step: the layer step runs with the game speed.
    const float x = Layer_FindById(room, 3)->x;
    ASSERT_NE(World_Hooks().step.animateLayers, nullptr);
    World_Hooks().step.animateLayers();
    EXPECT_EQ(Layer_FindById(room, 3)->x, x + 2.0f);
}

TEST_F(LayerModelTest, ATileSetWithoutAFrameTimeOrFramesDoesNotAnimateItsTilemaps) {
    auto* tilemap = static_cast<CLayerTilemapElement*>(Layer_FindById(room, 2)->first);
    SBackgroundRecord& set = const_cast<SBackgroundRecord&>(Background_Data(layer_test::kTileset)->TileSet());
    const SBackgroundRecord saved = set;
    set.frameLength = 0;
    Room_AnimateLayers(room, 60.0);
    set = saved;
    set.framesPerTile = 0;
    Room_AnimateLayers(room, 60.0);
    set = saved;
    Room_AnimateLayers(room, 0.0);
    EXPECT_EQ(tilemap->frame, 0.0f);
    EXPECT_EQ(Number("tilemap_get_frame", {N(tilemap->id)}), 0);
}

} // namespace
