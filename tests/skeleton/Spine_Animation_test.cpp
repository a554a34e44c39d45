// Timelines: frame search, curves, what each kind writes (weighted by alpha), key events, draw
// orders and deform keys, and the wrapping of looped animations.
#include "Skeleton_TestSupport.h"
#include "skeleton/Spine_Animation.h"
#include "skeleton/Spine_Attachment.h"
#include "skeleton/Spine_Constraint.h"
#include "skeleton/Spine_Skeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using skeleton_test::BuiltData;
using skeleton_test::SkeletonOf;

// Timeline_Dispose takes the base type, so this one deleter serves Owned of CurveTimeline,
// EventTimeline and the other kinds made in these tests.
struct TimelineDeleter {
    void operator()(spine::Timeline* timeline) const { spine::Timeline_Dispose(timeline); }
};
template <typename T>
using Owned = std::unique_ptr<T, TimelineDeleter>;

// One root bone "b" (setup x 1, scale 2) and one slot "s" on it.
class SpineTimelines : public ::testing::Test {
protected:
    // The setup values differ from 0 and 1 so that a result shows how a key was combined with the
    // setup pose: added to x, multiplied into scale. The skeleton is made last, from finished
    // data; a test that adds slots later has to make it again.
    SpineTimelines() {
        spine::BoneData* bone = built.Bone("b");
        bone->x = 1;
        bone->scaleX = 2;
        bone->scaleY = 2;
        bone->rotation = 0;
        built.Slot("s", "b");
        skeleton = std::make_unique<SkeletonOf>(built.data);
    }
    spine::Bone& Bone() { return (*skeleton)->bones[0]; }
    spine::Slot& Slot() { return (*skeleton)->slots[0]; }
    // The order of arguments differs from Timeline::Apply, which takes lastTime before time. The
    // default lastTime of -1 lies before a key at 0, as on a fresh track.
    void Apply(const spine::Timeline* timeline, float time, float alpha = 1.0f, float lastTime = -1.0f,
               spine::EventList* events = nullptr) {
        timeline->Apply(skeleton->skeleton, lastTime, time, events, alpha);
    }

    // Declared before the skeleton, so it is destroyed after it: the skeleton is made from this
    // data.
    BuiltData built;
    std::unique_ptr<SkeletonOf> skeleton;
};

TEST(SpineTimelineSearch, FindsTheFrameAfterTheTarget) {
    const float times[] = {0, 1, 2, 3};
    // The result is the first frame strictly later than the target, so a target equal to a frame's
    // time moves on to the next: 0.5 gives 1, but 1.0 gives 2. The targets here stay below the
    // last time.
    EXPECT_EQ(spine::Timeline_SearchSingle(times, 4, 0.5f), 1);
    EXPECT_EQ(spine::Timeline_SearchSingle(times, 4, 1.0f), 2);
    EXPECT_EQ(spine::Timeline_SearchSingle(times, 4, 2.5f), 3);
    // With a step of 2 the times sit at indices 0, 2 and 4, with values between them. The result
    // is an array index, not a frame number: 1.5 lies before the time 2 at index 4, which is the
    // third frame.
    const float frames[] = {0, 10, 1, 20, 2, 30};
    EXPECT_EQ(spine::Timeline_Search(frames, 6, 1.5f, 2), 4);
    EXPECT_EQ(spine::Timeline_Search(frames, 6, 0.0f, 2), 2);
}

