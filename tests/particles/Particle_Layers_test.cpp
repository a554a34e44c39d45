// The particle systems' layer elements in version-2 mode, against a stand-in of the layer
// system that records what it is asked.
#include "particles/Particle_TestSupport.h"

#include "particles/Particles_Hooks.h"
#include "support/Hooks_Edit.h"
#include "world/Room_Main.h"
#include "world/Room_Table.h"

#include <cstring>
#include <strings.h>

namespace {

// The tests replace the layer system with a small table of layers and three callbacks that log
// each request as text. Particle systems look a layer up by room and id, ask for an element on
// that layer or at a depth, and later ask for its removal. Tests compare the log with the exact
// sequence expected. The callbacks capture nothing, so the table, log and element counter are
// globals, and LayerTest::SetUp must reset them before each test.
struct FakeLayer {
    CRunningRoom* room;
    int32_t id;
    const char* name;
    float depth;
};
std::vector<FakeLayer> g_layers;
std::vector<std::string> g_calls;
// Elements are numbered from 1 in order of creation, on a layer or at a depth alike, so a "remove
// 2" in the log can be traced back to the call that made it.
int32_t g_nextElement = 1;
// Makes only the callback for layers fail; placing at a depth still works.
bool g_layersRefuse = false;

// The first layer that belongs to the given room and matches wins, so the same id in another room
// is not found. The key is untyped so that ids and names can share the search, and out is left
// untouched when nothing matches.
bool Find(CRunningRoom* room, bool (*match)(const FakeLayer&, const void*), const void* key, RoomLayerRef* out) {
    for (const FakeLayer& layer : g_layers) {
        if (layer.room == room && match(layer, key)) {
            *out = RoomLayerRef{nullptr, layer.id, layer.depth};
            return true;
        }
    }
    return false;
}

const ParticleLayerElements kElements{
    [](CRunningRoom*, const RoomLayerRef& layer, int32_t system) -> int32_t {
        g_calls.push_back("layer " + std::to_string(layer.id) + " system " + std::to_string(system));
        // A refusal is logged but uses up no element number.
        return g_layersRefuse ? -1 : g_nextElement++;
    },
    [](CRunningRoom*, int32_t depth, int32_t system) -> int32_t {
        g_calls.push_back("depth " + std::to_string(depth) + " system " + std::to_string(system));
        return g_nextElement++;
    },
    [](CRunningRoom*, int32_t element) { g_calls.push_back("remove " + std::to_string(element)); },
};

class LayerTest : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        Room_InitTables();
        ASSERT_EQ(Room_Add(), 0);
        ASSERT_EQ(Room_Add(), 1);
        Run_Reset();
        // Room 0 is started only to get a second room, and starting room 1 afterwards makes that
        // one current.
        Run_StartRoom(0, false);
        other_ = Room_Current();
        Run_StartRoom(1, false);
        current_ = Room_Current();
        ASSERT_NE(other_, current_);
        RunGameInfo info;
        info.version2 = true;
        Run_SetGameInfo(info);
        // Layer 7 belongs to the current room and layer 9 to the other, so a lookup in the wrong
        // room fails.
        g_layers = {{current_, 7, "Effects", 300}, {other_, 9, "Far", 40}};
        g_calls.clear();
        g_nextElement = 1;
        g_layersRefuse = false;
        ReplaceWorldHooks(&WorldHooks::rooms, &WorldHooks::Rooms::layers,
                          RoomLayerLookup{[](CRunningRoom* room, int32_t id, RoomLayerRef* out) {
                                              return Find(
                                                  room,
                                                  [](const FakeLayer& l, const void* k) {
                                                      return l.id == *static_cast<const int32_t*>(k);
                                                  },
                                                  &id, out);
                                          },
                                          [](CRunningRoom* room, const char* name, RoomLayerRef* out) {
                                              return Find(
                                                  room,
                                                  [](const FakeLayer& l, const void* k) {
                                                      return strcasecmp(l.name, static_cast<const char*>(k)) == 0;
                                                  },
                                                  name, out);
                                          }});
        // The hooks are read, changed in one member and written back, which keeps the other
        // particle hooks as they were.
        ParticlesHooks particles = Particles_Hooks();
        particles.layers = kElements;
        Particles_SetHooks(particles);
    }
    void TearDown() override {
        Particle_Init();
        ReplaceWorldHooks(&WorldHooks::rooms, &WorldHooks::Rooms::layers, {});
        // One test points the target room at room 0, and that choice must not reach the next test.
        Room_SetTargetRoom(-1);
        Run_Reset();
        Room_FreeAll();
        ParticleTest::TearDown();
    }
    CRunningRoom* current_ = nullptr;
    CRunningRoom* other_ = nullptr;
};

TEST_F(LayerTest, WithoutVersionTwoOrALayerSystemSystemsHaveNoElements) {
    // The callbacks are installed here, so the version flag alone must keep the system from
    // getting an element.
    Run_SetGameInfo(RunGameInfo{});
    const int32_t a = ParticleSystem_Create(7, false);
    EXPECT_EQ(ParticleSystem_Get(a)->layerElement, -1);
    EXPECT_EQ(ParticleSystem_GetLayer(a), -1);
    RunGameInfo info;
    info.version2 = true;
    Run_SetGameInfo(info);
    ParticlesHooks particles = Particles_Hooks();
    // Now the reverse: the version flag is on but there are no callbacks.
    particles.layers = {};
    Particles_SetHooks(particles);
    const int32_t b = ParticleSystem_Create(7, false);
    ParticleSystem_SetLayer(b, 7);
    ParticleSystem_DetachFromRoomLayers();
    // The system was created as non-persistent, yet without a layer system detaching does not
    // destroy it.
    EXPECT_TRUE(ParticleSystem_Exists(b));
    EXPECT_TRUE(g_calls.empty());
}

