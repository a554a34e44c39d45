/*
 * Runs animations on numbered tracks and cross-fades when one replaces another. Update moves the
 * clocks and changes or clears entries by the time last applied; Apply poses the skeleton, sends
 * the notices and records that time, so the two are called in turn, Update then Apply. Entries are
 * linked through next (queued) and previous (fading out), but the state's entries list is what
 * owns them. Letting go of an entry just marks it, and the outermost BusyScope frees what is
 * marked. Listeners can re-enter these functions, so the code checks that an entry still holds its
 * track before going on with it.
 */
#include "skeleton/Spine_AnimationState.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace spine {

namespace {

// Listeners that set animations from inside notices could nest without end; past this depth a
// request is refused.
constexpr int32_t kMaxNesting = 32;

// Takes the entry off the owning list before deleting it, so AnimationState_Dispose cannot delete
// it a second time.
void FreeEntry(AnimationState* state, TrackEntry* entry) {
    auto found = std::find(state->entries.begin(), state->entries.end(), entry);
    if (found != state->entries.end()) state->entries.erase(found);
    delete entry;
}

// Lets go of an entry and the entries it fades from; each is freed once the state is idle.
void DisposeEntry(TrackEntry* entry) {
    for (TrackEntry* e = entry; e != nullptr && !e->disposed; e = e->previous) e->disposed = true;
}

// Lets go of a whole queue: the entry, those waiting behind it through next, and whatever they
// fade from.
void DisposeEntries(TrackEntry* entry) {
    while (entry != nullptr) {
        TrackEntry* next = entry->next;
        DisposeEntry(entry);
        entry = next;
    }
}

// Frees the entries let go, once no operation of the state is running.
class BusyScope {
public:
    explicit BusyScope(AnimationState* state) : state_(state) { ++state_->busy; }
    ~BusyScope() {
        // Nested scopes only count down. A listener that calls SetAnimation during Apply takes
        // busy from 1 to 3 and back to 1, so nothing is freed until Apply itself returns.
        if (--state_->busy > 0) return;
        // Collected first because FreeEntry erases from entries, which would invalidate a loop
        // running over that list.
        std::vector<TrackEntry*> retired;
        for (TrackEntry* entry : state_->entries)
            if (entry->disposed) retired.push_back(entry);
        for (TrackEntry* entry : retired) FreeEntry(state_, entry);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    AnimationState* state_;
};

// Registers the entry at once, even before it is on a track: BusyScope and AnimationState_Dispose
// find what to free through this list alone.
TrackEntry* NewEntry(AnimationState* state) {
    auto* entry = new TrackEntry;
    entry->state = state;
    state->entries.push_back(entry);
    return entry;
}

// Calls the entry's own listener only. Callers call the state's listener themselves, so they can
// check Holds between the two.
void Notify(AnimationState* state, TrackEntry* entry, int32_t index, int32_t kind, Event* event, int32_t loops) {
    if (entry->listener != nullptr) entry->listener(state, index, kind, event, loops);
}

// Comparing pointers is enough here: entries are not freed while an operation runs, so a new entry
// cannot reuse the address of the one being checked.
bool Holds(const AnimationState* state, int32_t index, const TrackEntry* entry) {
    return index >= 0 && size_t(index) < state->tracks.size() && state->tracks[size_t(index)] == entry;
}

// Reports the end of an entry once, to its listener and then the state's.
void SendEnd(AnimationState* state, TrackEntry* entry, int32_t index) {
    if (entry->ended) return;
    // Set before the notices, so a listener that clears this track re-enters here and returns
    // instead of reporting the end again.
    entry->ended = true;
    Notify(state, entry, index, TRACK_END, nullptr, 0);
    if (state->listener != nullptr) state->listener(state, index, TRACK_END, nullptr, 0);
}

int32_t LoopCount(float time, float endTime) {
    const float loops = time / endTime;
    // Converting an out-of-range float to int is undefined, so the quotient is tested first. 2.5 s
    // of a 1 s loop gives 2; a positive time over a zero length is infinite and gives INT32_MAX; 0
    // / 0 is NaN, fails both tests and gives 0.
    if (!(loops > -2147483648.0f && loops < 2147483648.0f)) return loops > 0.0f ? INT32_MAX : 0;
    return int32_t(loops);
}

} // namespace

// --- mix data ------------------------------------------------------------------------------------

AnimationStateData* AnimationStateData_Create(const SkeletonData* skeletonData) {
    auto* data = new AnimationStateData;
    data->skeletonData = skeletonData;
    return data;
}

void AnimationStateData_Dispose(AnimationStateData* data) {
    delete data;
}

// The pair is directional: a duration set for A to B does not apply to B to A. Setting a pair
// again overwrites its record, so the list keeps one per pair; a null animation is ignored.
void AnimationStateData_SetMix(AnimationStateData* data, const Animation* from, const Animation* to, float duration) {
    if (from == nullptr || to == nullptr) return;
    for (MixDuration& mix : data->mixes) {
        if (mix.from == from && mix.to == to) {
            mix.duration = duration;
            return;
        }
    }
    data->mixes.push_back(MixDuration{from, to, duration});
}

void AnimationStateData_SetMixByName(AnimationStateData* data, const char* fromName, const char* toName,
                                     float duration) {
    const Animation* from = SkeletonData_FindAnimation(data->skeletonData, fromName);
    const Animation* to = SkeletonData_FindAnimation(data->skeletonData, toName);
    if (from == nullptr || to == nullptr) return;
    AnimationStateData_SetMix(data, from, to, duration);
}

float AnimationStateData_GetMix(const AnimationStateData* data, const Animation* from, const Animation* to) {
    for (const MixDuration& mix : data->mixes)
        if (mix.from == from && mix.to == to) return mix.duration;
    return data->defaultMix;
}

// --- the state -----------------------------------------------------------------------------------

AnimationState* AnimationState_Create(AnimationStateData* data) {
    auto* state = new AnimationState;
    // Borrowed, not owned: SetCurrent reads the mix durations through this pointer, and
    // AnimationState_Dispose leaves the data alone.
    state->data = data;
    state->events.reserve(64);
    return state;
}

void AnimationState_Dispose(AnimationState* state) {
    if (state == nullptr) return;
    // Walks the owning list instead of the tracks and links, so an entry reachable by several
    // paths is deleted once. No end notices are sent.
    for (TrackEntry* entry : state->entries) delete entry;
    delete state;
}

TrackEntry* AnimationState_GetCurrent(const AnimationState* state, int32_t index) {
    return index >= 0 && size_t(index) < state->tracks.size() ? state->tracks[size_t(index)] : nullptr;
}

TrackEntry* AnimationState_ExpandTracks(AnimationState* state, int32_t index) {
    if (index < 0 || index >= kMaxTracks) return nullptr;
    if (size_t(index) < state->tracks.size()) return state->tracks[size_t(index)];
    // Index 3 on an empty list makes four slots, the new ones null; Update and Apply skip null
    // slots.
    state->tracks.resize(size_t(index) + 1, nullptr);
    return nullptr;
}

void AnimationState_SetCurrent(AnimationState* state, int32_t index, TrackEntry* entry) {
    if (index < 0 || index >= kMaxTracks || entry == nullptr) return;
    BusyScope busy(state);
    AnimationState_ExpandTracks(state, index);
    TrackEntry* current = state->tracks[size_t(index)];
    if (current != nullptr) {
        TrackEntry* older = current->previous;
        // The link is cut before anything is let go. DisposeEntry follows previous, so otherwise
        // dropping current would also mark the older entry that the new one may go on fading from.
        // It also keeps a fade to one older entry, not a growing chain.
        current->previous = nullptr;
        SendEnd(state, current, index);
        entry->mixDuration = AnimationStateData_GetMix(state->data, current->animation, entry->animation);
        TrackEntry* dropped = current;
        if (entry->mixDuration > 0.0f) {
            entry->mixTime = 0.0f;
            // With a 0.2 s fade interrupted at 0.05 s the ratio is 0.25, so the new entry fades
            // from the older one and current is dropped. At 0.15 s it is 0.75, so the new entry
            // fades from current and the older one is dropped.
            if (older != nullptr && current->mixTime / current->mixDuration < 0.5f) {
                // Interrupted before half-way: keep fading from the older animation.
                entry->previous = older;
                older = nullptr;
            } else {
                entry->previous = current;
                dropped = nullptr;
            }
        }
        if (dropped != nullptr) DisposeEntry(dropped);
        if (older != nullptr) DisposeEntry(older);
    }
    if (size_t(index) >= state->tracks.size()) state->tracks.resize(size_t(index) + 1, nullptr);
    state->tracks[size_t(index)] = entry;
    Notify(state, entry, index, TRACK_START, nullptr, 0);
    // The entry's own start listener may have replaced it or cleared the track; the state's
    // listener is then not told of a start that no longer holds.
    if (!Holds(state, index, entry)) return;
    if (state->listener != nullptr) state->listener(state, index, TRACK_START, nullptr, 0);
}

TrackEntry* AnimationState_SetAnimation(AnimationState* state, int32_t index, const Animation* animation, bool loop) {
    // busy doubles as the nesting depth. A SetAnimation made from a start notice finds it 2
    // higher, one for this scope and one for SetCurrent's, so from idle the sixteenth nested call
    // enters at 30 and the next is refused at 32.
    if (animation == nullptr || index < 0 || index >= kMaxTracks || state->busy >= kMaxNesting) return nullptr;
    BusyScope busy(state);
    TrackEntry* current = AnimationState_ExpandTracks(state, index);
    if (current != nullptr) {
        // Setting an animation directly discards everything queued behind the current entry.
        DisposeEntries(current->next);
        current->next = nullptr;
    }
    TrackEntry* entry = NewEntry(state);
    entry->animation = animation;
    entry->loop = loop;
    entry->endTime = animation->duration;
    AnimationState_SetCurrent(state, index, entry);
    return entry;
}

void AnimationState_ClearTrack(AnimationState* state, int32_t index) {
    if (index < 0 || size_t(index) >= state->tracks.size()) return;
    TrackEntry* current = state->tracks[size_t(index)];
    if (current == nullptr) return;
    BusyScope busy(state);
    // Sent while the entry is still on the track, so a listener that asks for the current entry
    // gets the one that is ending.
    SendEnd(state, current, index);
    if (size_t(index) < state->tracks.size()) state->tracks[size_t(index)] = nullptr;
    DisposeEntries(current);
}

void AnimationState_Update(AnimationState* state, float delta) {
    BusyScope busy(state);
    delta *= state->timeScale;
    // Indexed, with the size read again on each pass, because a listener may add tracks and
    // reallocate the vector.
    for (size_t i = 0; i < state->tracks.size(); ++i) {
        TrackEntry* current = state->tracks[i];
        if (current == nullptr) continue;
        current->time += delta * current->timeScale;
        if (current->previous != nullptr) {
            const float previousDelta = delta * current->previous->timeScale;
            current->previous->time += previousDelta;
            // The fade runs at the speed of the outgoing entry: with its timeScale at 0.5, a delta
            // of 0.1 moves the fade by 0.05, and at 0 the fade stands still.
            current->mixTime += previousDelta;
        }
        if (current->next != nullptr) {
            TrackEntry* next = current->next;
            // Measured from the last applied time, so the queued entry starts with the overshoot:
            // lastTime 1.2 and delay 1.0 start it at 0.2. Before the first Apply lastTime is -1,
            // so an entry with a delay of 0 or more keeps waiting.
            next->time = current->lastTime - next->delay;
            if (next->time >= 0.0f) {
                current->next = nullptr;
                AnimationState_SetCurrent(state, int32_t(i), next);
            }
        } else if (!current->loop && current->lastTime >= current->endTime) {
            AnimationState_ClearTrack(state, int32_t(i));
        }
    }
}

void AnimationState_Apply(AnimationState* state, Skeleton* skeleton) {
    BusyScope busy(state);
    EventList fired;
    for (size_t i = 0; i < state->tracks.size(); ++i) {
        TrackEntry* current = state->tracks[i];
        if (current == nullptr || current->animation == nullptr) continue;
        const int32_t index = int32_t(i);
        state->events.clear();
        float time = current->time;
        if (!current->loop && time > current->endTime) time = current->endTime;

        TrackEntry* previous = current->previous;
        if (previous != nullptr && previous->animation != nullptr) {
            float previousTime = previous->time;
            if (!previous->loop && previousTime > previous->endTime) previousTime = previous->endTime;
            // The outgoing pose goes on first at full weight, and the current animation is then
            // mixed over it. The null event list keeps the outgoing animation from firing events.
            Animation_Apply(previous->animation, skeleton, previousTime, previousTime, previous->loop, nullptr);
            // 0.05 s into a 0.2 s fade with mix 1 gives 0.25. At 1 the outgoing entry no longer
            // shows, so it is let go.
            float alpha = current->mixTime / current->mixDuration * current->mix;
            if (alpha >= 1.0f) {
                alpha = 1.0f;
                DisposeEntry(previous);
                current->previous = nullptr;
            }
            Animation_Mix(current->animation, skeleton, current->lastTime, time, current->loop, &state->events, alpha);
        } else if (current->mix == 1.0f) {
            Animation_Apply(current->animation, skeleton, current->lastTime, time, current->loop, &state->events);
        } else {
            Animation_Mix(current->animation, skeleton, current->lastTime, time, current->loop, &state->events,
                          current->mix);
        }

        // The events are handed out from a list of this apply's own: a listener may apply the
        // state again.
        fired.swap(state->events);
        bool left = false;
        for (Event* event : fired) {
            Notify(state, current, index, TRACK_EVENT, event, 0);
            if (!Holds(state, index, current)) {
                left = true;
                break;
            }
            if (state->listener != nullptr) state->listener(state, index, TRACK_EVENT, event, 0);
            if (!Holds(state, index, current)) {
                left = true;
                break;
            }
        }
        fired.clear();
        // Hands the emptied buffer back so its capacity is reused, unless a nested apply left
        // events in the state's list.
        if (state->events.empty()) fired.swap(state->events);
        if (left) continue;

        const float lastTime = current->lastTime, endTime = current->endTime;
        // A loop is complete when its wrapped time falls: with a length of 1, going from 0.9 to
        // 1.1 compares 0.9 with 0.1. A zero length makes fmod NaN, so such a loop reports no
        // completion. A one-shot completes on the single apply that crosses its end.
        const bool complete = current->loop ? std::fmod(lastTime, endTime) > std::fmod(time, endTime)
                                            : lastTime < endTime && time >= endTime;
        if (complete) {
            const int32_t count = LoopCount(time, endTime);
            Notify(state, current, index, TRACK_COMPLETE, nullptr, count);
            if (!Holds(state, index, current)) continue;
            if (state->listener != nullptr) state->listener(state, index, TRACK_COMPLETE, nullptr, count);
            if (!Holds(state, index, current)) continue;
        }
        // Stores the unclamped time, so lastTime keeps growing past a one-shot's end and a queued
        // entry with a longer delay still gets its turn.
        current->lastTime = current->time;
    }
}

} // namespace spine
