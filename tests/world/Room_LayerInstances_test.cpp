// Instances on layers in a running writer-built version-2 room, through the program's hooks:
// new instances by depth, depth changes between dynamic layers, destruction, (de)activation
// keeping the active instances first, putting an instance on a layer twice, and instances carried
// from room to room.
#include "Collision_TreeIds.h"
#include "Layer_TestGame.h"

#include "gamefile/Game_Options.h"
#include "world/Collision_Instance.h"
#include "world/Instance_Commands.h"
#include "world/Object_Class.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using layer_test::Elements;
using layer_test::LayerGame;

class LayerInstancesTest : public layer_test::RunningGameTest {
protected:
    // The `depth` variable's setter: the depth, then the layers are told.
    static void SetDepth(CInstance* instance, float depth) {
        instance->SetDepth(depth);
        World_Hooks().instanceVariables.depthChanged(instance);
    }
    CLayer* LayerOf(const CInstance* instance) { return Layer_FindById(room, instance->layer); }
    int32_t DynamicLayersAt(int32_t depth) {
        int32_t n = 0;
        for (CLayer* layer = Layer_Manager(room)->first; layer != nullptr; layer = layer->next)
            if (layer->dynamic && layer->depth == depth) ++n;
        return n;
    }
};

TEST_F(LayerInstancesTest, RoomStartPutsListedInstancesOnTheirLayerAndTheOthersByDepth) {
    for (int32_t id : {100001, 100002, 100003}) {
        CInstance* instance = CInstance::Find(id);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->layer, 4) << id;
        EXPECT_EQ(instance->on_layer, 1) << id;
        EXPECT_EQ(instance->depth, 100.0f) << "an instance takes its layer's depth";
    }
    CInstance* unlisted = CInstance::Find(100004);
    EXPECT_TRUE(LayerOf(unlisted)->dynamic);
    EXPECT_EQ(LayerOf(unlisted)->depth, 50);
    EXPECT_NE(Layer_ScriptInstance(), nullptr) << "the layer-script instance is made at room start";
}

TEST_F(LayerInstancesTest, ANewInstanceGoesOnTheDynamicLayerOfItsDepthTruncatedTowardZero) {
    CInstance* made = Command_InstanceCreateDepth(layer_test::kObjectA, 0, 0, -10.7f);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(LayerOf(made), nullptr);
    EXPECT_TRUE(LayerOf(made)->dynamic);
    EXPECT_EQ(LayerOf(made)->depth, -10);
    EXPECT_EQ(DynamicLayersAt(-10), 1);
    // A second one at that depth shares the layer.
    CInstance* second = Command_InstanceCreateDepth(layer_test::kObjectA, 0, 0, -10.2f);
    EXPECT_EQ(second->layer, made->layer);
    EXPECT_EQ(Elements(LayerOf(made)).size(), 2u);
}

TEST_F(LayerInstancesTest, AnInstanceCreatedOnALayerJoinsThatLayer) {
    CInstance* made = Command_InstanceCreateLayer(layer_test::kObjectA, 5, 5, 5);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->layer, 5);
    EXPECT_EQ(made->on_layer, 1);
    EXPECT_EQ(Elements(Layer_FindById(room, 5)), (std::vector<std::string>{"i" + std::to_string(made->id)}));
}

TEST_F(LayerInstancesTest, TwoInstancesShareADynamicLayerUntilOneMovesToItsOwn) {
    CInstance* a = Command_InstanceCreateDepth(layer_test::kObjectA, 0, 0, 70);
    CInstance* b = Command_InstanceCreateDepth(layer_test::kObjectA, 0, 0, 70);
    const int32_t shared = a->layer;
    ASSERT_EQ(b->layer, shared);
    SetDepth(a, 80);
    EXPECT_NE(a->layer, shared);
    EXPECT_EQ(LayerOf(a)->depth, 80);
    EXPECT_EQ(Elements(Layer_FindById(room, shared)), (std::vector<std::string>{"i" + std::to_string(b->id)}));
}

