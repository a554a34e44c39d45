// Skeleton instances: their start, posing from frame numbers, animation tracks and frames, skins
// and attachments (those made from sprites at run time included), copies, and release while in use.
#include "Skeleton_HostileTexts.h"
#include "Skeleton_TestSupport.h"
#include "core/Support_Timer.h"
#include "gfx/GR_TPage.h"
#include "skeleton/Skeleton_Instance.h"
#include "skeleton/Skeleton_Sprite.h"
#include "skeleton/Spine_AnimationState.h"
#include "skeleton/Spine_Attachment.h"
#include "skeleton/Spine_Bounds.h"
#include "skeleton/Spine_NameIndex.h"
#include "skeleton/Spine_Skeleton.h"
#include "support/Console_Capture.h"
#include "support/Gfx_Test_Support.h"
#include "world/Instance_Class.h"
#include "world/Run_Main.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// The fixture skeleton (or another text against the fixture's atlas) as a sprite's asset.
std::shared_ptr<SkeletonAsset>
SkeletonInstanceTest_Hero(const std::string& text = skeleton_test::ReadFixture("hero.json")) {
    return skeleton_test::AssetFromJson(text, skeleton_test::ReadFixture("hero.atlas"));
}

// Each test gets a fresh asset and an instance of it. The page sizes are given before the asset is
// built from the atlas that names those two pages, and TearDown lets the instance go before the
// asset. The direction of the y axis is not held by the instance but shared by the whole process,
// so it is switched on for a test and off again afterwards; left on, it would change how bones are
// posed in the tests that follow.
class SkeletonInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        textures.sizes = {{"hero.png", 64, 64}, {"hero2.png", 32, 32}};
        asset = SkeletonInstanceTest_Hero();
        instance = std::make_unique<CSkeletonInstance>(asset);
        spine::Bone_SetYDown(true);
    }
    void TearDown() override {
        instance.reset();
        asset.reset();
        spine::Bone_SetYDown(false);
    }
    // The time of the entry playing on a track, in seconds, as the animation state keeps it: it is
    // not wrapped to the animation's length. A track with no entry gives -1, which cannot be
    // mistaken for an animation standing at its start, time 0.
    float TrackTime(int32_t track = 0) const {
        const spine::TrackEntry* entry = spine::AnimationState_GetCurrent(instance->state, track);
        return entry != nullptr ? entry->time : -1.0f;
    }
    // The name of what a slot shows. A slot that shows nothing gives an empty string and not null,
    // so the tests compare it with "".
    const char* Shown(const char* slot) const { return instance->GetAttachment(slot); }

    ConsoleCapture console;
    skeleton_test::FakeTextures textures;
    std::shared_ptr<SkeletonAsset> asset;
    std::unique_ptr<CSkeletonInstance> instance;
};

TEST_F(SkeletonInstanceTest, StartsWithTheFirstAnimationAndTheDefaultSkin) {
    EXPECT_STREQ(instance->GetAnimation(0), "walk");
    // The same object and not just the same name: an instance points into the animations of its
    // asset and makes no copies of them.
    EXPECT_EQ(instance->animation, asset->data->animations[0]);
    EXPECT_STREQ(instance->GetSkin(), "default");
    EXPECT_EQ(instance->frame, 0);
    EXPECT_EQ(instance->FrameCount(0), 30); // 1 s at 30 frames a second without a room
    EXPECT_FLOAT_EQ(instance->baseScaleX, 1.0f);
    EXPECT_STREQ(Shown("head"), "head");
}

TEST_F(SkeletonInstanceTest, PosingTwiceAlikeWithoutAnInstanceDoesNoWorkTheSecondTime) {
    // In order: frame, x, y, x scale, y scale and angle.
    const SkeletonPose pose{4, 20, 30, 1, 1, 0};
    instance->Update(pose, nullptr);
    const float time = TrackTime();
    EXPECT_FLOAT_EQ(instance->skeleton->x, 20.0f);
    EXPECT_FLOAT_EQ(instance->skeleton->root->worldX, 0.0f); // the skeleton's x is added to vertices
    // A value that no pose here gives. It stays only if the second Update returns before the
    // bones' world transforms are worked out, so it tells skipped work from work that came to the
    // same result.
    instance->skeleton->root->worldX = 999;
    instance->Update(pose, nullptr);
    EXPECT_FLOAT_EQ(instance->skeleton->root->worldX, 999.0f);
    EXPECT_FLOAT_EQ(TrackTime(), time);
    // Any difference poses again; a NaN angle always differs.
    instance->Update(SkeletonPose{4, 20, 30, 1, 1, std::nanf("")}, nullptr);
    EXPECT_NE(instance->skeleton->root->worldX, 999.0f);
}

