// The skeleton built-ins called as compiled code calls them, on an instance whose sprite is the
// fixture skeleton added with sprite_add, and on one whose sprite is not a skeleton.
#include "Skeleton_TestSupport.h"
#include "builtins/Draw_TestSupport.h"
#include "ds/DS_List.h"
#include "ds/DS_Map.h"
#include "skeleton/Skeleton_Builtins.h"
#include "skeleton/Skeleton_Instance.h"
#include "skeleton/Spine_AnimationState.h"
#include "support/Builtin_Results.h"
#include "world/Instance_Class.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using draw_test::Numbers;

// Sets up two instances and calls the built-ins on them by name. The instance self wears the
// skeleton sprite hero and is the default caller; bare wears plain, a sprite without a skeleton,
// and stands for the caller with no state. Call looks the name up in the list from
// Skeleton_Builtins, and Number, String and Array turn its result into plain C++ values and
// release it. Both instances are entered in the instance hash under their ids, so that built-ins
// that take an instance id can find them.
class SkeletonBuiltins : public draw_test::DrawBuiltinTest {
protected:
    void SetUp() override {
        DrawBuiltinTest::SetUp();
        // The setting belongs to no object and outlives a test, so it is put to the same value
        // here and again in TearDown.
        spine::Bone_SetYDown(false);
        skeleton_test::WriteHeroFiles(folder.path);
        // A second skeleton whose animations last 2 and 1.99 seconds, with an atlas of no regions.
        skeleton_test::WriteFile(folder.path + "/timing.json",
                                 R"({"bones": [{"name": "root"}], "animations": {
                                     "two": {"bones": {"root": {"rotate": [{"time": 2}]}}},
                                     "almost": {"bones": {"root": {"rotate": [{"time": 1.99}]}}}}})");
        skeleton_test::WriteFile(folder.path + "/timing.atlas",
                                 "none.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n");
        // Sprite_Add is given the path of the .json alone; the atlas lies beside it under the same
        // base name. Both files must therefore be written before this call.
        hero = Sprite_Add((folder.path + "/hero.json").c_str(), 1, true, false, false, true, 0, 0);
        timing = Sprite_Add((folder.path + "/timing.json").c_str(), 1, true, false, false, true, 0, 0);
        // The debug console text is added to the failure, since a refused file shows here only as
        // a negative index.
        ASSERT_GE(hero, 0) << m_consoles.debug.text;
        ASSERT_GE(timing, 0) << m_consoles.debug.text;
        plain = Sprite_AddEmpty();
        // The sprite counts one frame but has no page entries yet. The attachment test puts an
        // entry in and takes it out again to see both cases.
        Sprite_Data(plain)->frame_count = 1;
        self = std::make_unique<CInstance>(50.0f, 60.0f, 100001, -1, false);
        // Giving the instance a skeleton sprite is what fills skeleton_state, which State() reads.
        // With plain it stays null.
        self->SetSprite(hero);
        bare = std::make_unique<CInstance>(0.0f, 0.0f, 100002, -1, false);
        bare->SetSprite(plain);
        // The hash is handed a raw pointer while the unique_ptr keeps the ownership, so the entry
        // must be removed before the instance is destroyed.
        InstanceHash_Add(100001, self.get());
        InstanceHash_Add(100002, bare.get());
    }
    void TearDown() override {
        // The entries are removed while the instances still exist; after the resets below, the
        // hash would hold dangling pointers.
        InstanceHash_Remove(100001, self.get());
        InstanceHash_Remove(100002, bare.get());
        self.reset();
        bare.reset();
        spine::Bone_SetYDown(false);
        DrawBuiltinTest::TearDown();
    }
    CSkeletonInstance* State() const { return static_cast<CSkeletonInstance*>(self->skeleton_state); }
    // A null instance means self. The returned value is still to be released, so a test goes
    // through Number, String or Array instead of dropping the result of Call.
    RValue Call(const char* name, std::vector<RValue> args, CInstance* on = nullptr) {
        return CallBuiltin(list, name, std::move(args), on != nullptr ? on : self.get());
    }
    double Number(const char* name, std::vector<RValue> args, CInstance* on = nullptr) {
        return TakeNumber(Call(name, std::move(args), on));
    }
    std::string String(const char* name, std::vector<RValue> args, CInstance* on = nullptr) {
        return TakeText(Call(name, std::move(args), on));
    }
    // The elements of an array result as text ("n" for numbers).
    std::vector<std::string> Array(const char* name, std::vector<RValue> args, CInstance* on = nullptr) {
        RValue result = Call(name, std::move(args), on);
        std::vector<std::string> out;
        // Row 0 is the row read, so a one-dimensional array comes out in full.
        for (int32_t i = 0; i < RValue_ArrayRowLength(result, 0); ++i) {
            const RValue* element = RefArray_ElementPtr(result, i);
            if (element == nullptr) {
                // A missing element becomes "?", which keeps the positions of the later ones and
                // makes a comparison fail readably instead of reading through null.
                out.push_back("?");
            } else if (is_string(*element)) {
                out.push_back(RValue_GetText(*element));
            } else {
                char text[32];
                // With "%g" a whole number such as 4 prints as "4", which the tests compare with.
                // It keeps six significant digits, so closer differences are not seen.
                std::snprintf(text, sizeof text, "%g", element->real);
                out.push_back(text);
            }
        }
        // The array is freed after its texts have been copied into out.
        RValue_Free(result);
        return out;
    }
    static RValue S(const char* text) { return make_string(text); }
    static RValue N(double value) { return make_real(value); }

    // Members are destroyed in reverse order, so the hooks, declared first, remain until the
    // folder and both instances are gone.
    skeleton_test::SkeletonHooksScope hooks;
    skeleton_test::TemporaryFolder folder;
    const BuiltinImplList list = Skeleton_Builtins();
    int32_t hero = -1, timing = -1, plain = -1;
    std::unique_ptr<CInstance> self, bare;
};