// Layer -1 means none, so the system gets an element at depth 0. A named layer gives the system
// its own depth, here 300. The second argument keeps the system past the room's end, so
// destroyAtRoomEnd is its opposite.
TEST_F(LayerTest, ASystemIsPlacedAtDepthZeroOrOnItsLayer) {
    const int32_t plain = ParticleSystem_Create(-1, false);
    const ParticleSystem* s = ParticleSystem_Get(plain);
    EXPECT_EQ(s->layerElement, 1);
    EXPECT_EQ(s->layerId, -1);
    EXPECT_TRUE(s->destroyAtRoomEnd);
    const int32_t layered = ParticleSystem_Create(7, true);
    const ParticleSystem* l = ParticleSystem_Get(layered);
    EXPECT_EQ(l->layerElement, 2);
    EXPECT_EQ(l->layerId, 7);
    EXPECT_EQ(l->depth, 300.0f);
    EXPECT_FALSE(l->destroyAtRoomEnd);
    EXPECT_EQ(ParticleSystem_GetLayer(layered), 7);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"depth 0 system 0", "layer 7 system 1"}));
}

TEST_F(LayerTest, CreationFailsWithoutTheLayerAndTakesNoIndex) {
    EXPECT_EQ(ParticleSystem_Create(8, true), -1); // no layer 8 here
    g_layersRefuse = true;
    EXPECT_EQ(ParticleSystem_Create(7, true), -1);
    // Neither failure may leave an entry behind, and the next success still gets index 0.
    EXPECT_EQ(ParticleSystem_TableLength(), 0);
    g_layersRefuse = false;
    EXPECT_EQ(ParticleSystem_Create(7, true), 0);
}

// Layer 9 is found because the lookup uses the target room, but the element is made in the current
// room, which has no such layer. The system therefore remembers id 9 while its depth is 0 and not
// the layer's 40.
TEST_F(LayerTest, ALayerOfAnotherTargetRoomPutsTheSystemAtDepthZeroHere) {
    Room_SetTargetRoom(0);
    ASSERT_EQ(Room_GetTargetRoom(), other_);
    const int32_t system = ParticleSystem_Create(9, true);
    ASSERT_EQ(system, 0);
    EXPECT_EQ(ParticleSystem_Get(system)->layerId, 9);
    EXPECT_EQ(ParticleSystem_Get(system)->depth, 0.0f);
    EXPECT_EQ(g_calls, std::vector<std::string>{"depth 0 system 0"});
}

TEST_F(LayerTest, DepthLayerAndClearMoveOrDropTheElement) {
    const int32_t system = ParticleSystem_Create(7, true);
    // Element 1 is removed and element 2 made at depth -12, as the fraction is cut toward zero.
    // The system no longer belongs to a layer.
    ParticleSystem_SetDepth(system, -12.7f);
    EXPECT_EQ(ParticleSystem_GetLayer(system), -1);
    ParticleSystem_SetLayer(system, 7);
    EXPECT_EQ(ParticleSystem_GetLayer(system), 7);
    // The id 8 is kept although no such layer exists. The fallback is logged as depth -12, so
    // moving to layer 7 just before did not overwrite the system's own depth with 300.
    ParticleSystem_SetLayer(system, 8); // not in this room: at the system's depth instead
    EXPECT_EQ(ParticleSystem_GetLayer(system), 8);
    // Clearing also removes the element, number 4, and forgets the layer.
    ParticleSystem_Clear(system);
    const ParticleSystem* s = ParticleSystem_Get(system);
    EXPECT_EQ(s->layerElement, -1);
    EXPECT_EQ(s->layerId, -1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"layer 7 system 0", "remove 1", "depth -12 system 0", "remove 2",
                                                 "layer 7 system 0", "remove 3", "depth -12 system 0", "remove 4"}));
}

TEST_F(LayerTest, RoomEndDropsElementsAndNonPersistentSystemsRoomStartReattaches) {
    const int32_t kept = ParticleSystem_Create(7, true);
    const int32_t dropped = ParticleSystem_Create(-1, false);
    const int32_t moved = ParticleSystem_Create(-1, true);
    // Swaps element 3 for element 4, which is why the removals below read 1, 2 and 4.
    ParticleSystem_SetDepth(moved, 55);
    g_calls.clear();
    // All three systems lose their elements, but only the non-persistent one is destroyed. The
    // others keep their indices, 0 and 2, and the layer id or depth needed to attach again.
    ParticleSystem_DetachFromRoomLayers();
    EXPECT_TRUE(ParticleSystem_Exists(kept));
    EXPECT_FALSE(ParticleSystem_Exists(dropped));
    EXPECT_TRUE(ParticleSystem_Exists(moved));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"remove 1", "remove 2", "remove 4"}));
    g_calls.clear();
    ParticleSystem_AttachToRoomLayers();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"layer 7 system 0", "depth 55 system 2"}));
    // A room without the system's layer takes it at its depth.
    g_layers.clear();
    ParticleSystem_DetachFromRoomLayers();
    g_calls.clear();
    ParticleSystem_AttachToRoomLayers();
    // System 0 took depth 300 from layer 7 when it was created, and falls back on it now that the
    // layer is gone.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"depth 300 system 0", "depth 55 system 2"}));
}

} // namespace