// The state is moved by the difference between the new frame and the last one, taken around the 30
// frames of "walk". From 29 to 0 the plain difference is -29 but counts as +1, and from 3 to 1 it
// counts as -2. The entry's time is therefore a running sum: 29, 30, 33 and then 31 thirtieths of
// a second. GetFrame wraps that sum, so 31 frames read as frame 1.
TEST_F(SkeletonInstanceTest, FramesAdvanceTheStateByTheirDistanceAroundTheAnimation) {
    instance->Update(SkeletonPose{29, 0, 0, 1, 1, 0}, nullptr);
    EXPECT_NEAR(TrackTime(), 29.0f / 30.0f, 1e-5f);
    instance->Update(SkeletonPose{0, 0, 0, 1, 1, 0}, nullptr); // the last frame to the first: one on
    EXPECT_NEAR(TrackTime(), 1.0f, 1e-5f);
    instance->Update(SkeletonPose{3, 0, 0, 1, 1, 0}, nullptr);
    EXPECT_NEAR(TrackTime(), 1.1f, 1e-5f);
    instance->Update(SkeletonPose{1, 0, 0, 1, 1, 0}, nullptr); // a few back runs the state backwards
    EXPECT_NEAR(TrackTime(), 31.0f / 30.0f, 1e-5f);
    EXPECT_NEAR(instance->GetFrame(0), 1.0, 1e-3);
}

TEST_F(SkeletonInstanceTest, ANegativeScaleFlipsWhileTheRootKeepsAPositiveScale) {
    // The scale is split in two: the sign of -2 goes to flipX and its size, 2, to the root bone.
    // The y scale of 1 sets no flip, and the angle reaches the root unchanged.
    instance->Update(SkeletonPose{0, 0, 0, -2, 1, 30}, nullptr);
    EXPECT_TRUE(instance->skeleton->flipX);
    EXPECT_FALSE(instance->skeleton->flipY);
    EXPECT_FLOAT_EQ(instance->skeleton->root->scaleX, 2.0f);
    EXPECT_FLOAT_EQ(instance->skeleton->root->rotation, 30.0f);
}

TEST_F(SkeletonInstanceTest, SettingAFrameMovesTheTrackAndForcesTheNextPose) {
    instance->Update(SkeletonPose{5, 0, 0, 1, 1, 0}, nullptr);
    instance->SetFrame(0, 75); // 75 frames on a 30-frame animation: frame 15
    EXPECT_NEAR(instance->GetFrame(0), 15.0, 1e-4);
    // SetFrame moves the time of the track but not the frame last posed. The next Update here has
    // the very same pose as the one before, so without the dirty flag it would be taken for a
    // repeat and the new time would never reach the bones.
    EXPECT_EQ(instance->frame, 5);
    EXPECT_TRUE(instance->dirty);
    // The marker again: this time it has to be overwritten, by 0, since the pose is at x 0.
    instance->skeleton->root->worldX = 999;
    instance->Update(SkeletonPose{5, 0, 0, 1, 1, 0}, nullptr);
    EXPECT_FALSE(instance->dirty);
    EXPECT_FLOAT_EQ(instance->skeleton->root->worldX, 0.0f);
    // Negative frames count back from the end: -1 on 30 frames is frame 29.
    instance->SetFrame(0, -1);
    EXPECT_NEAR(instance->GetFrame(0), 29.0, 1e-4);
    // Tracks that do not exist have frame 0 and ignore frames.
    EXPECT_EQ(instance->GetFrame(3), 0.0);
    // There is nothing to compare after this call; it has only to return without touching a track.
    // The frame count of such a track is 0.
    instance->SetFrame(-1, 4);
    EXPECT_EQ(instance->FrameCount(-1), 0);
}

