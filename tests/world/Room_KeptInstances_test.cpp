// A persistent room kept while the game runs in another room holds its instances apart from the
// running game, its deactivated instances as much as its active ones: none of them is in the id
// hash or on a layer of the room that runs, so nothing there (a room start, activation, a layer
// built-in, a saved game's load) reaches them; the kept room's own layers take them back when it
// is entered again. Every way out of the other room (a load, a room change, a restart, the game's
// end) then frees each instance once, which the test build's sanitizers watch.
#include "Collision_TreeIds.h"
#include "Layer_TestGame.h"

#include "builtins/Builtin_World.h"
#include "ds/Buffer_Object.h"
#include "ds/Buffer_Table.h"
#include "world/Object_Class.h"
#include "world/Step_Main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using layer_test::Elements;
using layer_test::N;
using layer_test::Number;

// Room 0's instance 100002 (obj_a) lies on its layer "Instances" (id 4).
constexpr int32_t kKeptSleeper = 100002;
constexpr int32_t kKeptLayer = 4;

bool KeptInstances_Holds(const InstanceList& list, const CInstance* instance) {
    for (const CInstance* i = list.first; i != nullptr; i = i->next)
        if (i == instance) return true;
    return false;
}

// What a room's lists and layers tell of the instances the running game can reach: an empty
// text when the id hash holds exactly the current room's instances and every attached instance
// element of the room's layers holds one of them; else what is wrong.
std::string KeptInstances_Reach(CRunningRoom* current) {
    std::string wrong;
    std::vector<CInstance*> hashed;
    InstanceHash_Collect(&hashed);
    int32_t listed = 0;
    for (const InstanceList* list : {&current->active, &current->deactivated}) {
        for (CInstance* i = list->first; i != nullptr; i = i->next) {
            ++listed;
            if (CInstance::Find(i->id) != i) wrong += "room instance " + std::to_string(i->id) + " not hashed\n";
        }
    }
    for (CInstance* i : hashed)
        if (!KeptInstances_Holds(current->active, i) && !KeptInstances_Holds(current->deactivated, i))
            wrong += "hashed instance " + std::to_string(i->id) + " is not the room's\n";
    if (static_cast<int32_t>(hashed.size()) != listed) wrong += "the hash holds another count\n";
    if (const CLayerManager* m = Layer_Manager(current)) {
        for (const CLayer* layer = m->first; layer != nullptr; layer = layer->next) {
            for (const CLayerElement* e = layer->first; e != nullptr; e = e->next) {
                if (e->kind != LAYER_ELEMENT_INSTANCE) continue;
                const CInstance* held = static_cast<const CLayerInstanceElement*>(e)->instance;
                if (held != nullptr && !KeptInstances_Holds(current->active, held) &&
                    !KeptInstances_Holds(current->deactivated, held))
                    wrong += "layer " + std::to_string(layer->id) + " holds instance " + std::to_string(held->id) +
                             " of another room\n";
            }
        }
    }
    return wrong;
}

class KeptInstancesTest : public layer_test::RunningGameTest {
protected:
    void SetUp() override {
        RunningGameTest::SetUp();
        if (HasFatalFailure()) return;
        room->persistent = true;
        sleeper = CInstance::Find(kKeptSleeper);
        ASSERT_NE(sleeper, nullptr);
    }
    void TearDown() override {
        for (int32_t id : buffers) Buffer_Delete(id);
        buffers.clear();
        RunningGameTest::TearDown();
    }
    static double Instance(const char* name, std::vector<RValue> args) {
        RValue result = CallFromList(Instance_Builtins(), name, std::move(args));
        const double value = result.real;
        RValue_Free(result);
        return value;
    }
    // 100002 deactivated in the persistent room 0, the pending lists applied (as a step's stage
    // ends), then room 1 entered.
    void DeactivateAndLeave() {
        Instance("instance_deactivate_object", {N(kKeptSleeper)});
        UpdateActiveLists();
        ASSERT_TRUE(KeptInstances_Holds(room->deactivated, sleeper));
        SwitchRoom(1);
        ASSERT_EQ(Run_CurrentRoomIndex(), 1);
        ASSERT_EQ(Run_RoomSlot(0), room) << "the persistent room is kept";
    }
    std::string Save() {
        const int32_t id = Buffer_Create(256, eBuffer_Grow, 1);
        buffers.push_back(id);
        IBuffer* buffer = Buffer_Get(id);
        GameSave_Write(buffer);
        return std::string(reinterpret_cast<const char*>(buffer->GetData()),
                           static_cast<size_t>(buffer->GetPosition()));
    }
    bool Load(const std::string& bytes) {
        const int32_t id = Buffer_Create(256, eBuffer_Grow, 1);
        buffers.push_back(id);
        IBuffer* buffer = Buffer_Get(id);
        buffer->WriteBytes(bytes.data(), 1, static_cast<int>(bytes.size()));
        buffer->Seek(0, 0);
        return GameLoad_Apply(buffer);
    }
    // The kept room 0 (after a load, the room read into its slot) and its instance 100002.
    CInstance* KeptSleeper() {
        CRunningRoom* kept = Run_RoomSlot(0);
        if (kept == nullptr) return nullptr;
        for (CInstance* i = kept->deactivated.first; i != nullptr; i = i->next)
            if (i->id == kKeptSleeper) return i;
        return nullptr;
    }