TEST_F(SkeletonBuiltins, AnInstanceWithoutASkeletonGetsTheNoStateAnswers) {
    EXPECT_EQ(bare->skeleton_state, nullptr);
    // The answers are not uniform without a skeleton: some built-ins give 0 and others -1, and
    // those that return text or arrays give empty or zero-filled ones. Each is checked by its own
    // value.
    EXPECT_EQ(Number("skeleton_animation_set", {S("walk")}, bare.get()), 0);
    EXPECT_EQ(Number("skeleton_animation_set_ext", {S("walk"), N(0)}, bare.get()), -1);
    EXPECT_EQ(String("skeleton_animation_get", {}, bare.get()), "");
    EXPECT_EQ(Array("skeleton_get_minmax", {}, bare.get()), (std::vector<std::string>{"0", "0", "0", "0"}));
    // The array keeps its shape with no polygon: a corner count of 0 followed by an empty name.
    EXPECT_EQ(Array("skeleton_get_bounds", {N(0)}, bare.get()), (std::vector<std::string>{"0", ""}));
    EXPECT_EQ(Number("skeleton_get_num_bounds", {}, bare.get()), 0);
    EXPECT_EQ(Number("skeleton_animation_get_duration", {S("walk")}, bare.get()), 0);
    EXPECT_EQ(Number("skeleton_skin_set", {S("red"), N(0)}, bare.get()), -1);
    EXPECT_EQ(Number("skeleton_bone_data_get", {S("root"), N(0)}, bare.get()), -1);
    EXPECT_EQ(Number("skeleton_collision_draw_set", {N(1)}, bare.get()), -1);
    // The -1 comes from the missing state, not from the sprite: on self, the same kind of call
    // with plain returns 1 even without page entries.
    EXPECT_EQ(Number("skeleton_attachment_create", {S("a"), N(plain), N(0), N(0), N(0), N(1), N(1), N(0)}, bare.get()),
              -1);
}

TEST_F(SkeletonBuiltins, AnimationsTracksAndFrames) {
    ASSERT_NE(State(), nullptr);
    // A value other than 0 is needed here, or the reset to 0 by skeleton_animation_set could not
    // be seen.
    self->image_index = 7;
    EXPECT_EQ(Number("skeleton_animation_set", {S("idle")}), 1);
    EXPECT_EQ(self->image_index, 0.0f);
    EXPECT_EQ(String("skeleton_animation_get", {}), "idle");
    self->image_index = 3;
    EXPECT_EQ(Number("skeleton_animation_set_ext", {S("walk"), N(2)}), 1);
    EXPECT_EQ(self->image_index, 3.0f); // only track 0 restarts the image index
    EXPECT_EQ(String("skeleton_animation_get_ext", {N(2)}), "walk");
    EXPECT_EQ(Number("skeleton_animation_clear", {N(2)}), 0);
    EXPECT_EQ(String("skeleton_animation_get_ext", {N(2)}), "");
    // Frames are the duration times the room speed, so 30 frames at 30 a second mean that "walk"
    // lasts one second.
    EXPECT_EQ(Number("skeleton_animation_get_frames", {S("walk")}), 30); // room speed 30 without a room
    EXPECT_EQ(Number("skeleton_animation_get_duration", {S("idle")}), 0.5);
    EXPECT_EQ(Number("skeleton_animation_mix", {S("idle"), S("walk"), N(0.25)}), 1);
    // "idle" is still on track 0 and lasts 0.5 seconds: 0.5 * 30 = 15. The "walk" set on track 2
    // has no part in this number.
    EXPECT_EQ(self->GetImageNumber(), 15); // idle's frames
}