TEST_F(SkeletonInstanceTest, AnAnimationWithoutDurationHasOnlyFrameZero) {
    const std::string text =
        R"({"bones": [{"name": "root"}], "animations": {"still": {}, "long": {"bones": {"root": {"rotate": [{"time": 1.5}]}}}}})";
    // "still" has no timelines, so its duration is 0, and as the first animation in the data it is
    // the one that plays at the start. "long" has a single key at 1.5 s, which alone sets its
    // length: 1.5 * 30 = 45 frames.
    instance = std::make_unique<CSkeletonInstance>(SkeletonInstanceTest_Hero(text));
    EXPECT_STREQ(instance->GetAnimation(0), "still");
    EXPECT_EQ(instance->FrameCount(0), 0);
    instance->SetFrame(0, 12);
    EXPECT_EQ(instance->GetFrame(0), 0.0);
    instance->Update(SkeletonPose{12, 1, 2, 1, 1, 0}, nullptr);
    EXPECT_FLOAT_EQ(TrackTime(), 0.0f);
    EXPECT_EQ(instance->GetFrames("long"), 45);
}

TEST_F(SkeletonInstanceTest, KeysBeforeTheStartLeaveAnAnimationOnFrameZeroWhateverFrameIsSet) {
    // Keys only at negative times leave the duration at 0, so frames wrap into no length at all.
    const std::string text =
        R"({"bones": [{"name": "root"}], "animations": {"early": {"bones": {"root": {"rotate": [{"time": -2.5}, {"time": -1}]}}}}})";
    instance = std::make_unique<CSkeletonInstance>(SkeletonInstanceTest_Hero(text));
    ASSERT_STREQ(instance->GetAnimation(0), "early");
    EXPECT_EQ(instance->GetDuration("early"), 0.0f);
    EXPECT_EQ(instance->FrameCount(0), 0);
    // Frames past the end, before the start, fractions on both sides of zero and a very large one:
    // with a length of 0 they all have to come out as frame 0.
    for (const double frame : {12.0, -5.0, 0.5, -0.25, 1.0e9}) {
        instance->SetFrame(0, frame);
        // Compared exactly. A remainder taken by a length of 0 would be NaN, and NaN equals
        // nothing, so it would fail here.
        EXPECT_EQ(instance->GetFrame(0), 0.0) << frame;
        EXPECT_EQ(TrackTime(), 0.0f) << frame;
    }
}

TEST_F(SkeletonInstanceTest, TheGameSpeedOfVersionTwoGamesIsTheGameTimersRate) {
    const std::string text =
        R"({"bones": [{"name": "root"}], "animations": {"long": {"bones": {"root": {"rotate": [{"time": 1.5}]}}}}})";
    instance = std::make_unique<CSkeletonInstance>(SkeletonInstanceTest_Hero(text));
    // The timer and the mode are both shared by the whole process. The rate is kept so that it can
    // be put back below, and the mode is switched off again; otherwise later tests would count
    // their frames by this test's 60 a second.
    const double rate = Run_GameSpeedTimer().rate;
    Instance_SetVersion2Mode(true);
    Run_GameSpeedTimer().SetFPS(60);
    // 1.5 s at the timer's 60 frames a second: 90. Both ways of asking, by name and by track, have
    // to follow the timer.
    EXPECT_EQ(instance->GetFrames("long"), 90);
    EXPECT_EQ(instance->FrameCount(0), 90);
    Run_GameSpeedTimer().SetFPS(rate);
    Instance_SetVersion2Mode(false);
    EXPECT_EQ(instance->GetFrames("long"), 45);
}