    CInstance* sleeper = nullptr;
    std::vector<int32_t> buffers;
};

TEST_F(KeptInstancesTest, ADeactivatedInstanceOfAKeptRoomIsOutOfTheHashAndOffTheLayersOfTheRoomThatRuns) {
    DeactivateAndLeave();
    EXPECT_EQ(CInstance::Find(kKeptSleeper), nullptr);
    EXPECT_EQ(KeptInstances_Reach(Room_Current()), "");
    // It stays in the kept room, whose element for it waits, unattached, for the room's return.
    EXPECT_EQ(KeptSleeper(), sleeper);
    EXPECT_EQ(sleeper->on_layer, 0);
    const auto* element = static_cast<const CLayerInstanceElement*>(Layer_FindById(room, kKeptLayer)->last);
    ASSERT_EQ(element->kind, LAYER_ELEMENT_INSTANCE);
    EXPECT_EQ(element->instance_id, kKeptSleeper);
    EXPECT_EQ(element->instance, nullptr);
}

// instance_activate_all, instance_activate_object (by id and by object), instance_activate_layer
// on every layer, and layer_add_instance in the other room leave the kept room's instance alone.
TEST_F(KeptInstancesTest, ActivationAndLayerBuiltInsInTheOtherRoomDoNotReachTheKeptRoom) {
    DeactivateAndLeave();
    Instance("instance_activate_all", {});
    Instance("instance_activate_object", {N(kKeptSleeper)});
    Instance("instance_activate_object", {N(layer_test::kObjectA)});
    for (CLayer* layer = Layer_Manager(Room_Current())->first; layer != nullptr; layer = layer->next)
        Number("instance_activate_layer", {N(layer->id)});
    Number("layer_add_instance", {N(20), N(kKeptSleeper)});
    EXPECT_EQ(LastError(), "layer_add_instance() - could not find specified instance");
    UpdateActiveLists();

    EXPECT_EQ(sleeper->deactivated, 1);
    EXPECT_EQ(KeptSleeper(), sleeper);
    EXPECT_EQ(Instance("instance_exists", {N(kKeptSleeper)}), 0);
    EXPECT_EQ(KeptInstances_Reach(Room_Current()), "");
    EXPECT_EQ(std::count(Object_Lookup(layer_test::kObjectA)->Instances().begin(),
                         Object_Lookup(layer_test::kObjectA)->Instances().end(), sleeper),
              0);
}

// Entered again, the room files its deactivated instance in the hash and on its own layer, behind
// the active ones, and activation works on it as on any of its instances.
TEST_F(KeptInstancesTest, BackInTheKeptRoomItsDeactivatedInstanceIsFoundOnItsLayerAndActivates) {
    DeactivateAndLeave();
    SwitchRoom(0);
    ASSERT_EQ(Room_Current(), room);
    EXPECT_EQ(CInstance::Find(kKeptSleeper), sleeper);
    EXPECT_EQ(KeptInstances_Reach(room), "");
    EXPECT_EQ(sleeper->deactivated, 1);
    EXPECT_EQ(sleeper->layer, kKeptLayer);
    EXPECT_EQ(sleeper->on_layer, 1);
    EXPECT_EQ(Elements(Layer_FindById(room, kKeptLayer)), (std::vector<std::string>{"i100001", "i100003", "i100002"}));

    Instance("instance_activate_object", {N(layer_test::kObjectA)});
    UpdateActiveLists();
    EXPECT_EQ(sleeper->deactivated, 0);
    EXPECT_TRUE(KeptInstances_Holds(room->active, sleeper));
    EXPECT_EQ(Instance("instance_exists", {N(kKeptSleeper)}), 1);
    EXPECT_EQ(std::count(Object_Lookup(layer_test::kObjectA)->Instances().begin(),
                         Object_Lookup(layer_test::kObjectA)->Instances().end(), sleeper),
              1);
}