TEST_F(LayerInstancesTest, TheOnlyInstanceOfADynamicLayerMovesTheLayerAndMergesOnlyDownward) {
    CInstance* alone = Command_InstanceCreateDepth(layer_test::kObjectA, 0, 0, 71);
    const int32_t layer = alone->layer;
    SetDepth(alone, 72);
    EXPECT_EQ(alone->layer, layer) << "the layer itself moved";
    EXPECT_EQ(Layer_FindById(room, layer)->depth, 72);

    // A deeper dynamic layer already there: the moving layer merges into it.
    CInstance* deep = Command_InstanceCreateDepth(layer_test::kObjectA, 0, 0, 90);
    SetDepth(alone, 90);
    EXPECT_EQ(Layer_FindById(room, layer), nullptr);
    EXPECT_EQ(alone->layer, deep->layer);
    EXPECT_EQ(DynamicLayersAt(90), 1);
    EXPECT_EQ(Elements(LayerOf(deep)),
              (std::vector<std::string>{"i" + std::to_string(deep->id), "i" + std::to_string(alone->id)}));

    // Up to a smaller depth beside an existing dynamic layer: no merge, two layers at 50.
    CInstance* other = Command_InstanceCreateDepth(layer_test::kObjectA, 0, 0, 60);
    SetDepth(other, 50);
    EXPECT_EQ(DynamicLayersAt(50), 2);
}

TEST_F(LayerInstancesTest, AnInstanceOnAnOrdinaryLayerLeavesItForTheDynamicLayerOfItsNewDepth) {
    CInstance* a = CInstance::Find(100001);
    SetDepth(a, 33);
    EXPECT_TRUE(LayerOf(a)->dynamic);
    EXPECT_EQ(LayerOf(a)->depth, 33);
    EXPECT_EQ(Elements(Layer_FindById(room, 4)), (std::vector<std::string>{"i100002", "i100003"}));
    for (int32_t id : {100002, 100003}) SetDepth(CInstance::Find(id), 33);
    ASSERT_NE(Layer_FindById(room, 4), nullptr) << "an ordinary layer stays, empty";
    EXPECT_EQ(Layer_FindById(room, 4)->count, 0);
}

TEST_F(LayerInstancesTest, DestroyingTheLastInstanceOfADynamicLayerDestroysTheLayer) {
    CInstance* unlisted = CInstance::Find(100004);
    const int32_t layer = unlisted->layer;
    Command_InstanceDestroy(unlisted);
    room->RemoveMarkedInstances();
    EXPECT_EQ(Layer_FindById(room, layer), nullptr);
    EXPECT_EQ(Layer_Manager(room)->instances.Find(100004), nullptr);
}

TEST_F(LayerInstancesTest, DeactivationMovesAnElementBehindTheActiveOnesAndActivationToTheFront) {
    CInstance* first = CInstance::Find(100001);
    first->SetDeactivated(true);
    EXPECT_EQ(Elements(Layer_FindById(room, 4)), (std::vector<std::string>{"i100002", "i100003", "i100001"}));
    CInstance* third = CInstance::Find(100003);
    third->SetDeactivated(true);
    EXPECT_EQ(Elements(Layer_FindById(room, 4)), (std::vector<std::string>{"i100002", "i100001", "i100003"}));
    first->SetDeactivated(false);
    EXPECT_EQ(Elements(Layer_FindById(room, 4)), (std::vector<std::string>{"i100001", "i100002", "i100003"}));
}

TEST_F(LayerInstancesTest, PuttingAnInstanceOnALayerTwiceLeavesItWhereItIs) {
    CInstance* a = CInstance::Find(100001);
    Layer_AddInstance(room, Layer_FindById(room, 5), a);
    EXPECT_EQ(a->layer, 4) << "the on-layer flag stops the second call";
    // An element that already holds the instance refuses it, with a message.
    a->on_layer = 0;
    Layer_AddInstance(room, Layer_FindById(room, 5), a);
    a->on_layer = 1;
    EXPECT_NE(game->console.debug.text.find("Attempting to add instance 100001 multiple times to a layer"),
              std::string::npos);
    EXPECT_EQ(Elements(Layer_FindById(room, 5)).size(), 0u);
}

