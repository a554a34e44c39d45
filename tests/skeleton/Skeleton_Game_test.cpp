// A writer-built game with skeleton sprites run frame by frame on the recording device: one
// instance of a kind-2 sprite stored in the game file with hidden texts, one whose sprite its
// Create event adds from the fixture files. Each draws itself; the skeletons animate with the
// instances' frames, their Animation Update and Animation Event events arrive (the event's map
// carrying the event's own values), and collision_point answers by the bounding polygons.
#include "Skeleton_TestSupport.h"
#include "builtins/Builtin_Direct_Draw.h"
#include "ds/DS_Map.h"
#include "gamefile/GameFile_Sprites.h"
#include "gfx/GR_TPage.h"
#include "load/Game_Load.h"
#include "resources/Sprite_Draw.h"
#include "resources/Sprite_Main.h"
#include "skeleton/Skeleton_Instance.h"
#include "skeleton/Spine_AnimationState.h"
#include "support/Gfx_Test_Support.h"
#include "support/Hooks_Edit.h"
#include "support/Object_TestSupport.h"
#include "support/Test_Clock.h"
#include "world/Instance_Class.h"
#include "world/Instance_Queries.h"
#include "world/Run_Main.h"
#include "world/Step_Main.h"
#include "world/Variable_Instance_BuiltIn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

enum SkeletonGame_Code : int32_t { kCreate, kStep, kDraw, kAnimationUpdate, kAnimationEvent, kCodeCount };

struct SkeletonGame_Record {
    std::vector<std::string> log;
    std::map<int32_t, int32_t> updates; // instance id -> Animation Update events
    std::function<void(CInstance*)> onStep;
    std::string folder;
};

SkeletonGame_Record& SkeletonGame_State() {
    static SkeletonGame_Record record;
    return record;
}

std::string SkeletonGame_MapText(int32_t map, const char* key) {
    CDS_Map* found = DS_MapFromIndex(map);
    if (found == nullptr) return "?";
    RValue name = make_string(key);
    const CDS_MapEntry* entry = found->Find(name);
    RValue_Free(name);
    if (entry == nullptr) return "-";
    if (is_string(entry->value)) return RValue_GetText(entry->value);
    char text[32];
    std::snprintf(text, sizeof text, "%g", entry->value.real);
    return text;
}

bool SkeletonGame_Run(int32_t code, CInstance* self, CInstance*) {
    SkeletonGame_Record& record = SkeletonGame_State();
    switch (code) {
    case kCreate: {
        // obj_added takes the fixture skeleton added from its files.
        const int32_t sprite = Sprite_Add((record.folder + "/hero.json").c_str(), 1, true, false, false, true, 0, 0);
        record.log.push_back("added " + std::to_string(sprite));
        self->SetSprite(sprite);
        return true;
    }
    case kStep:
        if (record.onStep) record.onStep(self);
        return true;
    case kDraw:
        Direct_draw_self(self);
        return true;
    case kAnimationUpdate:
        ++record.updates[self->id];
        return true;
    case kAnimationEvent: {
        const int32_t map = Variable_InstanceState().event_data;
        record.log.push_back(std::to_string(self->id) + " event " + SkeletonGame_MapText(map, "name") + " integer " +
                             SkeletonGame_MapText(map, "integer") + " float " + SkeletonGame_MapText(map, "float") +
                             " string " + SkeletonGame_MapText(map, "string") + " track " +
                             SkeletonGame_MapText(map, "track") + " at frame " +
                             std::to_string(int32_t(self->image_index)));
        return true;
    }
    default:
        return false;
    }
}

gamefile::EventDef SkeletonGame_Event(int type, int sub, int32_t code) {
    return {.type = type, .sub = sub, .code_ids = {code}};
}

void SkeletonGame_Fill(gamefile::Writer& writer) {
    const std::string png = skeleton_test::PagePng(64, 64);
    gamefile::SpriteDef hero{.name = "spr_hero_stored"};
    hero.extended = true;
    hero.kind = 2;
    hero.kind_data =
        gamefile::SkeletonKindData(skeleton_test::ReadFixture("hero.json"), skeleton_test::ReadFixture("hero.atlas"),
                                   std::vector<uint8_t>(png.begin(), png.end()), 64, 64);
    writer.Sprites({hero});
    const std::vector<gamefile::EventDef> events = {SkeletonGame_Event(3, 0, kStep), SkeletonGame_Event(8, 0, kDraw),
                                                    SkeletonGame_Event(7, 58, kAnimationUpdate),
                                                    SkeletonGame_Event(7, 59, kAnimationEvent)};
    gamefile::ObjectDef stored{.name = "obj_stored", .sprite = 0};
    stored.events = events;
    gamefile::ObjectDef added{.name = "obj_added"};
    added.events = events;
    added.events.push_back(SkeletonGame_Event(0, 0, kCreate));
    writer.Objects({stored, added});
    gamefile::RoomDef room{.name = "room_skeletons", .speed = 30};
    room.instances = {{.x = 100, .y = 100, .object = 0, .id = 100001}, {.x = 300, .y = 100, .object = 1, .id = 100002}};
    writer.Rooms({room});
}

class SkeletonGame : public gfx::test::RecordingGraphics {
protected:
    SkeletonGame()
        : game(SkeletonGame_Fill, kCodeCount,
               gamefile::HeaderDef{.version = 16, .last_instance_id = 100010, .room_order = {0}}) {}