TEST(SpineCurves, LinearSteppedAndBezier) {
    // Curves belong to the gaps between frames, so three frames have curves 0 and 1. No frame
    // values are needed, since only the percentages are read.
    Owned<spine::CurveTimeline> timeline(spine::TranslateTimeline_Create(3));
    EXPECT_FLOAT_EQ(spine::CurveTimeline_GetCurvePercent(timeline.get(), 0, 0.3f), 0.3f);
    // The input is clamped to 0..1 before use, so the interpolation cannot overshoot its two keys.
    EXPECT_FLOAT_EQ(spine::CurveTimeline_GetCurvePercent(timeline.get(), 0, 1.7f), 1.0f);
    EXPECT_FLOAT_EQ(spine::CurveTimeline_GetCurvePercent(timeline.get(), 0, -0.5f), 0.0f);
    // A stepped curve answers 0 however near the next key is, which keeps the earlier key's value.
    spine::CurveTimeline_SetStepped(timeline.get(), 0);
    EXPECT_FLOAT_EQ(spine::CurveTimeline_GetCurvePercent(timeline.get(), 0, 0.9f), 0.0f);
    // Control points on the diagonal: the curve is the straight line, up to the sampling.
    spine::CurveTimeline_SetCurve(timeline.get(), 1, 0, 0, 1, 1);
    // The points cover both ends as well as the middle, because the curve is stored as samples and
    // the first and last stretches need their own end points.
    for (float percent : {0.05f, 0.25f, 0.5f, 0.8f, 0.97f})
        EXPECT_NEAR(spine::CurveTimeline_GetCurvePercent(timeline.get(), 1, percent), percent, 2e-3f);
    // An ease-in keeps low early: the sample found for 0.5 lies on the curve's lower half.
    spine::CurveTimeline_SetCurve(timeline.get(), 1, 0.75f, 0, 1, 1);
    // The exact curve has y of about 0.18 at x 0.5, so the bound of 0.3 leaves room for sampling
    // error and still rules out a linear answer of 0.5.
    EXPECT_LT(spine::CurveTimeline_GetCurvePercent(timeline.get(), 1, 0.5f), 0.3f);
    // The last frame has no curve: asking for it is linear.
    EXPECT_FLOAT_EQ(spine::CurveTimeline_GetCurvePercent(timeline.get(), 2, 0.4f), 0.4f);
}

TEST_F(SpineTimelines, RotatingFrom170ToMinus170GoesThrough180) {
    // The raw difference of -340 degrees wraps to +20, so the turn takes the short way. Half of it
    // gives 170 + 10 = 180, and fabs accepts either sign of that angle.
    Owned<spine::CurveTimeline> rotate(spine::RotateTimeline_Create(2));
    spine::RotateTimeline_SetFrame(rotate.get(), 0, 0, 170);
    spine::RotateTimeline_SetFrame(rotate.get(), 1, 1, -170);
    Apply(rotate.get(), 0.5f);
    EXPECT_NEAR(std::fabs(Bone().rotation), 180.0f, 1e-3f);
    Bone().rotation = 0;
    Apply(rotate.get(), 0.75f);
    // 170 + 0.75 x 20 = 185, which from a bone at 0 is the wrapped turn of -175.
    EXPECT_NEAR(Bone().rotation, -175.0f, 1e-3f);
    // Half weight: half of the wrapped way from where the bone is.
    Bone().rotation = 0;
    // Time 5 is past the last key, so the target is -170. Half of that from 0 is -85; going the
    // long way round by 190 would give 95.
    Apply(rotate.get(), 5.0f, 0.5f);
    EXPECT_NEAR(Bone().rotation, -85.0f, 1e-3f);
}

TEST_F(SpineTimelines, KeysBeforeTheFirstFrameDoNothingAndAfterTheLastHold) {
    Owned<spine::CurveTimeline> translate(spine::TranslateTimeline_Create(2));
    spine::TranslateTimeline_SetFrame(translate.get(), 0, 1, 4, 8);
    spine::TranslateTimeline_SetFrame(translate.get(), 1, 2, 6, 10);
    // A marker value no key can produce, so a write before the first key at time 1 would show.
    Bone().x = 99;
    Apply(translate.get(), 0.5f);
    EXPECT_FLOAT_EQ(Bone().x, 99.0f);
    Apply(translate.get(), 1.5f);
    EXPECT_FLOAT_EQ(Bone().x, 6.0f); // setup x 1 + 5
    EXPECT_FLOAT_EQ(Bone().y, 9.0f);
    // Past the last key its value 6 holds, making the target 1 + 6 = 7. The weight then mixes from
    // the bone's present x, left at 6 by the call before.
    Apply(translate.get(), 30.0f, 0.5f);
    EXPECT_FLOAT_EQ(Bone().x, 6.5f); // half way from 6 to 7
    // A stepped frame holds until the next key.
    spine::CurveTimeline_SetStepped(translate.get(), 0);
    // Just short of the key at 2 the first key's 4 still applies in full: 1 + 4 = 5.
    Apply(translate.get(), 1.99f);
    EXPECT_FLOAT_EQ(Bone().x, 5.0f);
    // A NaN time is before every frame.
    Apply(translate.get(), std::nanf(""));
    // Unchanged from the stepped result; taking NaN as past the end would have given 7.
    EXPECT_FLOAT_EQ(Bone().x, 5.0f);
}