TEST_F(SkeletonInstanceTest, TracksPlayNamedAnimationsAndUnknownNamesChangeNothing) {
    instance->SetAnimation("idle", 1);
    EXPECT_STREQ(instance->GetAnimation(1), "idle");
    EXPECT_EQ(instance->animation, asset->data->animations[0]); // only track 0 is the main animation
    // Neither an unknown name nor null stops what the track is playing, as the two names read
    // below show.
    instance->SetAnimation("nothing", 0);
    instance->SetAnimation(nullptr, 1);
    EXPECT_STREQ(instance->GetAnimation(0), "walk");
    EXPECT_STREQ(instance->GetAnimation(1), "idle");
    instance->ClearTrack(1);
    // A cleared track has no animation, which reads as an empty name.
    EXPECT_STREQ(instance->GetAnimation(1), "");
    // No track 40 was ever started; clearing it has to be harmless.
    instance->ClearTrack(40);
    // Brings the last posed frame to 9, so that the 0 expected after SetAnimationName shows that
    // naming a new animation starts the frames again.
    instance->Update(SkeletonPose{9, 0, 0, 1, 1, 0}, nullptr);
    instance->SetAnimationName("idle");
    EXPECT_EQ(instance->frame, 0);
    EXPECT_EQ(instance->FrameCount(0), 15);
    EXPECT_FLOAT_EQ(instance->GetDuration("walk"), 1.0f);
    EXPECT_EQ(instance->GetFrames("idle"), 15);
    // The unknown names tried above may have logged something too. From here on, the text holds
    // just what the two queries say: one line each, with 0 as the answer.
    console.debug.text.clear();
    EXPECT_EQ(instance->GetDuration("sprint"), 0.0f);
    EXPECT_EQ(instance->GetFrames("sprint"), 0);
    EXPECT_EQ(console.debug.text, "WARNING: Could not find animation \"sprint\"\n"
                                  "WARNING: Could not find animation \"sprint\"\n");
}

TEST_F(SkeletonInstanceTest, MixesFadeBetweenAnimationsOnTrackZero) {
    // The mix belongs to the ordered pair from "walk" to "idle" and has to be set before the
    // switch, because the new entry takes its mixDuration when it starts. "walk" has been playing
    // since the instance was made, so it becomes the previous entry, which is kept while it fades
    // out.
    instance->SetMix("walk", "idle", 0.5f);
    instance->SetAnimationName("idle");
    const spine::TrackEntry* entry = spine::AnimationState_GetCurrent(instance->state, 0);
    ASSERT_NE(entry->previous, nullptr);
    EXPECT_EQ(entry->previous->animation->name, "walk");
    EXPECT_FLOAT_EQ(entry->mixDuration, 0.5f);
}

TEST_F(SkeletonInstanceTest, SkinsAndAttachmentsByName) {
    instance->SetSkin("red");
    EXPECT_STREQ(instance->GetSkin(), "red");
    // Slot 4 is the head. The default skin has a head under the same name, so the attachment
    // itself is compared: a name alone would not tell which skin it came from.
    EXPECT_EQ(instance->skeleton->slots[4].attachment,
              spine::Skin_GetAttachment(spine::SkeletonData_FindSkin(asset->data, "red"), 4, "head"));
    instance->SetSkin("missing"); // unknown: the skin stays, the slots go back to their setup
    EXPECT_STREQ(instance->GetSkin(), "red");
    instance->SetSkin(nullptr);
    EXPECT_STREQ(instance->GetSkin(), "default");

    // A null name empties the slot. The last argument limits the search to attachments made at run
    // time; with false the skins are searched as well.
    instance->SetAttachment("head", nullptr, false);
    EXPECT_STREQ(Shown("head"), "");
    instance->SetAttachment("head", "head", false);
    EXPECT_STREQ(Shown("head"), "head");
    // Found in another skin when the current one lacks it.
    instance->SetSkin("red");
    instance->SetAttachment("extra", "spark", false);
    EXPECT_STREQ(Shown("extra"), "spark");
    instance->SetAttachment("extra", "spark", true); // run-time attachments only: none of that name
    EXPECT_STREQ(Shown("extra"), "spark");
    // An unknown slot is passed over without an error.
    instance->SetAttachment("no slot", "head", false);
    EXPECT_STREQ(instance->FindAttachment("head", "head"), "head");
    // The slot and the name are looked up together: "head" exists, but not for the slot "body".
    EXPECT_EQ(instance->FindAttachment("body", "head"), nullptr);
}