    void SetUp() override {
        gfx::test::RecordingGraphics::SetUp();
        ASSERT_TRUE(game.loaded) << game.Error();
        skeleton_test::WriteHeroFiles(folder.path);
        SkeletonGame_State() = SkeletonGame_Record{};
        SkeletonGame_State().folder = folder.path;
        ASSERT_TRUE(Game_LoadPageResources(game.game->data)) << game.Error();
        Sprite_InitTextures(); // the stored skeleton is built once the device exists
        savedRunner = World_Hooks().events.codeRunner;
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner, SkeletonGame_Run);
        Run_Reset();
        ReplaceWorldHooks(&WorldHooks::step, {});
        Run_SetManualVSync(true);
        Run_Start();
    }
    void TearDown() override {
        ReplaceWorldHooks(&WorldHooks::step, {});
        Run_Reset();
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner, savedRunner);
        Sprite_Init();
        GR_PageEntry_ClearTable();
        spine::Bone_SetYDown(false);
        SkeletonGame_State() = SkeletonGame_Record{};
        gfx::test::RecordingGraphics::TearDown();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Run_Frame();
    }
    static CSkeletonInstance* StateOf(int32_t id) { return SkeletonInstance_Of(CInstance::Find(id)); }

    skeleton_test::SkeletonHooksScope hooks;
    skeleton_test::TemporaryFolder folder;
    object_test::TableGame game;
    TestClock clock{1000000}; // moves only when the frame pacing sleeps
    EventCodeRunner savedRunner = nullptr;
};

TEST_F(SkeletonGame, BothSkeletonsLoadAndTheirInstancesGetSkeletonStates) {
    const CSprite* stored = Sprite_Data(0);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->kind, SPRITE_KIND_SKELETON);
    ASSERT_NE(stored->skeleton, nullptr);
    EXPECT_TRUE(stored->skeleton->IsValid());
    EXPECT_EQ(SkeletonGame_State().log.front(), "added 1");
    ASSERT_NE(StateOf(100001), nullptr);
    ASSERT_NE(StateOf(100002), nullptr);
    EXPECT_EQ(StateOf(100002)->Asset(), Sprite_Data(1)->skeleton->Asset());
    EXPECT_EQ(CInstance::Find(100001)->GetImageNumber(), 30); // walk: 1 s at room speed 30
}

TEST_F(SkeletonGame, InstancesAnimateAndRaiseTheirAnimationEvents) {
    Frames(30);
    for (int32_t id : {100001, 100002}) {
        // Drawn every frame: one Animation Update each.
        EXPECT_EQ(SkeletonGame_State().updates[id], 30) << id;
        CSkeletonInstance* state = StateOf(id);
        const CInstance* instance = CInstance::Find(id);
        // The skeleton follows the instance's frame (image_index wrapped at the animation's 30 frames).
        EXPECT_EQ(state->frame, int32_t(instance->image_index)) << id;
        EXPECT_NEAR(state->GetFrame(0), instance->image_index, 1e-3) << id;
    }
    std::vector<std::string> events;
    for (const std::string& line : SkeletonGame_State().log)
        if (line.find(" event ") != std::string::npos) events.push_back(line);
    // The keys at 0.25 s (frame 7.5) and at 0.75 s (frame 22.5) fire on the frames that pass them,
    // with the values of the event definitions, not of the keys (the first key says int 7).
    const std::vector<std::string> expected = {
        "100001 event footstep integer 5 float 0.5 string left track 0 at frame 8",
        "100002 event footstep integer 5 float 0.5 string left track 0 at frame 8",
        "100001 event footstep integer 5 float 0.5 string left track 0 at frame 23",
        "100001 event shout integer 0 float 0 string  track 0 at frame 23",
        "100002 event footstep integer 5 float 0.5 string left track 0 at frame 23",
        "100002 event shout integer 0 float 0 string  track 0 at frame 23"};
    EXPECT_EQ(events, expected);
    // The map is gone once the event has run.
    EXPECT_EQ(Variable_InstanceState().event_data, -1);
}

TEST_F(SkeletonGame, CollisionPointHitsInsideTheBoundingPolygonOnly) {
    std::vector<std::string> hits;
    SkeletonGame_State().onStep = [&hits](CInstance* self) {
        if (self->id != 100001 || self->image_index < 2) return;
        const int32_t object = self->object_index;
        // The hitbox spans 15 either side of x 100 and 30 to 100 pixels above the instance.
        for (float x : {100.0f, 112.0f, 118.0f, 60.0f}) {
            const CInstance* found = Command_CollisionPoint(self, x, 40, object, true, false);
            hits.push_back(std::to_string(int(x)) + (found == self ? " hit" : " miss"));
        }
        SkeletonGame_State().onStep = nullptr;
    };
    Frames(4);
    EXPECT_EQ(hits, (std::vector<std::string>{"100 hit", "112 hit", "118 miss", "60 miss"}));
    // The instance's box is the box around its posed polygon.
    const CInstance* stored = CInstance::Find(100001);
    EXPECT_NEAR(stored->bbox_left, 85, 2);
    EXPECT_NEAR(stored->bbox_right, 115, 2);
    EXPECT_NEAR(stored->bbox_top, 0, 2);
    EXPECT_NEAR(stored->bbox_bottom, 70, 2);
}

} // namespace