TEST_F(SpineTimelines, ScaleMultipliesTheSetupScaleAndShearAddsToIt) {
    Owned<spine::CurveTimeline> scale(spine::ScaleTimeline_Create(1));
    // Scale and shear frames have the same layout as translate frames (time, x, y), so the
    // translate setter fills them too.
    spine::TranslateTimeline_SetFrame(scale.get(), 0, 0, 1.5f, 0.5f);
    Apply(scale.get(), 1.0f);
    // The setup scale is 2, so the key's 1.5 gives 3 and its 0.5 gives 1.
    EXPECT_FLOAT_EQ(Bone().scaleX, 3.0f);
    EXPECT_FLOAT_EQ(Bone().scaleY, 1.0f);
    Owned<spine::CurveTimeline> shear(spine::ShearTimeline_Create(1));
    spine::TranslateTimeline_SetFrame(shear.get(), 0, 0, 10, -10);
    // A time equal to the first key's already counts as reached. The weight of 0.5 takes the shear
    // half way from 0 to 10 and to -10.
    Apply(shear.get(), 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(Bone().shearX, 5.0f);
    EXPECT_FLOAT_EQ(Bone().shearY, -5.0f);
}

TEST_F(SpineTimelines, ColourSetsOrBlendsTheSlot) {
    Owned<spine::CurveTimeline> colour(spine::ColorTimeline_Create(2));
    spine::ColorTimeline_SetFrame(colour.get(), 0, 0, 1, 1, 1, 1);
    spine::ColorTimeline_SetFrame(colour.get(), 1, 1, 0, 0.5f, 1, 0);
    Apply(colour.get(), 0.5f);
    // Half way between the keys each channel is their mean: red (1 + 0) / 2, green (1 + 0.5) / 2.
    EXPECT_FLOAT_EQ(Slot().r, 0.5f);
    EXPECT_FLOAT_EQ(Slot().g, 0.75f);
    EXPECT_FLOAT_EQ(Slot().a, 0.5f);
    // A partial weight blends from the colour the slot has now, not from its setup colour, so this
    // depends on the call above: 0.5 + (0 - 0.5) x 0.5 = 0.25.
    Apply(colour.get(), 1.0f, 0.5f);
    EXPECT_FLOAT_EQ(Slot().r, 0.25f);
    EXPECT_FLOAT_EQ(Slot().a, 0.25f);
}

TEST_F(SpineTimelines, ATimelineWithoutFramesOrWithATargetOutsideTheSkeletonDoesNothing) {
    Owned<spine::CurveTimeline> empty(spine::RotateTimeline_Create(0));
    Apply(empty.get(), 1.0f);
    // With no last frame to read, the end time is reported as 0.
    EXPECT_FLOAT_EQ(empty->LastFrameTime(), 0.0f);
    Owned<spine::CurveTimeline> elsewhere(spine::TranslateTimeline_Create(1));
    // The skeleton has a single bone, so index 7 must be caught before the bone array is read.
    elsewhere->targetIndex = 7;
    Apply(elsewhere.get(), 1.0f);
    // An IK key for a skeleton without IK constraints (an unknown name keeps index 0).
    Owned<spine::CurveTimeline> ik(spine::IkConstraintTimeline_Create(1));
    spine::IkConstraintTimeline_SetFrame(ik.get(), 0, 0, 0.5f, -1);
    Apply(ik.get(), 1.0f);
    // Still the setup x, so none of the three timelines moved the bone.
    EXPECT_FLOAT_EQ(Bone().x, 1.0f);
}

TEST(SpineIkTimeline, TheBendDirectionIsSetAtOnceAndTheMixIsBlended) {
    skeleton_test::HeroData hero;
    ASSERT_NE(hero.data, nullptr) << hero.Error();
    SkeletonOf skeleton(hero.data);
    spine::IkConstraint* reach = skeleton->ikConstraints[1];
    // Both values start away from the first key's, so a change in either can be seen.
    reach->bendDirection = 1;
    reach->mix = 1;
    Owned<spine::CurveTimeline> ik(spine::IkConstraintTimeline_Create(2));
    ik->targetIndex = 1;
    // The arguments after the time are the mix, then the bend direction. The mix runs from 0 to 1
    // while the direction flips from -1 to 1.
    spine::IkConstraintTimeline_SetFrame(ik.get(), 0, 0, 0, -1);
    spine::IkConstraintTimeline_SetFrame(ik.get(), 1, 1, 1, 1);
    ik->Apply(skeleton.skeleton, -1, 0.25f, nullptr, 0.5f);
    // A direction has no value between -1 and 1, so it is taken whole from the key before the
    // time, even at half weight.
    EXPECT_EQ(reach->bendDirection, -1);
    EXPECT_FLOAT_EQ(reach->mix, 0.625f); // 1 + (0.25 - 1) x 0.5
    ik->Apply(skeleton.skeleton, -1, 2.0f, nullptr, 1.0f);
    EXPECT_EQ(reach->bendDirection, 1);
    EXPECT_FLOAT_EQ(reach->mix, 1.0f);
}

TEST(SpineEventTimeline, FiresKeysInTheHalfOpenRangeAndSharedTimesTogether) {
    spine::EventData data;
    data.name = "e";
    Owned<spine::EventTimeline> timeline(spine::EventTimeline_Create(4));
    const float times[] = {0, 0.5f, 0.5f, 1};
    for (int i = 0; i < 4; ++i) {
        spine::Event* event = spine::Event_Create(&data, times[i]);
        // The value serves as an id. Keys 1 and 2 share a time, so their times could not tell them
        // apart or show their order.
        event->intValue = i;
        spine::EventTimeline_SetFrame(timeline.get(), i, event);
    }
    // Events go only to the list, so no skeleton is needed. Each call starts with an empty list
    // and returns the ids fired after last, up to and including time.
    auto fired = [&](float last, float time) {
        spine::EventList events;
        timeline->Apply(nullptr, last, time, &events, 1);
        std::vector<int32_t> ids;
        for (const spine::Event* event : events) ids.push_back(event->intValue);
        return ids;
    };
    EXPECT_EQ(fired(-1, 0), std::vector<int32_t>{0}); // a fresh track fires its keys at 0
    EXPECT_EQ(fired(0, 0.4f), std::vector<int32_t>{});
    // The end of the range is included, and the next call starts at the same 0.5 without firing
    // them again, so consecutive updates neither lose nor repeat a key.
    EXPECT_EQ(fired(0.4f, 0.5f), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(fired(0.5f, 0.9f), std::vector<int32_t>{});
    EXPECT_EQ(fired(0.9f, 1.0f), std::vector<int32_t>{3});
    EXPECT_EQ(fired(1.0f, 2.0f), std::vector<int32_t>{});
    // A loop that wrapped: the rest of the keys, then those from the start.
    EXPECT_EQ(fired(0.7f, 0.2f), (std::vector<int32_t>{3, 0}));
    // Without a list nothing is collected.
    timeline->Apply(nullptr, -1, 5, nullptr, 1);
}

TEST_F(SpineTimelines, DrawOrderKeysReorderTheSlotsAndNoOrderMeansTheSetupOrder) {
    built.Slot("t", "b");
    built.Slot("u", "b");
    // The fixture's skeleton was made while the data had one slot, so it is replaced before the
    // three-slot order is applied.
    skeleton = std::make_unique<SkeletonOf>(built.data);
    Owned<spine::DrawOrderTimeline> timeline(spine::DrawOrderTimeline_Create(2, 3));
    // Entry i is the setup index of the slot drawn at place i, so slot 2 is drawn first.
    const int32_t order[] = {2, 0, 1};
    spine::DrawOrderTimeline_SetFrame(timeline.get(), 0, 0, order);
    spine::DrawOrderTimeline_SetFrame(timeline.get(), 1, 1, nullptr);
    // The weight of 0 makes no difference, since an order cannot be mixed.
    Apply(timeline.get(), 0.5f, 0.0f);
    spine::Skeleton* s = skeleton->skeleton;
    EXPECT_EQ(s->drawOrder, (std::vector<spine::Slot*>{&s->slots[2], &s->slots[0], &s->slots[1]}));
    Apply(timeline.get(), 1.0f);
    EXPECT_EQ(s->drawOrder, (std::vector<spine::Slot*>{&s->slots[0], &s->slots[1], &s->slots[2]}));
}

TEST_F(SpineTimelines, AttachmentKeysSwapWhatTheSlotShows) {
    spine::Skin* skin = spine::Skin_Create("default");
    spine::Skin_AddAttachment(skin, 0, "box", spine::BoundingBoxAttachment_Create("box"));
    built.data->skins.push_back(skin);
    // The skeleton already exists at this point. That is early enough, because keys hold a name
    // and it is looked up when the timeline is applied.
    built.data->defaultSkin = skin;
    Owned<spine::AttachmentTimeline> timeline(spine::AttachmentTimeline_Create(2));
    spine::AttachmentTimeline_SetFrame(timeline.get(), 0, 0, "box");
    // A key with a null name empties the slot.
    spine::AttachmentTimeline_SetFrame(timeline.get(), 1, 1, nullptr);
    Apply(timeline.get(), 0.5f, 0.0f); // alpha does not weigh attachments
    EXPECT_EQ(Slot().attachment, spine::Skin_GetAttachment(skin, 0, "box"));
    Apply(timeline.get(), 1.0f);
    EXPECT_EQ(Slot().attachment, nullptr);
    EXPECT_FLOAT_EQ(timeline->LastFrameTime(), 1.0f);
}

TEST_F(SpineTimelines, DeformKeysWriteTheSlotsDeformOfTheirAttachment) {
    spine::MeshAttachment parent("parent");
    parent.vertices = {0, 0, 0, 0};
    parent.worldLength = 4;
    spine::MeshAttachment linked("linked");
    // Linking alone does not share deform keys: inheritDeform is still off, which the first check
    // relies on.
    spine::MeshAttachment_SetParentMesh(&linked, &parent);
    Owned<spine::DeformTimeline> deform(spine::DeformTimeline_Create(2, 4));
    // The keys belong to this one attachment, and the slot's attachment is compared with it on
    // each apply.
    deform->attachment = &parent;
    const float first[] = {0, 0, 0, 0}, second[] = {4, 8, 12, 16};
    spine::DeformTimeline_SetFrame(deform.get(), 0, 0, first);
    spine::DeformTimeline_SetFrame(deform.get(), 1, 1, second);

    // Another attachment shown: nothing.
    spine::Slot_SetAttachment(&Slot(), &linked);
    Apply(deform.get(), 0.5f);
    EXPECT_EQ(Slot().deformCount, 0);
    // A linked mesh that inherits deforms takes its parent's keys.
    linked.inheritDeform = true;
    Apply(deform.get(), 0.5f, 0.25f); // a new count: nothing to mix from, applied whole
    EXPECT_EQ(Slot().deformCount, 4);
    EXPECT_EQ(std::vector<float>(Slot().deform.begin(), Slot().deform.end()), (std::vector<float>{2, 4, 6, 8}));
    // The slot now holds four values, so the weight mixes from them: 2 + (4 - 2) x 0.5 = 3 for the
    // first, 8 + (16 - 8) x 0.5 = 12 for the last.
    Apply(deform.get(), 2.0f, 0.5f);
    EXPECT_EQ(std::vector<float>(Slot().deform.begin(), Slot().deform.end()), (std::vector<float>{3, 6, 9, 12}));
    // The parent itself.
    spine::Slot_SetAttachment(&Slot(), &parent);
    Apply(deform.get(), 1.0f);
    EXPECT_EQ(std::vector<float>(Slot().deform.begin(), Slot().deform.end()), (std::vector<float>{4, 8, 12, 16}));
}

TEST_F(SpineTimelines, LoopedAnimationsWrapTheirTimesUnlessTheyLastNoTime) {
    std::unique_ptr<spine::Animation, void (*)(spine::Animation*)> animation(spine::Animation_Create("a", 1),
                                                                             spine::Animation_Dispose);
    spine::CurveTimeline* translate = spine::TranslateTimeline_Create(2);
    spine::TranslateTimeline_SetFrame(translate, 0, 0, 0, 0);
    spine::TranslateTimeline_SetFrame(translate, 1, 2, 10, 0);
    // A raw pointer rather than Owned, because the animation holds the timeline from here on and a
    // second owner would compete with it.
    animation->timelines.push_back(translate);
    // The duration is set by hand; adding a timeline to the list does not derive it from the keys.
    animation->duration = 2;
    spine::Animation_Apply(animation.get(), skeleton->skeleton, -1, 5.0f, true, nullptr);
    EXPECT_FLOAT_EQ(Bone().x, 6.0f); // 5 wraps to 1: half way, plus setup x 1
    spine::Animation_Apply(animation.get(), skeleton->skeleton, -1, 5.0f, false, nullptr);
    // Without looping, 5 is past the last key at 2, so its 10 holds, plus setup x 1.
    EXPECT_FLOAT_EQ(Bone().x, 11.0f);
    // A remainder by 0 would be NaN, which counts as before the first frame and would leave x at
    // 11. Getting 6 shows that time 1 was used as it is: half way, plus setup x 1.
    animation->duration = 0;
    spine::Animation_Mix(animation.get(), skeleton->skeleton, -1, 1.0f, true, nullptr, 1.0f);
    EXPECT_FLOAT_EQ(Bone().x, 6.0f);
}

} // namespace