TEST_F(SkeletonBuiltins, FramesComeFromDurationsAtTheRoomSpeed) {
    // From here self wears the other skeleton, which has "two" and "almost" but no "walk"; the
    // warning below depends on that.
    self->SetSprite(timing);
    EXPECT_EQ(Number("skeleton_animation_get_frames", {S("two")}), 60);
    // 1.99 * 30 is 59.7, so cutting off the fraction would give 59 and fail.
    EXPECT_EQ(Number("skeleton_animation_get_frames", {S("almost")}), 60); // 59.7 rounded
    // The console is emptied because the warning is compared with the whole text, not searched for
    // in it.
    m_consoles.debug.text.clear();
    EXPECT_EQ(Number("skeleton_animation_get_frames", {S("walk")}), 0);
    EXPECT_EQ(m_consoles.debug.text, "WARNING: Could not find animation \"walk\"\n");
    // Frame 75 of a 60-frame animation is frame 15.
    EXPECT_EQ(Number("skeleton_animation_set_frame", {N(0), N(75)}), 0);
    EXPECT_EQ(Number("skeleton_animation_get_frame", {N(0)}), 15);
    // Nothing was set on track 9, and asking for its frame gives 0.
    EXPECT_EQ(Number("skeleton_animation_get_frame", {N(9)}), 0);
}

TEST_F(SkeletonBuiltins, SkinsAndAttachments) {
    EXPECT_EQ(Number("skeleton_skin_set", {S("red"), N(0)}), 1);
    EXPECT_EQ(String("skeleton_skin_get", {N(0), N(0)}), "red");
    EXPECT_EQ(String("skeleton_attachment_get", {S("head"), N(0)}), "head");
    EXPECT_EQ(Number("skeleton_attachment_set", {S("extra"), S("spark")}), 1);
    EXPECT_EQ(String("skeleton_attachment_get", {S("extra"), N(0)}), "spark");
    // A sprite index: attached under the sprite's name, made from its first frame when needed.
    CSprite* sprite = Sprite_Data(plain);
    // The sprite gets a pointer to this local entry, so page_entries has to be cleared before the
    // test returns.
    TPageEntry entry{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, -1};
    sprite->page_entries = {&entry};
    // The second argument decides by its type: text names an attachment of the skeleton, while a
    // number is taken as a sprite index.
    EXPECT_EQ(Number("skeleton_attachment_set", {S("extra"), N(plain)}), 1);
    EXPECT_EQ(String("skeleton_attachment_get", {S("extra"), N(0)}), sprite->name);
    EXPECT_EQ(State()->createdAttachments.size(), 1u);
    EXPECT_EQ(Number("skeleton_attachment_set", {S("head"), N(plain)}), 1);
    EXPECT_EQ(State()->createdAttachments.size(), 1u); // made once, found the second time
    // An index that names no sprite clears the slot.
    EXPECT_EQ(Number("skeleton_attachment_set", {S("extra"), N(999)}), 1);
    EXPECT_EQ(String("skeleton_attachment_get", {S("extra"), N(0)}), "");
    // A negative frame and an index that names no sprite are refused with -1. Frame 2 is accepted
    // two lines below, although the sprite counts one frame.
    EXPECT_EQ(Number("skeleton_attachment_create", {S("a"), N(plain), N(-1), N(0), N(0), N(1), N(1), N(0)}), -1);
    EXPECT_EQ(Number("skeleton_attachment_create", {S("a"), N(999), N(0), N(0), N(0), N(1), N(1), N(0)}), -1);
    EXPECT_EQ(Number("skeleton_attachment_create", {S("a"), N(plain), N(2), N(1), N(1), N(1), N(1), N(0)}), 1);
    // Clearing the entries drops the pointer to the local and also sets up the refusal checked
    // next.
    sprite->page_entries.clear();
    // A sprite without page entries is refused with a line on the error console.
    EXPECT_EQ(Number("skeleton_attachment_create", {S("b"), N(plain), N(0), N(0), N(0), N(1), N(1), N(0)}), 1);
    EXPECT_NE(m_consoles.error.text.find("ERROR: Sprite '" + std::string(sprite->name) +
                                         "' is not valid for use as an attachment\n"),
              std::string::npos);
}