TEST_F(LayerInstancesTest, RemovingAnInstanceFromALayerThatDoesNotHoldItChangesNothing) {
    CInstance* a = CInstance::Find(100001);
    Layer_RemoveInstanceFromLayer(room, Layer_FindById(room, 5), a);
    EXPECT_NE(game->console.debug.text.find("Layer system integrity compromised, instance 100001 not on layer 5\n"),
              std::string::npos);
    EXPECT_EQ(a->layer, 4);
    EXPECT_EQ(Elements(Layer_FindById(room, 4)).size(), 3u);
}

TEST_F(LayerInstancesTest, AnUnattachedElementInAnotherLayerMovesToTheLayerAskedForAndLeavesNoEntryBehind) {
    // An element for an instance id that no instance has yet, left in layer 5.
    auto* element = static_cast<CLayerInstanceElement*>(ElementPool_New(LAYER_ELEMENT_INSTANCE));
    element->instance_id = Room_LastInstanceID() + 1;
    element->id = Layer_Globals().next_element_id++;
    Layer_LinkElement(room, Layer_FindById(room, 5), element, false);
    CInstance* made = Command_InstanceCreateLayer(layer_test::kObjectA, 0, 0, 4);
    ASSERT_EQ(made->id, element->instance_id);
    EXPECT_EQ(element->layer, Layer_FindById(room, 4));
    EXPECT_EQ(made->layer, 4);
    EXPECT_EQ(element->instance, made);
    EXPECT_EQ(Layer_FindById(room, 5)->count, 0);
    EXPECT_EQ(Elements(Layer_FindById(room, 4)).front(), "i" + std::to_string(made->id));
}

TEST_F(LayerInstancesTest, PreparingAnElementForAnInstanceOnAnotherLayerDropsTheOtherElementFromEveryMap) {
    CInstance* a = CInstance::Find(100001);
    CLayerInstanceElement* old = Layer_Manager(room)->instances.Find(100001);
    const int32_t old_id = old->id;
    Layer_FindElement(room, old_id); // the cache holds it
    auto* element = static_cast<CLayerInstanceElement*>(ElementPool_New(LAYER_ELEMENT_INSTANCE));
    element->instance_id = 100001;
    Layer_AddElement(room, Layer_FindById(room, 5), element, true);
    EXPECT_EQ(element->instance, a);
    EXPECT_EQ(a->layer, 5);
    EXPECT_EQ(Layer_FindElement(room, old_id), nullptr);
    EXPECT_EQ(Layer_Manager(room)->instances.Find(100001), element);
    EXPECT_EQ(Elements(Layer_FindById(room, 4)), (std::vector<std::string>{"i100002", "i100003"}));
}

TEST_F(LayerInstancesTest, TheLayerVariableMovesAnInstanceAndSeesOnlyLayersScriptsKnow) {
    const InstanceVariableHooks& hooks = World_Hooks().instanceVariables;
    CInstance* a = CInstance::Find(100001);
    hooks.layerRemove(a);
    a->layer = 5;
    EXPECT_TRUE(hooks.layerAdd(a, 5));
    EXPECT_EQ(Elements(Layer_FindById(room, 5)), (std::vector<std::string>{"i100001"}));
    EXPECT_TRUE(hooks.layerSeen(5));
    EXPECT_FALSE(hooks.layerSeen(CInstance::Find(100004)->layer)) << "a dynamic layer";
    EXPECT_FALSE(hooks.layerSeen(4242));
}

TEST_F(LayerInstancesTest, RoomEndTakesEveryInstanceOffAndTheNextRoomPutsCarriedInstancesByDepth) {
    CInstance* a = CInstance::Find(100001);
    a->persistent = 1;
    SwitchRoom(1);
    // The first room is not persistent, so its copy is gone: the new one may take its address.
    ASSERT_EQ(Run_CurrentRoomIndex(), 1);
    CRunningRoom* other = Room_Current();
    ASSERT_NE(other, nullptr);
    CInstance* carried = CInstance::Find(100001);
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->on_layer, 1);
    EXPECT_TRUE(Layer_FindById(other, carried->layer)->dynamic);
    EXPECT_EQ(Layer_FindById(other, carried->layer)->depth, 100);
}

