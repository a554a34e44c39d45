// The animation state plays animations on a skeleton: numbered tracks, each showing one track
// entry (an animation with its own time, loop flag and speed) and, while a change of animation
// is cross-faded, the entry it came from. AnimationStateData keeps how long to fade between two
// animations. The host advances the state by the elapsed time (AnimationState_Update) and applies
// it to the skeleton (AnimationState_Apply), which reports start, end, loop-completion and key
// events to listeners.
//
// Listeners run inside the state's operations and may change the state (set an animation, clear
// a track). Entries that are let go while an operation runs are freed when the outermost
// operation returns, so a listener never leaves the running operation holding a freed entry; an
// entry is never reported as ended twice. Track numbers stop at kMaxTracks.
#pragma once

#include "skeleton/Spine_Animation.h"

#include <cstdint>
#include <vector>

namespace spine {

struct AnimationState;

enum TrackEventKind : int32_t { TRACK_START = 0, TRACK_END = 1, TRACK_COMPLETE = 2, TRACK_EVENT = 3 };

constexpr int32_t kMaxTracks = 1024;

// Called with the track, the notice kind, the event (kind 3 only) and the loop count (kind 2).
using AnimationStateListener = void (*)(AnimationState* state, int32_t trackIndex, int32_t kind, Event* event,
                                        int32_t loopCount);

struct MixDuration {
    const Animation* from = nullptr;
    const Animation* to = nullptr;
    float duration = 0;
};

struct AnimationStateData {
    const SkeletonData* skeletonData = nullptr;
    float defaultMix = 0;
    std::vector<MixDuration> mixes;
};

struct TrackEntry {
    AnimationState* state = nullptr;
    TrackEntry* next = nullptr;
    TrackEntry* previous = nullptr;
    const Animation* animation = nullptr;
    bool loop = false;
    float delay = 0;
    float time = 0;
    float lastTime = -1;
    float endTime = 0;
    float timeScale = 1;
    AnimationStateListener listener = nullptr;
    float mixTime = 0, mixDuration = 0;
    float mix = 1;
    void* userData = nullptr;
    bool ended = false;    // its end has been reported
    bool disposed = false; // let go; freed when the state is no longer busy
};

struct AnimationState {
    AnimationStateData* data = nullptr;
    float timeScale = 1;
    AnimationStateListener listener = nullptr;
    std::vector<TrackEntry*> tracks;
    void* userData = nullptr;
    EventList events;                 // events fired by one track in one apply (grows as needed)
    int32_t busy = 0;                 // nesting of running operations
    std::vector<TrackEntry*> entries; // every entry made and not yet freed
};

AnimationStateData* AnimationStateData_Create(const SkeletonData* skeletonData);
void AnimationStateData_Dispose(AnimationStateData* data);
void AnimationStateData_SetMix(AnimationStateData* data, const Animation* from, const Animation* to, float duration);
void AnimationStateData_SetMixByName(AnimationStateData* data, const char* fromName, const char* toName,
                                     float duration);
float AnimationStateData_GetMix(const AnimationStateData* data, const Animation* from, const Animation* to);

AnimationState* AnimationState_Create(AnimationStateData* data);
void AnimationState_Dispose(AnimationState* state);
// The entry on the track, or null (a track number at or past the count grows the tracks).
TrackEntry* AnimationState_ExpandTracks(AnimationState* state, int32_t index);
void AnimationState_SetCurrent(AnimationState* state, int32_t index, TrackEntry* entry);
// The new entry, or null for a missing animation or a track number outside 0 .. kMaxTracks - 1.
TrackEntry* AnimationState_SetAnimation(AnimationState* state, int32_t index, const Animation* animation, bool loop);
void AnimationState_ClearTrack(AnimationState* state, int32_t index);
void AnimationState_Update(AnimationState* state, float delta);
void AnimationState_Apply(AnimationState* state, Skeleton* skeleton);
// The entry on a track, or null.
TrackEntry* AnimationState_GetCurrent(const AnimationState* state, int32_t index);

} // namespace spine