// A game saved anywhere and loaded in the other room: the load frees the kept room, the current
// room and their instances once each. The loaded game holds the saved kept room apart in the
// same way, and takes its deactivated instance back when that room is entered. With the other
// room persistent too, and visited twice, its layers keep an element for nothing of room 0.
TEST_F(KeptInstancesTest, ALoadInTheOtherRoomFreesEveryRoomOnceAndTheLoadedKeptRoomComesBackWhole) {
    struct Path {
        const char* what;
        bool other_persistent;
        bool revisit;
    };
    for (const Path& path :
         {Path{"other room not persistent", false, false}, Path{"other room persistent, visited twice", true, true}}) {
        SCOPED_TRACE(path.what);
        Room_Data(1)->persistent = path.other_persistent;
        DeactivateAndLeave();
        if (path.revisit) {
            SwitchRoom(0);
            SwitchRoom(1);
            ASSERT_EQ(Run_CurrentRoomIndex(), 1);
        }
        const std::string saved = Save();
        ASSERT_TRUE(Load(saved)) << Debug();
        ASSERT_EQ(Run_CurrentRoomIndex(), 1);
        EXPECT_EQ(CInstance::Find(kKeptSleeper), nullptr);
        EXPECT_EQ(KeptInstances_Reach(Room_Current()), "");
        CInstance* loaded = KeptSleeper();
        ASSERT_NE(loaded, nullptr) << "the saved kept room holds its deactivated instance";

        // Loaded again over the loaded game, then back in the kept room.
        ASSERT_TRUE(Load(saved)) << Debug();
        loaded = KeptSleeper();
        ASSERT_NE(loaded, nullptr);
        SwitchRoom(0);
        room = Room_Current();
        ASSERT_EQ(room, Run_RoomSlot(0));
        EXPECT_EQ(CInstance::Find(kKeptSleeper), loaded);
        EXPECT_EQ(KeptInstances_Reach(room), "");
        EXPECT_EQ(loaded->on_layer, 1);
        EXPECT_EQ(Layer_FindById(room, loaded->layer)->last->kind, LAYER_ELEMENT_INSTANCE);
        EXPECT_EQ(static_cast<const CLayerInstanceElement*>(Layer_FindById(room, loaded->layer)->last)->instance,
                  loaded)
            << "a deactivated instance stands behind the active ones";

        // The next path starts from a fresh game.
        TearDown();
        SetUp();
        ASSERT_FALSE(HasFatalFailure());
    }
}