// 100003 (obj_b, a child of obj_a) is placed on layer "Instances" of the first room: carried
// away and back, the room's own instance takes the carried state, keeps that layer and is filed
// once under its object and its parent.
TEST_F(LayerInstancesTest, ACarriedInstanceBackInTheRoomThatPlacesItKeepsItsLayerAndIsFiledOnce) {
    CInstance::Find(100003)->persistent = 1;
    SwitchRoom(1);
    ASSERT_EQ(Run_CurrentRoomIndex(), 1);
    SwitchRoom(0);
    ASSERT_EQ(Run_CurrentRoomIndex(), 0);
    CRunningRoom* back = Room_Current();
    CInstance* carried = CInstance::Find(100003);
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->layer, 4);
    EXPECT_EQ(carried->on_layer, 1);
    EXPECT_EQ(Elements(Layer_FindById(back, 4)), (std::vector<std::string>{"i100001", "i100002", "i100003"}));
    struct Listing {
        const char* what;
        const ObjectInstanceList& list;
    };
    const Listing listings[] = {
        {"obj_b", Object_Lookup(layer_test::kObjectB)->Instances()},
        {"obj_b and its descendants", Object_Lookup(layer_test::kObjectB)->InstancesWithDescendants()},
        {"obj_a and its descendants", Object_Lookup(layer_test::kObjectA)->InstancesWithDescendants()},
    };
    for (const Listing& listing : listings)
        EXPECT_EQ(std::count(listing.list.begin(), listing.list.end(), carried), 1) << listing.what;
    EXPECT_EQ(std::count(Object_Lookup(layer_test::kObjectA)->Instances().begin(),
                         Object_Lookup(layer_test::kObjectA)->Instances().end(), carried),
              0);
    int32_t inRoomList = 0;
    for (const CInstance* i = back->active.first; i != nullptr; i = i->next) inRoomList += i == carried;
    EXPECT_EQ(inRoomList, 1);
}

// With the spatial index of the game's options, the instances that layer and camera scripts run
// with stand at 0, 0 with object 0 and its sprite, but belong to no room: the tree holds neither
// there, nor after a script moved them, and the collision stage's list never holds them.
TEST(LayerScriptInstances, InTreeModeTheScriptInstancesAreNeverFiledForCollisions) {
    CollisionTreeModeScope tree_mode(false); // the game's options switch it on
    layer_test::GameOptions options;
    options.option_flags |= OPTION_SPATIAL_INDEX;
    options.instances = {{.x = 100, .y = 100, .object = layer_test::kObjectA, .id = 100001}};
    LayerGame game(options);
    ASSERT_TRUE(game.Start()) << game.data.error;
    ASSERT_TRUE(Collision_TreeMode()) << "the options' spatial index is in use";
    // The camera's script instance, freed before the game's objects go.
    struct CameraScriptScope {
        CameraScriptScope() { Camera_Manager().NewScriptInstance(); }
        ~CameraScriptScope() { Camera_Manager().FreeScriptInstance(); }
    } camera_script;
    CInstance* const scripts[] = {Layer_ScriptInstance(), Camera_Manager().ScriptInstance()};
    for (CInstance* self : scripts) {
        ASSERT_NE(self, nullptr);
        EXPECT_EQ(self->sprite_index, layer_test::kSpriteRed) << "its object's sprite gives it a box at 0, 0";
    }
    EXPECT_EQ(CollisionTree_IdsIn({0, 0, 15, 15}), std::vector<int32_t>{});
    for (CInstance* self : scripts) self->SetPosition(95.0f, 95.0f);
    EXPECT_EQ(CollisionTree_IdsIn({0, 0, 15, 15}), std::vector<int32_t>{});
    EXPECT_EQ(CollisionTree_IdsIn({90, 90, 110, 110}), std::vector<int32_t>{100001});
    std::vector<int32_t> listed;
    for (InstanceListNode* node = Collision_TestList()->next; node != Collision_TestList(); node = node->next)
        listed.push_back(node->instance->id);
    EXPECT_EQ(listed, std::vector<int32_t>{100001}) << "only the room's instance is tested for collisions";
}

} // namespace