TEST_F(SkeletonBuiltins, BoundsAndTheirPolygons) {
    // The polygons belong to a pose, so the skeleton is posed at the instance's own place before
    // its bounds are asked for.
    State()->Update(SkeletonInstance_PoseOf(self.get()), nullptr);
    EXPECT_EQ(Number("skeleton_get_num_bounds", {}), 1);
    const std::vector<std::string> bounds = Array("skeleton_get_bounds", {N(0)});
    // Ten elements: the corner count, the polygon's name and x and y for each of four corners, 2 +
    // 4 * 2.
    ASSERT_EQ(bounds.size(), 10u);
    EXPECT_EQ(bounds[0], "4");
    EXPECT_EQ(bounds[1], "hitbox");
    const std::vector<std::string> minmax = Array("skeleton_get_minmax", {});
    ASSERT_EQ(minmax.size(), 4u);
    EXPECT_EQ(minmax[0], bounds[2]); // the first corner is the polygon's least x
    // Index 1 is past the single polygon and gives the same array as an instance without a
    // skeleton.
    EXPECT_EQ(Array("skeleton_get_bounds", {N(1)}), (std::vector<std::string>{"0", ""}));
    EXPECT_EQ(Number("skeleton_collision_draw_set", {N(1)}), 1);
    EXPECT_TRUE(State()->drawCollision);
}

TEST_F(SkeletonBuiltins, BoneMaps) {
    const int32_t map = DS_MapCreate();
    EXPECT_EQ(Number("skeleton_bone_data_get", {S("torso"), N(map)}), 1);
    EXPECT_EQ(Number("skeleton_bone_data_get", {S("nobody"), N(map)}), 0);
    // An unknown map gives 0, just as an unknown bone does. The -1 is kept for a caller without a
    // skeleton.
    EXPECT_EQ(Number("skeleton_bone_data_get", {S("torso"), N(map + 50)}), 0);
    EXPECT_EQ(Number("skeleton_bone_state_get", {S("torso"), N(map)}), 1);
    // The map still holds the keys written by the getters. Cleared, it offers the setter "angle"
    // alone.
    DS_MapClear(map);
    DS_MapAddReal(map, "angle", 33);
    EXPECT_EQ(Number("skeleton_bone_state_set", {S("torso"), N(map)}), 1);
    EXPECT_FLOAT_EQ(spine::Skeleton_FindBone(State()->skeleton, "torso")->rotation, 33.0f);
    EXPECT_EQ(Number("skeleton_bone_data_set", {S("torso"), N(map)}), 1);
    DS_MapDestroy(map);
}

TEST_F(SkeletonBuiltins, ListsOfAnimationsSkinsAndSlots) {
    // This local hides the fixture's list of built-ins inside the test body. Number is a method of
    // the fixture and still uses the member.
    const int32_t list = DS_ListCreate();
    EXPECT_EQ(Number("skeleton_animation_list", {N(hero), N(list)}), -1);
    EXPECT_EQ(Number("skeleton_skin_list", {N(hero), N(list)}), -1);
    EXPECT_EQ(DS_ListTable().Get(list)->Size(), 4);
    EXPECT_EQ(Number("skeleton_slot_data", {N(hero), N(list)}), -1);
    // The built-ins append and do not clear: four names from the first two calls, then seven slot
    // maps at positions 4 to 10.
    EXPECT_EQ(DS_ListTable().Get(list)->Size(), 11);
    EXPECT_EQ(Number("skeleton_animation_list", {N(plain), N(list)}), -1);
    EXPECT_TRUE(Reported("skeleton_animation_list: Sprite is not a Skeleton"));
    EXPECT_EQ(Number("skeleton_skin_list", {N(999), N(list)}), -1);
    EXPECT_TRUE(Reported("skeleton_skin_list: Sprite is not a Skeleton"));
    EXPECT_EQ(Number("skeleton_slot_data", {N(plain), N(list)}), -1);
    EXPECT_TRUE(Reported("skeleton_slot_map: Sprite is not a Skeleton"));
    // The result is -1 for success and failure alike in these three built-ins, so the reported
    // message is what tells them apart.
    EXPECT_EQ(Number("skeleton_animation_list", {N(hero), N(list + 40)}), -1);
    EXPECT_TRUE(Reported("Data structure with index does not exist."));
    // The slot maps went into the list; they go with it.
    for (int i = 4; i < 11; ++i) DS_MapDestroy(int32_t(DS_ListTable().Get(list)->GetItem(i)->real));
    // The list is destroyed last because the loop above reads the map indexes out of it.
    DS_ListTable().Destroy(list);
}

