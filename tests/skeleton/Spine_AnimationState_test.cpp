// The animation state: replacing and cross-fading animations on tracks, the notices listeners
// receive (start, end, completion with loop counts, key events) and listeners that change the
// state while it reports to them.
#include "Skeleton_TestSupport.h"
#include "skeleton/Spine_AnimationState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using skeleton_test::BuiltData;
using skeleton_test::SkeletonOf;

// These tests play short animations on a skeleton of one bone and judge the animation state by two
// things: where the bone ends up, and which notices arrived in which order. The fixture builds the
// data, the skeleton and the state, and registers a listener that logs each notice and then passes
// it to an optional per-test callback. A test sets animations, steps the time, and compares the
// bone's x or the log with values worked out by hand. Setting an animation logs notices too, so
// tests clear the log just before the step they want to look at.
struct Notice {
    int32_t track;
    int32_t kind;
    std::string what; // the animation for start/end/complete, the event's name for events
    int32_t loops;
    // Compares all four fields, which lets a whole log be checked against a list, order included.
    bool operator==(const Notice&) const = default;
};

// Found by GoogleTest through the argument's namespace, so a failed comparison prints readable
// notices instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Notice& notice) {
    return out << "{" << notice.track << ", " << notice.kind << ", " << notice.what << ", " << notice.loops << "}";
}

class SpineAnimationState : public ::testing::Test {
protected:
    SpineAnimationState() {
        spine::BoneData* bone = built.Bone("b");
        bone->x = 0;
        // Comes before the Add calls, because the keys of jump are made from eventData.
        eventData = spine::EventData_Create("ping");
        built.data->events.push_back(eventData);
        walk = Add("walk", 1.0f, {});
        run = Add("run", 2.0f, {});
        // The two keys at 0.5 are deliberate: they test events that share one time.
        jump = Add("jump", 1.0f, {0.0f, 0.5f, 0.5f});
        skeleton = std::make_unique<SkeletonOf>(built.data);
        stateData = spine::AnimationStateData_Create(built.data);
        state = spine::AnimationState_Create(stateData);
        // Listen casts userData back to the fixture, so it is set before any test can cause a
        // notice.
        state->userData = this;
        state->listener = Listen;
    }
    // Runs before the members are destroyed, so the state and its data go while the skeleton and
    // the animations in built still exist.
    ~SpineAnimationState() override {
        spine::AnimationState_Dispose(state);
        spine::AnimationStateData_Dispose(stateData);
    }

    // An animation moving the bone from x 0 to x 10 over its duration, with event keys.
    spine::Animation* Add(const char* name, float duration, std::vector<float> eventTimes) {
        spine::Animation* animation = spine::Animation_Create(name, 2);
        spine::CurveTimeline* translate = spine::TranslateTimeline_Create(2);
        spine::TranslateTimeline_SetFrame(translate, 0, 0, 0, 0);
        // The bone's x follows as 10 * time / duration: walk is at 5 after 0.5 s, run only at 2.5.
        spine::TranslateTimeline_SetFrame(translate, 1, duration, 10, 0);
        animation->timelines.push_back(translate);
        if (!eventTimes.empty()) {
            spine::EventTimeline* events = spine::EventTimeline_Create(int32_t(eventTimes.size()));
            for (size_t i = 0; i < eventTimes.size(); ++i)
                spine::EventTimeline_SetFrame(events, int32_t(i), spine::Event_Create(eventData, eventTimes[i]));
            animation->timelines.push_back(events);
        }
        animation->duration = duration;
        built.data->animations.push_back(animation);
        return animation;
    }

    // Names start, end and completion notices after the track's current entry at the moment of the
    // call. An expected end of "walk" therefore also proves that the old entry is still current
    // while its end is reported.
    static void Listen(spine::AnimationState* state, int32_t track, int32_t kind, spine::Event* event, int32_t loops) {
        auto* self = static_cast<SpineAnimationState*>(state->userData);
        std::string what;
        if (kind == spine::TRACK_EVENT) {
            what = event->data->name;
        } else if (const spine::TrackEntry* entry = spine::AnimationState_GetCurrent(state, track)) {
            what = entry->animation->name;
        }
        // Logged before the callback runs, so notices caused by the callback come after the one it
        // is answering.
        self->notices.push_back(Notice{track, kind, what, loops});
        if (self->onNotice) self->onNotice(track, kind);
    }

    float X() { return (*skeleton)->bones[0].x; }
    // Update moves the time on and ends finished entries; apply poses the bone and hands out key
    // events. Tests that need only the first half call update directly.
    void Step(float seconds) {
        spine::AnimationState_Update(state, seconds);
        spine::AnimationState_Apply(state, skeleton->skeleton);
    }

    // Declared first and so destroyed last, after the skeleton created from its data.
    BuiltData built;
    spine::EventData* eventData = nullptr;
    spine::Animation* walk = nullptr;
    spine::Animation* run = nullptr;
    spine::Animation* jump = nullptr;
    std::unique_ptr<SkeletonOf> skeleton;
    spine::AnimationStateData* stateData = nullptr;
    spine::AnimationState* state = nullptr;
    std::vector<Notice> notices;
    std::function<void(int32_t, int32_t)> onNotice;
};