// A game saved while the other room runs records each kept instance on the layer that holds it
// in the kept room (the listed layer 4, and the dynamic layer of depth 50 that 100004 went to),
// though the room's end took them off their layers. Loaded, and back in the kept room, each is
// on that layer again, its element there holding it; the deactivated one too, behind the
// active ones.
TEST_F(KeptInstancesTest, AGameSavedInTheOtherRoomGivesTheKeptRoomsInstancesBackOnTheirOwnLayers) {
    for (const bool deactivate : {false, true}) {
        SCOPED_TRACE(deactivate ? "100002 deactivated" : "all active");
        std::map<int32_t, int32_t> layers; // instance id -> its layer in room 0
        for (CInstance* i = room->active.first; i != nullptr; i = i->next) layers[i->id] = i->layer;
        ASSERT_EQ(layers.at(kKeptSleeper), kKeptLayer);
        ASSERT_TRUE(Layer_FindById(room, layers.at(100004))->dynamic);
        if (deactivate) {
            DeactivateAndLeave();
        } else {
            SwitchRoom(1);
        }
        ASSERT_EQ(Run_RoomSlot(0), room);
        ASSERT_TRUE(Load(Save())) << Debug();
        SwitchRoom(0);
        room = Room_Current();
        ASSERT_EQ(room, Run_RoomSlot(0));
        for (const auto& [id, layer] : layers) {
            SCOPED_TRACE("instance " + std::to_string(id));
            CInstance* instance = CInstance::Find(id);
            ASSERT_NE(instance, nullptr);
            EXPECT_EQ(instance->layer, layer);
            EXPECT_EQ(instance->on_layer, 1);
            EXPECT_EQ(Layer_GetInstanceLayerId(room, id), layer);
        }
        EXPECT_EQ(KeptInstances_Reach(room), "");
        std::vector<std::string> held = Elements(Layer_FindById(room, kKeptLayer));
        ASSERT_EQ(held.size(), 3u);
        if (deactivate) {
            EXPECT_EQ(held.back(), "i100002") << "a deactivated instance stands behind the active ones";
        }
        std::sort(held.begin(), held.end());
        EXPECT_EQ(held, (std::vector<std::string>{"i100001", "i100002", "i100003"}));

        TearDown();
        SetUp();
        ASSERT_FALSE(HasFatalFailure());
    }
}

// Loaded in the persistent room itself, the game puts the deactivated instance back on its layer.
TEST_F(KeptInstancesTest, ALoadInThePersistentRoomPutsItsDeactivatedInstanceBackOnItsLayer) {
    Instance("instance_deactivate_object", {N(kKeptSleeper)});
    UpdateActiveLists();
    const std::string saved = Save();
    SwitchRoom(1);
    SwitchRoom(0);
    ASSERT_TRUE(Load(saved)) << Debug();
    room = Room_Current();
    ASSERT_EQ(Run_CurrentRoomIndex(), 0);
    CInstance* loaded = CInstance::Find(kKeptSleeper);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->deactivated, 1);
    EXPECT_EQ(loaded->layer, kKeptLayer);
    EXPECT_EQ(KeptInstances_Reach(room), "");
}

// In tree mode the kept room's active instances leave the collision tree with the room and come
// back with it: a query of the other room finds nothing of room 0 where its instances stand.
TEST_F(KeptInstancesTest, InTreeModeTheKeptRoomsInstancesAreInTheCollisionTreeOnlyWhileItRuns) {
    CollisionTreeModeScope tree_mode(true, &room->active);
    const Sprite_Rect corner{37, 37, 40, 40}; // 100003 and 100004 (at 30, 30 and 40, 40) meet it
    ASSERT_EQ(CollisionTree_IdsIn(corner), (std::vector<int32_t>{100003, 100004}));
    DeactivateAndLeave();
    EXPECT_EQ(CollisionTree_IdsIn(corner), std::vector<int32_t>{});
    SwitchRoom(0);
    EXPECT_EQ(CollisionTree_IdsIn(corner), (std::vector<int32_t>{100003, 100004}));
}

// Leaving the other room for a third place, restarting the game and ending it from the other
// room: each frees the kept room and its deactivated instance once, and leaves the hash as the
// running game's rooms say.
TEST_F(KeptInstancesTest, LeavingTheOtherRoomRestartingOrEndingTheGameFreesTheKeptRoomOnce) {
    struct Path {
        const char* what;
        std::function<void()> run;
        int32_t hashed_after; // -1: the current room's instances
    };
    const Path paths[] = {
        {"back to room 0", [] { SwitchRoom(0); }, -1},
        {"room 1 again", [] { SwitchRoom(1); }, -1},
        {"game restart",
         [] {
             Run_EndGame();
             Run_StartGame();
         },
         -1},
        {"game end", [] { Run_EndGame(); }, 0},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.what);
        DeactivateAndLeave();
        path.run();
        if (path.hashed_after == -1) {
            ASSERT_NE(Room_Current(), nullptr);
            EXPECT_EQ(KeptInstances_Reach(Room_Current()), "");
        } else {
            EXPECT_EQ(InstanceHash_Count(), path.hashed_after);
            EXPECT_EQ(Run_RoomTableSize(), 0);
        }
        TearDown();
        SetUp();
        ASSERT_FALSE(HasFatalFailure());
    }
}

} // namespace