TEST_F(SkeletonBuiltins, DrawSkeletonUsesTheCallersOwnStateOrATemporaryOne) {
    CSkeletonInstance* state = State();
    const spine::TrackEntry* entry = spine::AnimationState_GetCurrent(state->state, 0);
    // The time is copied as a number, and the current entry is asked for again after the draw:
    // choosing "walk" may put another entry on the track.
    const float before = entry->time;
    EXPECT_EQ(Number("draw_skeleton",
                     {N(hero), S("walk"), S("default"), N(6), N(10), N(10), N(1), N(1), N(0), N(0xFFFFFF), N(1)}),
              -1);
    EXPECT_GT(spine::AnimationState_GetCurrent(state->state, 0)->time, before); // advanced to frame 6
    EXPECT_EQ(state->frame, 6);
    // A drawn region adds six vertices, so 30 means five regions. The vertices are taken out here,
    // which lets the next count start from nothing.
    EXPECT_EQ(TakeQuads().size(), 30u);
    // Without a skeleton of its own the caller draws a temporary one and keeps nothing.
    EXPECT_EQ(Number("draw_skeleton", {N(hero), N(0), N(0), N(0), N(10), N(10), N(1), N(1), N(0), N(0xFFFFFF), N(1)},
                     bare.get()),
              -1);
    EXPECT_EQ(bare->skeleton_state, nullptr);
    EXPECT_EQ(TakeQuads().size(), 30u);
    EXPECT_EQ(Number("draw_skeleton", {N(plain), N(0), N(0), N(0), N(0), N(0), N(1), N(1), N(0), N(0), N(1)}), -1);
    // This one takes a time in seconds, 0.25, where draw_skeleton takes a frame number.
    EXPECT_EQ(Number("draw_skeleton_time",
                     {N(hero), S("idle"), N(0), N(0.25), N(10), N(10), N(1), N(1), N(0), N(0xFFFFFF), N(1)}),
              -1);
    // Four regions of six vertices. The refused draw of plain above came after the last take, so
    // any vertices from it would spoil this count.
    EXPECT_EQ(TakeQuads().size(), 24u);
    EXPECT_EQ(Number("draw_skeleton_collision", {N(hero), N(0), N(0), N(10), N(10), N(1), N(1), N(0), N(0)}), -1);
    EXPECT_FALSE(Take().empty());
}

TEST_F(SkeletonBuiltins, DrawSkeletonInstanceDrawsACopyAndNamesWhatItLacks) {
    // Index 999 names no sprite, so the call empties the head slot.
    Number("skeleton_attachment_set", {S("head"), N(999)}); // the source shows no head
    EXPECT_EQ(Number("draw_skeleton_instance",
                     {N(100001), N(0), N(0), N(3), N(10), N(10), N(1), N(1), N(0), N(0xFFFFFF), N(1)}),
              -1);
    // The copy shows what the source shows: no head, and nothing on "extra" although the copy's
    // animation puts a region there: cape, body and arm.
    EXPECT_EQ(TakeQuads().size(), 18u);
    // Frame 3 was asked for and went to the copy; the source keeps the frame it had.
    EXPECT_EQ(State()->frame, 0); // the source is not posed
    m_consoles.debug.text.clear();
    // Three ways to fail: an id nobody has, a negative id, and an instance that exists but has no
    // skeleton. The messages are compared as one text, so the order of the calls matters.
    Number("draw_skeleton_instance", {N(100099), N(0), N(0), N(0), N(0), N(0), N(1), N(1), N(0), N(0), N(1)});
    Number("draw_skeleton_instance", {N(-3), N(0), N(0), N(0), N(0), N(0), N(1), N(1), N(0), N(0), N(1)});
    Number("draw_skeleton_instance", {N(100002), N(0), N(0), N(0), N(0), N(0), N(1), N(1), N(0), N(0), N(1)});
    EXPECT_EQ(m_consoles.debug.text, "skeleton_draw_instance: could not find specified instance 100099\n"
                                     "skeleton_draw_instance: could not find specified instance -3\n"
                                     "skeleton_draw_instance: specified instance 100002 does not have skeleton data\n");
}

} // namespace