// Skins a, b, c, d on slot s: "x" in b, c and d (each a box of its own size), "y" only in a, "g"
// under a slot the skeleton lacks.
std::shared_ptr<SkeletonAsset> SkeletonInstanceTest_FourSkins() {
    // Writes a bounding box whose points all lie at 0, 0. The shape does not matter: the number of
    // points is the mark by which the test knows which skin a box came from. Two vertices, for
    // example, give the values 0,0,0,0.
    auto box = [](int32_t vertices) {
        std::string values;
        for (int32_t i = 0; i < vertices * 2; ++i) values += i > 0 ? ",0" : "0";
        return R"({"type": "boundingbox", "vertexCount": )" + std::to_string(vertices) + R"(, "vertices": [)" + values +
               "]}";
    };
    return skeleton_test::AssetFromJson(
        R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}, {"name": "t", "bone": "root"}],
            "skins": {"a": {"s": {"y": )" +
        box(1) + R"(}, "ghost": {"g": )" + box(1) + R"(}},
                      "b": {"s": {"x": )" +
        box(2) + R"(}}, "c": {"s": {"x": )" + box(3) + R"(}},
                      "d": {"s": {"x": )" +
        box(4) + R"(}}}})");
}

TEST_F(SkeletonInstanceTest, AnAttachmentOfAnotherSkinComesFromTheFirstSkinInDataOrderThatHasIt) {
    auto skins = SkeletonInstanceTest_FourSkins();
    CSkeletonInstance four(skins);
    // The number of points of the box a slot shows, two values to a point. The cast holds because
    // the attachments in this asset are all bounding boxes, which are vertex attachments. An empty
    // slot gives 0.
    auto vertices = [&](const char* slot) {
        const spine::Slot* shown = spine::Skeleton_FindSlot(four.skeleton, slot);
        return shown != nullptr && shown->attachment != nullptr
                   ? int32_t(static_cast<const spine::VertexAttachment*>(shown->attachment)->vertices.size() / 2)
                   : 0;
    };
    struct Case {
        const char* skin;
        const char* slot;
        const char* attachment;
        int32_t vertices; // of the box shown after, 0 for none
    };
    const Case cases[] = {
        {"a", "s", "x", 2},                                         // not in the current skin: b's
        {"b", "s", "x", 2},                                         // the current skin's
        {"c", "s", "x", 3}, {"d", "s", "x", 4}, {"d", "s", "y", 1}, // only a has it
        {"b", "t", "x", 0},                                         // no skin has it on t: t stays empty
    };
    // With skin a, "x" is not in the current skin, and b comes before c and d in the data, so b's
    // box of 2 points is shown. With c the skin's own box of 3 wins, although b still comes first.
    for (const Case& c : cases) {
        four.SetSkin(c.skin);
        // The slot is emptied first, because a name that is not found leaves a slot as it was.
        // Without this, a box from an earlier step could pass for the result of a failed lookup.
        four.SetAttachment(c.slot, nullptr, false);
        four.SetAttachment(c.slot, c.attachment, false);
        EXPECT_EQ(vertices(c.slot), c.vertices) << c.skin << " " << c.slot << " " << c.attachment;
    }
    EXPECT_STREQ(four.FindAttachment("s", "x"), "x");
    EXPECT_STREQ(four.FindAttachment("s", "y"), "y");
    EXPECT_EQ(four.FindAttachment("t", "x"), nullptr);
    // An unknown slot has index -1, as the entries under a slot the skeleton lacks.
    EXPECT_STREQ(four.FindAttachment("nowhere", "g"), "g");
    // "g" is stored only under the slot the skeleton lacks, so a slot that exists must not find
    // it.
    EXPECT_EQ(four.FindAttachment("s", "g"), nullptr);
}

TEST_F(SkeletonInstanceTest, AttachingLooksUpOnlyTheSkinsThatHaveTheName) {
    auto many = skeleton_test::AssetFromJson(R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
        "skins": {)" + skeleton_hostile::Repeat(R"("k#": {"s": {"a#": {"type": "boundingbox"}}})", 2000) +
                                             "}}");
    // This local instance hides the fixture's own member of the same name for the rest of the
    // test.
    CSkeletonInstance instance(many);
    // One lookup that fails and one that succeeds before counting starts, so that work done once,
    // on first use, is not counted. "a1999" is in the last skin only, the worst case for a search
    // that walks the skins in order.
    instance.SetAttachment("s", "missing", false);
    instance.SetAttachment("s", "a1999", false);
    // The counter is a running total, so only its growth over the next four lookups is compared:
    // at most 16 visits, or 4 a lookup on average.
    const uint64_t before = spine::NameIndex_Visits();
    instance.SetAttachment("s", "missing", false);
    EXPECT_EQ(instance.FindAttachment("s", "missing"), nullptr);
    instance.SetAttachment("s", "a1999", false);
    EXPECT_STREQ(instance.FindAttachment("s", "a1999"), "a1999");
    // A walk of the 2,000 skins would visit at least 2,000 names for each of the four.
    EXPECT_LE(spine::NameIndex_Visits() - before, 16u);
    EXPECT_STREQ(instance.GetAttachment("s"), "a1999");
}

TEST_F(SkeletonInstanceTest, ReleasingAnInstanceInUseWaitsUntilItIsFree) {
    // Ownership leaves the fixture here, because Release deletes the instance; TearDown would
    // otherwise delete it a second time.
    CSkeletonInstance* released = instance.release();
    {
        SkeletonInstanceBusy busy(released);
        // With the guard alive this only notes the request; the instance is deleted when the guard
        // goes out of scope. The pointer must not be used after that block.
        CSkeletonInstance::Release(released);
        released->Update(SkeletonPose{3, 0, 0, 1, 1, 0}, nullptr); // still whole
        EXPECT_EQ(released->frame, 3);
    }
    // Freed when the guard went (the leak and use checkers see it).
}

// Attachments made from sprites need a real texture page, so these tests run on the recording
// device, while the skeleton's own pages are still faked. The device has to be up before the page
// is created, and the asset is let go before the device is taken down.
class SkeletonInstanceAttachments : public gfx::test::RecordingGraphics {
protected:
    void SetUp() override {
        gfx::test::RecordingGraphics::SetUp();
        textures.sizes = {{"hero.png", 64, 64}, {"hero2.png", 32, 32}};
        asset = SkeletonInstanceTest_Hero();
        std::vector<uint32_t> pixels(128 * 64, 0xFFFFFFFFu);
        // The page is 128 pixels wide, which is the divisor for the texture coordinates: a left
        // edge at 16 becomes 16 / 128 = 0.125.
        page = GR_Texture_CreateFromPixels(128, 64, reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size() * 4);
        // Three 16 x 16 frames side by side, the second trimmed by (2, 3).
        for (int16_t i = 0; i < 3; ++i)
            entries[i] =
                TPageEntry{int16_t(i * 16), 0, 16, 16, int16_t(i == 1 ? 2 : 0), int16_t(i == 1 ? 3 : 0), 16, 16, 20, 20,
                           int16_t(page)};
        sprite.name = "spr_sword";
        sprite.frame_count = 3;
        // The sprite only points at the entries, which belong to the fixture; TearDown takes the
        // pointers out again.
        sprite.page_entries = {&entries[0], &entries[1], &entries[2]};
    }
    void TearDown() override {
        sprite.page_entries.clear();
        asset.reset();
        gfx::test::RecordingGraphics::TearDown();
    }
    ConsoleCapture console;
    skeleton_test::FakeTextures textures;
    std::shared_ptr<SkeletonAsset> asset;
    int32_t page = -1;
    TPageEntry entries[3];
    CSprite sprite;
};

TEST_F(SkeletonInstanceAttachments, ASpriteFrameBecomesARunTimeRegion) {
    CSkeletonInstance instance(asset);
    instance.CreateSpriteAttachment("sword", &sprite, 4, 8, 8, 2, 1, 45); // frame 4 of 3: frame 1
    ASSERT_EQ(instance.createdAttachments.size(), 1u);
    const spine::RegionAttachment* sword = instance.createdAttachments[0];
    EXPECT_EQ(sword->name, "sword");
    // An origin of (8, 8) less the trim of (2, 3) gives (6, 5). Frame 0, which is not trimmed,
    // would have kept (8, 8), so this also shows that frame 4 wrapped to 1.
    EXPECT_FLOAT_EQ(sword->x, 6.0f); // the origin less the frame's trim
    EXPECT_FLOAT_EQ(sword->y, 5.0f);
    EXPECT_FLOAT_EQ(sword->scaleX, 2.0f);
    EXPECT_FLOAT_EQ(sword->rotation, 45.0f);
    EXPECT_FLOAT_EQ(sword->width, 16.0f);
    EXPECT_FLOAT_EQ(sword->uvs[2], 16.0f / 128.0f); // the frame's left edge
    // The attachment comes with an atlas made for it, whose page carries the sprite's name and
    // refers to the game's texture by its number.
    const spine::AtlasPageEntry* atlasPage = instance.createdAtlases[0]->pages;
    EXPECT_EQ(atlasPage->name, "spr_sword");
    EXPECT_EQ(atlasPage->textureId, page);
    // Found by name for any slot, and shown where it is set.
    EXPECT_STREQ(instance.FindAttachment("head", "sword"), "sword");
    instance.SetAttachment("head", "sword", true);
    EXPECT_STREQ(instance.GetAttachment("head"), "sword");
    // The attachment's atlas leaves the game's texture alone.
    EXPECT_TRUE(GR_Texture_Exists(page));
}

TEST_F(SkeletonInstanceAttachments, ASpriteWithoutPageEntriesIsRefused) {
    CSkeletonInstance instance(asset);
    CSprite empty;
    empty.name = "spr_empty";
    instance.CreateSpriteAttachment("x", &empty, 0, 0, 0, 1, 1, 0);
    EXPECT_TRUE(instance.createdAttachments.empty());
    // The refusal goes to the error stream and not to the debug output, and it names the sprite
    // rather than the attachment.
    EXPECT_EQ(console.error.text, "ERROR: Sprite 'spr_empty' is not valid for use as an attachment\n");
}

TEST_F(SkeletonInstanceAttachments, ACopyTakesTheStateOfItsSource) {
    // This fixture does not set the y direction, so the test does so itself and puts it back at
    // the end.
    spine::Bone_SetYDown(true);
    CSkeletonInstance source(asset);
    // Each thing set on the source differs from what a new instance starts with, so a copy that
    // left one out would show it below.
    source.SetAnimationName("idle");
    source.SetSkin("red");
    source.SetMix("idle", "walk", 0.25f);
    source.CreateSpriteAttachment("sword", &sprite, 0, 8, 8, 1, 1, 0);
    source.SetAttachment("extra", "sword", true);
    source.drawCollision = true;
    source.Update(SkeletonPose{7, 50, 60, -1, 1, 10}, nullptr);

    // Clone hands over a new instance that the caller must delete.
    std::unique_ptr<CSkeletonInstance> copy(CSkeletonInstance::Clone(&source));
    EXPECT_STREQ(copy->GetAnimation(0), "idle");
    EXPECT_STREQ(copy->GetSkin(), "red");
    EXPECT_STREQ(copy->GetAttachment("extra"), "sword");
    // The copy has a "sword" of its own. Sharing the source's would leave one of the two with a
    // dangling attachment once the other was gone.
    EXPECT_NE(copy->createdAttachments[0], source.createdAttachments[0]);
    EXPECT_TRUE(copy->drawCollision);
    // From "idle" to "walk", the second animation of the data to the first. The mixes are kept by
    // each instance, not by the asset, so they have to be copied too.
    EXPECT_FLOAT_EQ(
        spine::AnimationStateData_GetMix(copy->stateData, asset->data->animations[1], asset->data->animations[0]),
        0.25f);
    EXPECT_EQ(copy->frame, 7);
    EXPECT_FLOAT_EQ(copy->skeleton->x, 50.0f);
    EXPECT_TRUE(copy->skeleton->flipX);
    EXPECT_FLOAT_EQ(copy->skeleton->root->rotation, 10.0f);
    // The copy needs no Update before it is used: it is not marked for posing, and its bones
    // already stand where the source's do.
    EXPECT_FALSE(copy->dirty);
    EXPECT_FLOAT_EQ(copy->skeleton->bones[2].worldX, source.skeleton->bones[2].worldX);
    spine::Bone_SetYDown(false);
}

} // namespace