TEST_F(SpineAnimationState, WithoutAMixANewAnimationReplacesTheOldAtOnce) {
    spine::AnimationState_SetAnimation(state, 0, walk, true);
    Step(0.5f);
    EXPECT_FLOAT_EQ(X(), 5.0f);
    notices.clear();
    spine::AnimationState_SetAnimation(state, 0, run, true);
    EXPECT_EQ(notices, (std::vector<Notice>{{0, spine::TRACK_END, "walk", 0}, {0, spine::TRACK_START, "run", 0}}));
    // The old entry is gone: one entry remains, with nothing to fade from.
    EXPECT_EQ(state->entries.size(), 1u);
    EXPECT_EQ(spine::AnimationState_GetCurrent(state, 0)->previous, nullptr);
    Step(0.5f);
    EXPECT_FLOAT_EQ(X(), 2.5f);
}

TEST_F(SpineAnimationState, AMixFadesFromTheOldAnimation) {
    spine::AnimationStateData_SetMix(stateData, walk, run, 1.0f);
    EXPECT_FLOAT_EQ(spine::AnimationStateData_GetMix(stateData, walk, run), 1.0f);
    // A mix belongs to one direction, so walk to run says nothing about run to walk.
    EXPECT_FLOAT_EQ(spine::AnimationStateData_GetMix(stateData, run, walk), 0.0f);
    spine::AnimationStateData_SetMixByName(stateData, "walk", "run", 0.5f);
    spine::AnimationStateData_SetMixByName(stateData, "walk", "nothing", 9.0f);
    // Setting the same pair by name replaced its 1.0 with 0.5, and the unknown name added nothing.
    EXPECT_EQ(stateData->mixes.size(), 1u);
    spine::AnimationState_SetAnimation(state, 0, walk, false);
    Step(1.0f); // walk at its end: x 10
    // Set directly after the step: a finished entry that does not loop is removed by a later
    // update, and then there would be nothing to fade from.
    spine::AnimationState_SetAnimation(state, 0, run, false);
    const spine::TrackEntry* entry = spine::AnimationState_GetCurrent(state, 0);
    ASSERT_NE(entry->previous, nullptr);
    EXPECT_EQ(entry->previous->animation, walk);
    Step(0.25f); // walk held at 10, run at 1.25, half way mixed
    // The mix is 0.25 / 0.5 = 0.5, giving 10 + (1.25 - 10) * 0.5 = 5.625.
    EXPECT_FLOAT_EQ(X(), 5.625f);
    Step(0.25f); // the fade is complete: only run
    EXPECT_FLOAT_EQ(X(), 2.5f);
    EXPECT_EQ(spine::AnimationState_GetCurrent(state, 0)->previous, nullptr);
}

TEST_F(SpineAnimationState, AnInterruptedFadeKeepsTheOlderAnimationBeforeHalfWay) {
    spine::AnimationStateData_SetMix(stateData, walk, run, 1.0f);
    spine::AnimationStateData_SetMix(stateData, run, jump, 1.0f);
    spine::AnimationState_SetAnimation(state, 0, walk, true);
    spine::AnimationState_SetAnimation(state, 0, run, true);
    // A quarter of the 1 s fade, so walk still has the greater share when jump interrupts.
    Step(0.25f);
    spine::AnimationState_SetAnimation(state, 0, jump, true);
    EXPECT_EQ(spine::AnimationState_GetCurrent(state, 0)->previous->animation, walk);
    // After half way the interrupted animation is the one faded from.
    spine::AnimationState_SetAnimation(state, 0, walk, true);
    // No mix is set from jump to walk, so walk took over at once; this starts a second fade from
    // walk to run.
    spine::AnimationState_SetAnimation(state, 0, run, true);
    Step(0.75f);
    spine::AnimationState_SetAnimation(state, 0, jump, true);
    EXPECT_EQ(spine::AnimationState_GetCurrent(state, 0)->previous->animation, run);
    // At most the current entry and the one it fades from remain; the one passed over is not kept.
    EXPECT_LE(state->entries.size(), 2u);
}

TEST_F(SpineAnimationState, AFreshEntryFiresItsKeysAtTimeZeroAndEventsAtOneTimeTogether) {
    spine::AnimationState_SetAnimation(state, 0, jump, false);
    notices.clear();
    // A step of no time still applies the entry, and its key at 0 counts as not yet passed.
    Step(0.0f);
    EXPECT_EQ(notices, (std::vector<Notice>{{0, spine::TRACK_EVENT, "ping", 0}}));
    notices.clear();
    // Goes from 0 to 0.5: the key at the old time does not fire again, while both keys exactly at
    // the new time do.
    Step(0.5f);
    EXPECT_EQ(notices, (std::vector<Notice>{{0, spine::TRACK_EVENT, "ping", 0}, {0, spine::TRACK_EVENT, "ping", 0}}));
}

TEST_F(SpineAnimationState, LoopsCompleteOncePerWrapWithTheLoopCount) {
    spine::AnimationState_SetAnimation(state, 0, walk, true);
    Step(0.0f);
    notices.clear();
    // Steps of 0.25 add up exactly in binary, so the wraps fall at 1.0 and 2.0 and the last half
    // loop completes nothing.
    for (int i = 0; i < 10; ++i) Step(0.25f); // to 2.5 s
    std::vector<Notice> completions;
    for (const Notice& notice : notices)
        if (notice.kind == spine::TRACK_COMPLETE) completions.push_back(notice);
    EXPECT_EQ(completions,
              (std::vector<Notice>{{0, spine::TRACK_COMPLETE, "walk", 1}, {0, spine::TRACK_COMPLETE, "walk", 2}}));
}

TEST_F(SpineAnimationState, AnEntryThatDoesNotLoopCompletesOnceAndIsClearedAfter) {
    spine::AnimationState_SetAnimation(state, 0, walk, false);
    Step(0.75f);
    notices.clear();
    Step(0.5f); // crosses the end
    EXPECT_EQ(notices, (std::vector<Notice>{{0, spine::TRACK_COMPLETE, "walk", 1}}));
    EXPECT_FLOAT_EQ(X(), 10.0f); // held at its end
    notices.clear();
    // The end comes one update after the completion, which leaves the final pose applied once
    // before the entry goes.
    spine::AnimationState_Update(state, 0.1f);
    EXPECT_EQ(notices, (std::vector<Notice>{{0, spine::TRACK_END, "walk", 0}}));
    EXPECT_EQ(spine::AnimationState_GetCurrent(state, 0), nullptr);
    EXPECT_TRUE(state->entries.empty());
}

TEST_F(SpineAnimationState, AListenerSettingAnAnimationStopsTheTracksRemainingEvents) {
    spine::AnimationState_SetAnimation(state, 0, jump, false);
    Step(0.0f);
    notices.clear();
    onNotice = [this](int32_t track, int32_t kind) {
        if (kind == spine::TRACK_EVENT) {
            onNotice = nullptr;
            spine::AnimationState_SetAnimation(state, track, walk, true);
        }
    };
    Step(0.5f); // two keys at 0.5: only the first is handed out
    ASSERT_GE(notices.size(), 1u);
    EXPECT_EQ(notices.front(), (Notice{0, spine::TRACK_EVENT, "ping", 0}));
    int32_t events = 0;
    // The log also holds the end of jump and the start of walk, caused inside the listener, so
    // only events are counted.
    for (const Notice& notice : notices) events += notice.kind == spine::TRACK_EVENT;
    EXPECT_EQ(events, 1);
    EXPECT_EQ(spine::AnimationState_GetCurrent(state, 0)->animation, walk);
    EXPECT_EQ(state->entries.size(), 1u);
}

TEST_F(SpineAnimationState, ManyEventsInOneApplyAreAllHandedOut) {
    spine::Animation* burst = Add("burst", 1.0f, std::vector<float>(100, 0.25f));
    spine::AnimationState_SetAnimation(state, 0, burst, false);
    notices.clear();
    Step(0.5f);
    // The step stops at 0.5 of 1.0 s, so no completion is mixed in and the size is the number of
    // events.
    EXPECT_EQ(notices.size(), 100u);
}

// Each animation set here causes further starts and ends, which set further animations. The main
// check is that the first call returns at all.
TEST_F(SpineAnimationState, AListenerThatSetsAnimationsOnEveryNoticeCannotNestWithoutEnd) {
    onNotice = [this](int32_t track, int32_t kind) {
        if (kind == spine::TRACK_START || kind == spine::TRACK_END)
            spine::AnimationState_SetAnimation(state, track, notices.size() % 2 ? walk : run, true);
    };
    spine::AnimationState_SetAnimation(state, 0, walk, true);
    // Removed before stepping, so the state can settle on whichever entry came out last.
    onNotice = nullptr;
    Step(0.5f);
    ASSERT_NE(spine::AnimationState_GetCurrent(state, 0), nullptr);
    // Every entry made along the way is freed with the state (checked by the leak checker).
    EXPECT_GE(state->entries.size(), 1u);
}

TEST_F(SpineAnimationState, TracksGrowOnDemandUpToTheLimit) {
    EXPECT_NE(spine::AnimationState_SetAnimation(state, 3, walk, true), nullptr);
    // Tracks 0 to 2 are created empty along with track 3.
    EXPECT_EQ(state->tracks.size(), 4u);
    // The limit itself is already out of range; a refused call returns null, as for a negative
    // track or a null animation.
    EXPECT_EQ(spine::AnimationState_SetAnimation(state, spine::kMaxTracks, walk, true), nullptr);
    EXPECT_EQ(spine::AnimationState_SetAnimation(state, -1, walk, true), nullptr);
    EXPECT_EQ(spine::AnimationState_SetAnimation(state, 0, nullptr, true), nullptr);
    spine::AnimationState_ClearTrack(state, 3);
    // Far beyond the four existing tracks, so there is nothing to clear.
    spine::AnimationState_ClearTrack(state, 99);
    EXPECT_EQ(spine::AnimationState_GetCurrent(state, 3), nullptr);
}

} // namespace
